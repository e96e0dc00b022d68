/*
 * Wraps one MariaDB Connector/C handle. open parses the server string and sets the time-outs, the
 * utf8mb4 character set, the session sql_mode and no automatic reconnect before connecting. run
 * sends a statement and turns any result set into a Result of typed Values, with a kind and a
 * width for each column. A failing open, run or selectDb records its number and text on the
 * connection through setError, and run and selectDb clear the error first, so the flag describes
 * only the latest of those calls. When a client-side error comes after nearly the whole time-out,
 * noAnswerText puts a Hungarian message with the seconds waited in front of the server's text.
 */
#include "data/connection.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <mysql.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace kelvos {

namespace {

struct Target {
    std::string host = "localhost";
    unsigned port = 3306;
    std::string socket;
};

// Worked cases: "" gives localhost:3306, "/run/db.sock" gives a socket, "db:3307" gives host db on
// port 3307, "db:x" parses to port 0 and falls back to 3306, and "::1" has more than one colon, so
// all of it becomes the host with port 3306.
Target parseServer(const std::string &server)
{
    Target t;
    const std::string s = trim(server);
    if (s.empty())
        return t;
    if (s.front() == '/') {
        t.socket = s;
        return t;
    }
    const auto colon = s.rfind(':');
    if (colon != std::string::npos && s.find(':') == colon) {
        t.host = s.substr(0, colon);
        t.port = unsigned(std::strtoul(s.c_str() + colon + 1, nullptr, 10));
        if (t.port == 0)
            t.port = 3306;
    } else {
        t.host = s;
    }
    return t;
}

// Kinds are 'N' number, 'D' date, 'C' character (DATETIME included, so it stays text), 'M' blob,
// and 'U' for any unlisted type such as TIMESTAMP or TIME.
char kindOf(const MYSQL_FIELD &f)
{
    switch (f.type) {
    case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_LONG: case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_DECIMAL: case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT: case MYSQL_TYPE_DOUBLE: case MYSQL_TYPE_YEAR:
        return 'N';
    case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE:
        return 'D';
    case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_STRING: case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM: case MYSQL_TYPE_SET:
        return 'C';
    case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB: case MYSQL_TYPE_BLOB:
        return 'M';
    default:
        return 'U';
    }
}

int widthOf(const MYSQL_FIELD &f, char kind)
{
    // A character column not in charset 63 has its byte length divided by four, so a column
    // reported as 200 bytes gets a width of 50; other columns keep the reported length.
    if (kind == 'C' && f.type != MYSQL_TYPE_DATETIME && f.charsetnr != 63)
        return int(f.length / 4);  // utf8mb4: the length is given in bytes, four per character
    // 19 is the length of "YYYY-MM-DD HH:MM:SS".
    if (f.type == MYSQL_TYPE_DATETIME)
        return 19;
    return int(f.length);
}

QDate parseDate(const char *s, unsigned long len)
{
    // Reads fixed positions 0-3, 5-6 and 8-9 of "YYYY-MM-DD"; text shorter than ten characters, or
    // a zero part as in "0000-00-00", gives a null QDate.
    if (len < 10)
        return QDate();
    const int y = std::atoi(std::string(s, 4).c_str());
    const int m = std::atoi(std::string(s + 5, 2).c_str());
    const int d = std::atoi(std::string(s + 8, 2).c_str());
    if (y == 0 || m == 0 || d == 0)
        return QDate();
    return QDate(y, m, d);
}

// A SQL NULL (data null) becomes 0.0, a null QDate or an empty string by kind; 'C' values are
// padded to the column width, and 'M' and 'U' keep the raw bytes, including zero bytes, because
// len is used.
Value convert(const MYSQL_FIELD &f, const Column &col, const char *data, unsigned long len)
{
    switch (col.kind) {
    case 'N': return Value(data ? std::strtod(std::string(data, len).c_str(), nullptr) : 0.0);
    case 'D': return Value(data ? parseDate(data, len) : QDate());
    case 'C':
        if (!data)
            return Value(std::string());
        return Value(padRight(std::string_view(data, len), size_t(col.width)));
    default:
        (void)f;
        return Value(data ? std::string(data, len) : std::string());
    }
}

std::mutex g_timeoutsLock;
// Empty until the first statementTimeouts or setStatementTimeouts call; after that the ini setting
// is no longer read.
std::optional<Timeouts> g_timeouts;

using Clock = std::chrono::steady_clock;

// A lost connection after the whole time-out means the server did not answer in
// time: the message says so, with the seconds waited. Empty for other failures.
std::string noAnswerText(unsigned errnum, Clock::time_point start, unsigned limitSeconds, const char *what)
{
    // A 100 ms margin counts a wait just under the limit: with a limit of 30 s, a lost connection
    // after 29.95 s gets the message and (29950+500)/1000 reports 30 seconds, while one after 29.8
    // s does not. A limit of 0 means no limit, so it never gets the message.
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (limitSeconds == 0 || !Connection::isClientError(errnum)
        || waited < std::chrono::milliseconds(limitSeconds * 1000 - 100))
        return {};
    return "Az SQL szerver " + std::to_string((waited.count() + 500) / 1000) + " másodpercen belül nem válaszolt "
           + what + " (időtúllépés).";
}

}  // namespace

Timeouts statementTimeouts()
{
    std::lock_guard guard(g_timeoutsLock);
    if (!g_timeouts) {
        bool ok = false;
        // A setting that is not a number, or is 0 or negative, falls back to 30 seconds; connect
        // is then capped by readWrite, so a setting of 5 also makes the connect time-out 5.
        const int seconds = installSetting(QStringLiteral("database/timeout_seconds"), QStringLiteral("30")).toInt(&ok);
        Timeouts t;
        t.readWrite = ok && seconds > 0 ? unsigned(seconds) : 30;
        t.connect = std::min(t.connect, t.readWrite);
        g_timeouts = t;
    }
    return *g_timeouts;
}

void setStatementTimeouts(Timeouts timeouts)
{
    std::lock_guard guard(g_timeoutsLock);
    g_timeouts = timeouts;
}

std::shared_ptr<Connection> Connection::open(const std::string &server, const std::string &user,
                                             const std::string &password, const std::string &database,
                                             Timeouts timeouts)
{
    // A Connection is returned even when connecting fails; callers tell the cases apart by isOpen
    // and the error fields.
    std::shared_ptr<Connection> c(new Connection);
    c->timeouts_ = timeouts;
    c->mysql_ = mysql_init(nullptr);
    if (!c->mysql_) {
        c->setError(2008, "mysql_init failed");
        return c;
    }
    const Target t = parseServer(server);
    // The connect time-out is always set; the read and write time-outs only when non-zero, as 0
    // means waiting without limit.
    mysql_optionsv(c->mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &timeouts.connect);
    if (timeouts.readWrite > 0) {
        mysql_optionsv(c->mysql_, MYSQL_OPT_READ_TIMEOUT, &timeouts.readWrite);
        mysql_optionsv(c->mysql_, MYSQL_OPT_WRITE_TIMEOUT, &timeouts.readWrite);
    }
    mysql_optionsv(c->mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Built once per process; the server runs it on every new session, so each connection starts
    // with the same sql_mode.
    static const std::string init = std::string("SET SESSION sql_mode='").append(kSessionSqlMode).append("'");
    mysql_optionsv(c->mysql_, MYSQL_INIT_COMMAND, init.c_str());
    // With reconnecting off, a lost connection comes back as an error instead of a fresh session
    // that has silently lost its sql_mode, user variables and open transaction.
    my_bool noReconnect = 0;
    mysql_optionsv(c->mysql_, MYSQL_OPT_RECONNECT, &noReconnect);
    const auto start = Clock::now();
    // When a socket is given the host is passed as null; CLIENT_MULTI_RESULTS lets procedure calls
    // return their several results, which run drains.
    if (!mysql_real_connect(c->mysql_, t.socket.empty() ? t.host.c_str() : nullptr, user.c_str(), password.c_str(),
                            database.empty() ? nullptr : database.c_str(), t.port,
                            t.socket.empty() ? nullptr : t.socket.c_str(), CLIENT_MULTI_RESULTS)) {
        // The greeting is read under the read time-out, the connection under the connect time-out.
        const unsigned errnum = mysql_errno(c->mysql_);
        // Either time-out can end a failed connect, so the shorter one is the limit the wait is
        // measured against.
        const unsigned limit = timeouts.readWrite ? std::min(timeouts.connect, timeouts.readWrite) : timeouts.connect;
        const std::string late = noAnswerText(errnum, start, limit, "a kapcsolódásra");
        c->setError(errnum, late.empty() ? mysql_error(c->mysql_) : late + " " + mysql_error(c->mysql_));
        mysql_close(c->mysql_);
        // Clearing the handle makes isOpen false and makes later run and selectDb calls fail with
        // 2006 without touching the library.
        c->mysql_ = nullptr;
    }
    return c;
}

Connection::~Connection()
{
    // Closing here means the handle is released when the last shared_ptr goes; close is
    // idempotent, so an earlier explicit close is harmless.
    close();
}

void Connection::close()
{
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

void Connection::setError(unsigned errnum, std::string text)
{
    errorFlag_ = true;
    errorNumber_ = errnum;
    errorText_ = std::move(text);
}

void Connection::clearError()
{
    errorFlag_ = false;
    errorNumber_ = 0;
    errorText_.clear();
}

Result Connection::run(std::string_view statement)
{
    // Clearing first keeps a failure of an earlier call from showing on a statement that succeeds.
    clearError();
    if (!mysql_) {
        setError(2006, "Nincs kapcsolat az SQL szerverrel");
        return Result::failure(errorText_, errorNumber_);
    }
    const auto start = Clock::now();
    // The lambda reads the library's error number and text and measures the elapsed time from
    // start, so both failure points report time-outs the same way.
    const auto fail = [&] {
        const unsigned errnum = mysql_errno(mysql_);
        const std::string late = noAnswerText(errnum, start, timeouts_.readWrite, "az utasításra");
        setError(errnum, late.empty() ? mysql_error(mysql_) : late + " " + mysql_error(mysql_));
        return Result::failure(errorText_, errorNumber_);
    };
    if (mysql_real_query(mysql_, statement.data(), (unsigned long)statement.size()) != 0)
        return fail();
    Result result;
    // A null result means either a statement without a result set or a failure; mysql_field_count
    // tells them apart, since a non-zero count means columns were expected.
    MYSQL_RES *res = mysql_store_result(mysql_);
    if (res) {
        const unsigned n = mysql_num_fields(res);
        MYSQL_FIELD *fields = mysql_fetch_fields(res);
        std::vector<Column> cols(n);
        for (unsigned i = 0; i < n; ++i) {
            cols[i].name = fields[i].name;
            cols[i].kind = kindOf(fields[i]);
            cols[i].width = widthOf(fields[i], cols[i].kind);
        }
        std::vector<std::vector<Value>> rows;
        rows.reserve(size_t(mysql_num_rows(res)));
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            unsigned long *lens = mysql_fetch_lengths(res);
            std::vector<Value> values;
            values.reserve(n);
            for (unsigned i = 0; i < n; ++i)
                values.push_back(convert(fields[i], cols[i], row[i], lens[i]));
            rows.push_back(std::move(values));
        }
        mysql_free_result(res);
        result = Result::make(std::move(cols), std::move(rows), 0, 0);
    } else if (mysql_field_count(mysql_) != 0) {
        return fail();
    } else {
        // Statements without a result set give an empty Result that carries the affected row count
        // and the last insert id.
        result = Result::make({}, {}, mysql_affected_rows(mysql_), mysql_insert_id(mysql_));
    }
    // A procedure call leaves a status result behind; drain it so the connection stays usable.
    while (mysql_more_results(mysql_) && mysql_next_result(mysql_) == 0) {
        if (MYSQL_RES *extra = mysql_store_result(mysql_))
            mysql_free_result(extra);
    }
    return result;
}

std::vector<std::string> Connection::databases()
{
    std::vector<std::string> out;
    Result r = run("SHOW DATABASES");
    for (long i = 1; i <= r.LASTREC(); ++i)
        out.push_back(huLower(r.GETROW(i).FIELDGET(1).trimmed()));
    return out;
}

std::vector<std::string> Connection::tables()
{
    std::vector<std::string> out;
    Result r = run("SHOW TABLES");
    for (long i = 1; i <= r.LASTREC(); ++i)
        out.push_back(r.GETROW(i).FIELDGET(1).trimmed());
    return out;
}

bool Connection::selectDb(const std::string &name)
{
    clearError();
    if (!mysql_) {
        setError(2006, "Nincs kapcsolat az SQL szerverrel");
        return false;
    }
    if (mysql_select_db(mysql_, name.c_str()) != 0) {
        setError(mysql_errno(mysql_), mysql_error(mysql_));
        return false;
    }
    return true;
}

bool Connection::inTransaction() const
{
    unsigned int status = 0;
    // No handle, or a failed status query, reports no transaction.
    if (!mysql_ || mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return false;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

bool Connection::ping()
{
    return mysql_ && mysql_ping(mysql_) == 0;
}

}  // namespace kelvos
