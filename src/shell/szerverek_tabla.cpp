/*
 * Keeps the local server list as a dBase table, one record per server, with the host, database,
 * user and password fields XORed with the installation key on the way in and on the way out.
 * readServerTable turns the records not marked deleted into entries sorted by name.
 * saveServerEntry trims an entry and checks it with serverEntryProblem, then either rewrites its
 * record or appends a new one with a fresh id. deleteServerEntry only marks a record as deleted.
 * ensureServerTable creates the table with its single default entry when the file is missing.
 */
#include "shell/szerverek_tabla.h"

#include "data/globals.h"
#include "platform/localtable.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace kelvos {

namespace {

// Field order of the table; the four connection fields are scrambled.
enum Field { kId, kName, kHost, kDatabase, kUser, kPassword, kFieldCount };

// The widths are byte limits that serverEntryProblem checks the stored form against, and the order
// must match the Field enum, because fields are indexed by it.
const std::vector<DbfField> kFields = {{"ServerId", 5},  {"ServerNev", 15}, {"Server", 15},
                                       {"Database", 20}, {"SQLUser", 20},   {"SQLPassw", 20}};

// The labels of the entry form, for messages about a field.
const char *const kLabels[kFieldCount] = {"Id", "Szerver neve", "Szerver Ip címe", "Adatbázis neve", "User",
                                          "Jelszava"};

// Installations sharing a server list must share the key; the default is
// made of characters that host names, database names and hexadecimal
// passwords never contain, so such values scramble to no blank and no NUL.
std::string scrambleKey()
{
    const std::string key = installSetting(QStringLiteral("serverlist/key"), QStringLiteral("~^!`|")).toStdString();
    // An empty setting falls back to the default, so the key is never empty and `i % key.size()`
    // in CRYPT never divides by zero.
    return key.empty() ? std::string("~^!`|") : key;
}

std::string fieldText(const DbfRecord &record, Field field)
{
    // A record with fewer fields than the table yields an empty string for the missing ones
    // instead of indexing past the end.
    return size_t(field) < record.fields.size() ? record.fields[size_t(field)] : std::string();
}

std::vector<std::string> storedFields(const ServerEntry &e)
{
    // Id and name are stored as plain text; the four connection fields are scrambled. All six are
    // in Field order.
    return {e.id, e.name, CRYPT(e.host), CRYPT(e.database), CRYPT(e.user), CRYPT(e.password)};
}

ServerEntry trimmed(ServerEntry e)
{
    // The name is only right-trimmed, so its leading blanks are kept; the connection values are
    // trimmed at both ends.
    e.name = rtrim(e.name);
    for (std::string *value : {&e.host, &e.database, &e.user, &e.password})
        *value = trim(*value);
    return e;
}

const QString kNotWritten =
    QStringLiteral("A szerver listát nem sikerült zárolni vagy írni (más dolgozik vele?), a módosítás nem történt meg!");

}  // namespace

std::string CRYPT(std::string_view text)
{
    const std::string key = scrambleKey();
    std::string out(text);
    // The key repeats along the text: with a 5-byte key, byte 7 is XORed with key[2].
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i % key.size()]);
    return out;
}

std::string DECRYPT(std::string_view stored)
{
    // For an empty or all-blank field find_last_not_of gives npos, and the result is an empty
    // string.
    const size_t end = stored.find_last_not_of(' ');
    return CRYPT(end == std::string_view::npos ? std::string_view() : stored.substr(0, end + 1));
}

QString serverTablePath()
{
    return homePath(G.CSERVERTABLE.toStdString());
}

bool ensureServerTable()
{
    const QString path = serverTablePath();
    if (QFileInfo::exists(path))
        return true;
    ensureFolder(QFileInfo(path).absolutePath());
    // The first record of a fresh table must get number 1, matching its id "1"; any other append
    // result, or a failed create, returns false.
    return dbfCreate(path, kFields) && dbfAppend(path, {"1", "Localhost", "", "", "", ""}) == 1;
}

std::vector<ServerEntry> readServerTable()
{
    std::vector<ServerEntry> list;
    const auto records = dbfRead(serverTablePath());
    if (!records)
        return list;
    for (const DbfRecord &r : *records) {
        if (r.deleted)
            continue;
        // The record number is kept so that saving can rewrite this exact record.
        list.push_back({r.number, trim(fieldText(r, kId)), rtrim(fieldText(r, kName)), DECRYPT(fieldText(r, kHost)),
                        DECRYPT(fieldText(r, kDatabase)), DECRYPT(fieldText(r, kUser)),
                        DECRYPT(fieldText(r, kPassword))});
    }
    // stable_sort keeps the table order among equal names; the comparison follows the user's
    // locale.
    std::stable_sort(list.begin(), list.end(),
                     [](const ServerEntry &a, const ServerEntry &b) {
                         return QString::localeAwareCompare(QString::fromStdString(a.name),
                                                            QString::fromStdString(b.name)) < 0;
                     });
    return list;
}

QString serverEntryProblem(const ServerEntry &entry)
{
    const ServerEntry e = trimmed(entry);
    const std::vector<std::string> stored = storedFields(e);
    const std::string plain[kFieldCount] = {e.id, e.name, e.host, e.database, e.user, e.password};
    // The id is skipped because saveServerEntry assigns it. For example, a 16-byte name exceeds
    // width 15, and a password whose scrambled last byte is a blank decrypts shorter than its
    // plain value; either case returns the message.
    for (int f = kName; f < kFieldCount; ++f) {
        const size_t width = size_t(kFields[size_t(f)].width);
        const std::string &s = stored[size_t(f)];
        const std::string back = f == kName ? rtrim(s) : DECRYPT(s);
        if (s.size() > width || back != plain[f])
            return QStringLiteral("A(z) „%1” értéke így nem tárolható a szerver listában: legfeljebb %2 bájt lehet, "
                                  "és titkosítva nem végződhet szóközre. Kérem, módosítsa!")
                .arg(QString::fromUtf8(kLabels[f]))
                .arg(width);
    }
    return {};
}

QString saveServerEntry(ServerEntry entry)
{
    // The check and the store both use the trimmed values, so what is written is what was
    // accepted.
    entry = trimmed(entry);
    const QString problem = serverEntryProblem(entry);
    if (!problem.isEmpty())
        return problem;
    const QString path = serverTablePath();
    if (entry.record > 0) {
        const std::vector<std::string> stored = storedFields(entry);
        std::vector<std::optional<std::string>> fields(stored.begin(), stored.end());
        fields[kId] = std::nullopt;  // the id stays what it was at creation
        return dbfWrite(path, entry.record, fields) ? QString() : kNotWritten;
    }
    // The id is the record number the entry gets; another workstation may
    // append in between, then the id is corrected under the record lock.
    const auto records = dbfRead(path);
    // The count includes deleted records, because readServerTable is what skips them. For example,
    // 3 records with one deleted give id "4"; a failed read gives "1".
    const int expected = records ? int(records->size()) + 1 : 1;
    entry.id = std::to_string(expected);
    const int number = dbfAppend(path, storedFields(entry));
    if (number == 0)
        return kNotWritten;
    // For example, if 4 was expected but another workstation appended first and this record got 5,
    // ServerId is rewritten to "5".
    if (number != expected)
        dbfWrite(path, number, {std::to_string(number)});
    return {};
}

bool deleteServerEntry(int record)
{
    // `record` is ServerEntry::record, the number read from the table.
    return dbfDelete(serverTablePath(), record);
}

}  // namespace kelvos
