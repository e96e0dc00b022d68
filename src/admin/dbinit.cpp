/*
 * Creates the main and side databases and loads schema.sql, routines.sql and seed.sql into them,
 * in that order. readScript splits each file into sections at "-- @DATABASE" markers and into
 * statements at the current delimiter. initDb maps each section's role to a database name, creates
 * that database if needed, and runs the section's statements only when the database counts as
 * fresh. The whole load runs under the server lock kelvos_init_db, and every return after the lock
 * is taken releases it.
 */
#include "admin/dbinit.h"

#include "data/connection.h"
#include "data/sqlfunc.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

namespace kelvos::admin {

namespace {

// Case-insensitive prefix test: each leading character of line is upper-cased and compared with
// word, so word must be written in capitals. Nothing checks that the word ends there.
bool startsWithWord(std::string_view line, std::string_view word)
{
    if (line.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != word[i])
            return false;
    return true;
}

// On failure the error is set and an empty text is returned. The caller tests the error, not the
// text, because an empty file also gives an empty text.
std::string readFile(const QString &path, std::string &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = "Nem olvasható: " + path.toStdString();
        return {};
    }
    return f.readAll().toStdString();
}

// Any role other than the three side roles, including an empty or misspelt one, maps to the main
// database.
const std::string &nameOfRole(const DatabaseNames &names, const std::string &role)
{
    if (role == "netphone")
        return names.netphone;
    if (role == "ticketing")
        return names.ticketing;
    if (role == "external")
        return names.external;
    return names.main;
}

bool databaseHasTables(Connection &conn, const std::string &db)
{
    // Counts the schema's rows in information_schema.TABLES, so a database that exists but holds
    // no tables counts as fresh in initDb.
    Result r = conn.run("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=" + sqlQuote(db));
    return r.GETROW(1).FIELDGET(1).num() > 0;
}

std::string runStatements(Connection &conn, const std::string &db, const std::vector<std::string> &statements,
                          const QString &file)
{
    // Switches to db first, so unqualified names in the statements land there. It stops at the
    // first failing statement and reports the file, the server's text and the statement cut by
    // utf8Left to 300.
    if (!conn.selectDb(db))
        return conn.errorText();
    for (const std::string &s : statements) {
        Result r = conn.run(s);
        if (r.NETERR())
            return file.toStdString() + ": " + r.errorText() + "\n" + utf8Left(s, 300);
    }
    return {};
}

}  // namespace

std::vector<ScriptSection> readScript(const std::string &text)
{
    // The "main" section always comes first and collects what precedes any marker. Each marker
    // appends a new section, even when its role repeats.
    std::vector<ScriptSection> sections{{"main", {}}};
    std::string delimiter = ";";
    std::string current;
    size_t pos = 0;
    // The <= lets the last line be read when the text does not end in a newline. A trailing
    // newline only adds one empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::string t = trim(line);
        // Markers, DELIMITER lines and comment lines count only between statements; inside a
        // statement they are kept as its text. substr(12) drops the 12 characters of "--
        // @DATABASE".
        if (current.empty() && startsWithWord(t, "-- @DATABASE")) {
            sections.push_back({trim(t.substr(12)), {}});
            continue;
        }
        if (current.empty() && startsWithWord(t, "DELIMITER")) {
            delimiter = trim(t.substr(9));
            continue;
        }
        if (current.empty() && (t.empty() || t.rfind("--", 0) == 0))
            continue;
        current += line + "\n";
        const std::string r = rtrim(line);
        // A statement ends only where a right-trimmed line ends in the delimiter. With DELIMITER
        // $$, a body line "END;" continues the statement and "END$$" ends it, with the "$$"
        // removed.
        if (r.size() >= delimiter.size() && r.compare(r.size() - delimiter.size(), delimiter.size(), delimiter) == 0) {
            std::string stmt = rtrim(current);
            stmt.resize(stmt.size() - delimiter.size());
            if (!trim(stmt).empty())
                sections.back().statements.push_back(trim(stmt));
            current.clear();
        }
    }
    // Text left without a closing delimiter at the end of the script still becomes a last
    // statement.
    if (!trim(current).empty())
        sections.back().statements.push_back(trim(current));
    return sections;
}

bool isDatabaseName(const std::string &name)
{
    // ASCII letters, digits and "_" only; "kelvos-demo", for example, is refused because of the
    // hyphen.
    if (name.empty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string databaseNameProblem(const DatabaseNames &names)
{
    for (const std::string *name : {&names.main, &names.netphone, &names.ticketing, &names.external})
        if (!isDatabaseName(*name))
            return "Hibás adatbázisnév: \"" + *name + "\" (csak betű, számjegy és \"_\" lehet benne, legfeljebb 64 karakter).";
    return {};
}

// Example: a`b becomes `a``b`.
std::string quotedIdentifier(const std::string &name)
{
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        if (c == '`')
            quoted += '`';
    }
    return quoted + "`";
}

QString dbFolder()
{
    // Order of lookup: the KELVOS_DB_DIR environment variable, then a db folder beside the
    // executable if it holds schema.sql, then the build-time KELVOS_DB_DIR, else the folder beside
    // the executable even if it is missing.
    const QByteArray env = qgetenv("KELVOS_DB_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Installed beside the program, or the source tree it was built from.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("db");
    if (QFile::exists(beside + "/schema.sql"))
        return beside;
#ifdef KELVOS_DB_DIR
    return QStringLiteral(KELVOS_DB_DIR);
#else
    return beside;
#endif
}

std::string initDb(const ServerLogin &login, const DatabaseNames &names, bool force)
{
    if (const std::string problem = databaseNameProblem(names); !problem.empty())
        return problem;
    auto conn = Connection::open(login.server, login.user, login.password);
    if (conn->errorFlag())
        return "Nem sikerült csatlakozni a szerverhez: " + conn->errorText();

    // Side databases are shared by every main database on the server; the lock
    // keeps two simultaneous initialisations from loading them twice, so the
    // list of databases is read only once it is held.
    conn->run("SELECT GET_LOCK('kelvos_init_db', 120)");
    const std::vector<std::string> existing = conn->databases();
    // Names are compared after huLower, against the list read before this run creates any
    // database.
    const bool mainExists = std::find(existing.begin(), existing.end(), huLower(names.main)) != existing.end();
    if (mainExists && databaseHasTables(*conn, names.main)) {
        if (!force) {
            conn->run("SELECT RELEASE_LOCK('kelvos_init_db')");
            return "Az adatbázis (" + names.main + ") már tartalmaz táblákat; nem módosítottam semmit. "
                   "Felülírás: --force";
        }
        // With force the main database is dropped whole, then created again when its first section
        // is reached below.
        conn->run("DROP DATABASE " + quotedIdentifier(names.main));
    }

    std::string error;
    // Whether a database receives statements is decided once, at its first non-empty section, and
    // kept for the later files. A side database that was empty when first seen keeps receiving
    // routines and seed after schema.sql has given it tables. One that already had tables receives
    // nothing from any file.
    std::map<std::string, bool> fresh;
    const QString folder = dbFolder();
    for (const char *file : {"schema.sql", "routines.sql", "seed.sql"}) {
        const QString path = QDir(folder).filePath(file);
        const std::string text = readFile(path, error);
        // A file that cannot be read stops the load, and what the earlier files loaded stays in
        // place.
        if (!error.empty())
            break;
        for (const ScriptSection &section : readScript(text)) {
            if (section.statements.empty())
                continue;
            const std::string &db = nameOfRole(names, section.role);
            if (!fresh.count(db)) {
                const bool isMain = section.role == "main";
                const bool exists = std::find(existing.begin(), existing.end(), huLower(db)) != existing.end();
                // Main is always loaded, since it was either empty or dropped above.
                fresh[db] = isMain || !exists || !databaseHasTables(*conn, db);
                Result r = conn->run("CREATE DATABASE IF NOT EXISTS " + quotedIdentifier(db)
                                     + " CHARACTER SET utf8mb4 COLLATE utf8mb4_hungarian_ci");
                if (r.NETERR()) {
                    error = r.errorText();
                    break;
                }
            }
            if (!fresh[db])
                continue;
            error = runStatements(*conn, db, section.statements, path);
            if (!error.empty())
                break;
        }
        if (!error.empty())
            break;
    }
    conn->run("SELECT RELEASE_LOCK('kelvos_init_db')");
    return error;
}

}  // namespace kelvos::admin
