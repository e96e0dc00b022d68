// The statement functions over the four connections and their retry schemes.
#include "data/sqlfunc.h"

#include "data/connection.h"
#include "data/globals.h"
#include "data/sqllog.h"
#include "platform/os.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QTime>
#include <algorithm>
#include <array>

namespace kelvos {

namespace {

QString nowText()
{
    return QTime::currentTime().toString("hh:mm:ss");
}

void dbErrorPicture(bool visible)
{
    ui::INDICATOR("image_db_error", visible);
}

unsigned long long g_lastInsertId = 0;
// Why the last connection attempt failed, for the failure of a statement that could not be sent.
std::string g_lastConnectError;

std::string preludeText()
{
    return "SET @username='" + sqlEscape(UTF8(G.AUSER.login)) + "'";
}

// What differs between the four connections.
struct Link {
    const char *label;          // "SQL", "SQL_EXT", ...
    const char *logSuffix;      // log file of the connection
    std::shared_ptr<Connection> &(*slot)();
    bool (*connect)();
    void (*selectDatabase)();
    void (*logout)();
    bool freshBeforeStatement;  // the ticketing connection is reopened for every statement
    bool logFailedStatement;    // the side connections log the statement that failed
    bool showsPicture;          // the main connection lights image_db_error
    int (*waitMs)(int attempt); // wait after the n-th failed attempt
    QString (*waitText)(int attempt, int seconds);
};

std::shared_ptr<Connection> &mainSlot() { return G.OSERVER; }
std::shared_ptr<Connection> &extSlot() { return G.OEXTSERVER; }
std::shared_ptr<Connection> &ticketSlot() { return G.OTICKETSERVER; }
std::shared_ptr<Connection> &channelsSlot() { return G.OCHANNELSSERVER; }

constexpr std::array<int, 6> kSideDbWaits = {1, 1, 2, 6, 24, 120};
constexpr std::array<int, 6> kTicketStatementWaits = {1, 1, 2, 6, 24, 24};

const Link kMain = {
    "SQL", "sql_func.log", mainSlot, SQL_CONNECT, SQL_DATABASE_CONNECT, SQL_LOGOUT, false, false, true,
    [](int) { return 1000; },
    [](int n, int) { return QStringLiteral("SQL() • Próba:%1. %2").arg(n).arg(nowText()); }};

const Link kExt = {
    "SQL_EXT", "sql_func_ext.log", extSlot, SQL_EXT_CONNECT, SQL_EXT_DATABASE_CONNECT, SQL_EXT_LOGOUT, false,
    true, false, [](int n) { return n * 2000; },
    [](int n, int s) {
        return QStringLiteral("VÁRAKOZÁS SQL_EXT VLÉGREHAJTÁSRA • Próba:%1. / %2 sec. • %3").arg(n).arg(s).arg(nowText());
    }};

const Link kTicket = {
    "SQL_Ticket", "sql_func_ticket.log", ticketSlot, SQL_TICKET_CONNECT, SQL_TICKET_DATABASE_CONNECT,
    SQL_TICKET_LOGOUT, true, true, false,
    [](int n) { return kTicketStatementWaits[size_t(std::clamp(n, 1, 6) - 1)] * 1000; },
    [](int n, int s) {
        return QStringLiteral("VÁRAKOZÁS SQL_Tickets VLÉGREHAJTÁSRA • Próba:%1. / %2 sec. • %3").arg(n).arg(s).arg(nowText());
    }};

const Link kChannels = {
    "SQL_Channels", "sql_func_channels.log", channelsSlot, SQL_CHANNELS_CONNECT, SQL_CHANNELS_DATABASE_CONNECT,
    SQL_CHANNELS_LOGOUT, false, true, false, [](int n) { return n * 2000; },
    [](int n, int s) {
        return QStringLiteral("VÁRAKOZÁS SQL_Channels VLÉGREHAJTÁSRA • Próba:%1. / %2 sec. • %3").arg(n).arg(s).arg(nowText());
    }};

void logStep(const Link &link, int step, const std::string &error, unsigned errnum)
{
    LOGSTEPERROR(std::string(link.label) + "/" + std::to_string(step), error,
                 "MySQL hiba " + std::to_string(errnum), link.logSuffix);
}

// Announces the user to the server (SET @username). The session variable lives
// as long as the connection, so it is sent once per connection and again when
// the login changes; a reconnect starts a new connection, which announces anew.
bool announce(Connection &conn)
{
    const std::string login = UTF8(G.AUSER.login);
    if (conn.announcedUser() == login)
        return true;
    Result r = conn.run(preludeText());
    if (r.NETERR())
        return false;
    conn.setAnnouncedUser(login);
    return true;
}

// Makes the connection ready for a statement. False when the connection proved
// dead, which also proves that nothing after it was sent.
bool sendPrelude(const Link &link, Connection &conn, bool write)
{
    if (G.AUSER.login.empty()) {
        if (&link != &kMain && &link != &kTicket)
            SQLLOG(std::string(link.label == kChannels.label ? "SQL" : link.label)
                       + "/6 - Lost USERNAME: Gépnév: " + computerName() + " Felhasználó: " + osUserName(),
                   link.logSuffix);
    } else if (conn.announcedUser() != UTF8(G.AUSER.login)) {
        if (announce(conn))
            return true;
        return !Connection::isClientError(conn.errorNumber());
    }
    // Nothing went to the server yet: a write first makes sure the connection lives,
    // so that a write on a dead connection is known not to have happened. Inside a
    // transaction that knowledge buys nothing: a lost connection takes the whole
    // transaction with it and nothing is resent, so the check is skipped there.
    return !write || conn.inTransaction() || conn.ping();
}

enum class Outcome { Done, Retry, Unknown, InTransaction };

// One attempt: prelude and statement on the link's open connection.
Outcome attempt(const Link &link, std::string_view statement, bool write, bool &sent, Result &result, int step)
{
    auto &conn = link.slot();
    if (!conn || !conn->isOpen())
        return Outcome::Retry;
    // Inside a transaction a resend on a new connection would land outside it:
    // the caller gets the failure and rolls back.
    const bool inTransaction = conn->inTransaction();
    if (!sendPrelude(link, *conn, write)) {
        logStep(link, step - 1, conn->errorText(), conn->errorNumber());
        if (inTransaction) {
            result = Result::failure(conn->errorText(), conn->errorNumber());
            return Outcome::InTransaction;
        }
        return Outcome::Retry;
    }
    result = conn->run(statement);
    sent = true;
    if (!result.NETERR())
        return Outcome::Done;
    logStep(link, step, result.errorText(), result.errorNumber());
    if (inTransaction)
        return Outcome::InTransaction;
    if (!Connection::isClientError(result.errorNumber()))
        return Outcome::Retry;  // rejected by the server: nothing happened, resending is harmless
    // The connection broke while the statement was on its way: a write may or may not have happened.
    return write ? Outcome::Unknown : Outcome::Retry;
}

Result runOne(const Link &link, std::string_view statement, bool allowResend)
{
    const bool write = !isReadOnlyStatement(statement);
    if (link.freshBeforeStatement) {
        if (link.connect())
            link.selectDatabase();
    }
    bool sent = false;
    Result result;
    Outcome outcome = attempt(link, statement, write, sent, result, 2);
    if (outcome == Outcome::Done)
        return result;
    if (link.logFailedStatement)
        SQLLOG(statement, link.logSuffix);
    if (link.showsPicture)
        dbErrorPicture(true);
    const bool rejected = sent && !Connection::isClientError(result.errorNumber());
    // A connection that died inside a transaction took the transaction with it;
    // the next statement starts on a new connection.
    if (outcome == Outcome::InTransaction && !rejected)
        link.logout();
    if (outcome == Outcome::Unknown || outcome == Outcome::InTransaction || (rejected && !allowResend)) {
        if (outcome == Outcome::Unknown)
            SQLLOG(std::string(link.label) + ": a kapcsolat az utasítás közben megszakadt, nem küldöm újra: "
                       + std::string(statement), link.logSuffix);
        if (link.showsPicture)
            dbErrorPicture(false);
        return result;
    }
    for (int counter = 0; counter <= 5;) {
        link.logout();
        const bool accepted = link.connect();
        if (accepted)
            link.selectDatabase();
        if (accepted) {
            if (&link == &kTicket)
                SQLLOG("aUser[2]: " + G.AUSER.login, link.logSuffix);
            outcome = attempt(link, statement, write, sent, result, 7);
            // A statement that reached the server is answered as it stands, rejected or not.
            if (outcome == Outcome::Done || outcome == Outcome::Unknown
                || (sent && !Connection::isClientError(result.errorNumber()))) {
                if (link.showsPicture)
                    dbErrorPicture(false);
                return result;
            }
        } else {
            logStep(link, 5, "A szerver nem fogadta a kapcsolatot", 2003);
        }
        ++counter;
        const int ms = link.waitMs(counter);
        if (link.showsPicture)
            dbErrorPicture(true);
        ui::PAUSE(link.waitText(counter, ms / 1000), ms);
        SQLLOG(std::string(link.label) + " tryCounter: " + std::to_string(counter), link.logSuffix);
        SQLLOG(std::string(link.label) + " WAIT: " + std::to_string(ms / 1000) + " sec...", link.logSuffix);
    }
    if (link.showsPicture)
        dbErrorPicture(false);
    if (!sent)
        return Result::failure("Az SQL szerver nem érhető el"
                                   + (g_lastConnectError.empty() ? std::string() : ": " + g_lastConnectError),
                               2003);
    return result;
}

// A text of several statements is sent one statement at a time and never resent.
Result runText(const Link &link, std::string_view text)
{
    const std::vector<std::string> parts = splitStatements(text);
    if (parts.size() <= 1)
        return runOne(link, parts.empty() ? text : std::string_view(parts.front()), true);
    Result last;
    for (const std::string &part : parts) {
        last = runOne(link, part, false);
        if (last.NETERR())
            break;
    }
    return last;
}

// ---- Connecting and selecting the database

struct Login {
    std::string server, user, password;
};

// Opens a connection. A refused login gives false at once; the retries cover
// only failures of our own side, and they are bounded.
bool openLink(const Link &link, const Login &login, const char *connectLabel, bool boxOnCharsetError)
{
    for (int attemptNo = 1; attemptNo <= 6; ++attemptNo) {
        try {
            auto conn = Connection::open(login.server, login.user, login.password, {}, statementTimeouts());
            if (conn->errorFlag()) {
                g_lastConnectError = conn->errorText();
                SQLLOG(std::string(connectLabel) + "/2. - " + conn->errorText(), link.logSuffix);
                link.slot().reset();
                return false;
            }
            Result r = conn->run("SET NAMES utf8mb4");
            if (r.NETERR()) {
                if (boxOnCharsetError)
                    ui::MSGBOX(QString::fromStdString(r.errorText()) + "\nNem tudom beállítani az UTF8-at");
                else
                    SQLLOG(std::string(connectLabel) + "/5. : Nem tudom beállítani az UTF8-at: " + r.errorText(),
                           link.logSuffix);
            }
            if (!G.AUSER.login.empty())
                announce(*conn);
            g_lastConnectError.clear();
            link.slot() = std::move(conn);
            if (link.showsPicture)
                dbErrorPicture(false);
            return true;
        } catch (const std::exception &e) {
            LOGSTEPERROR(std::string(connectLabel) + "/1.", e.what(), e.what(), link.logSuffix);
            link.slot().reset();
            ui::PAUSE(QStringLiteral("%1() • Count:%2. • 1 sec. • %3").arg(connectLabel).arg(attemptNo).arg(nowText()),
                      1000);
            SQLLOG(std::string(connectLabel) + " tryCounter: " + std::to_string(attemptNo), link.logSuffix);
            SQLLOG(std::string(connectLabel) + " WAIT: 1 sec...", link.logSuffix);
        }
    }
    return false;
}

enum class MissingDb { Box, Log };

// Selects the database. An attempt that fails closes the connection, after
// which no later attempt can succeed, so the attempts stop there.
void selectLinkDatabase(const Link &link, const std::string &database, const char *label, MissingDb missing)
{
    auto &conn = link.slot();
    const std::string lbl = label;
    if (!conn || !conn->isOpen()) {
        SQLLOG(lbl + "/1. - Nincs kapcsolat az SQL szerverrel", link.logSuffix);
        return;
    }
    const std::vector<std::string> list = conn->databases();
    bool failed = false;
    if (list.empty()) {
        SQLLOG(lbl + "/2. - aDatabaseList ÜRES!!!", link.logSuffix);
        failed = true;
    } else if (conn->errorFlag()) {
        SQLLOG(lbl + "/3. - Adatbázis ellenőrzés hiba: " + conn->errorText(), link.logSuffix);
        failed = true;
    } else if (std::find(list.begin(), list.end(), huLower(database)) == list.end()) {
        if (missing == MissingDb::Box)
            ui::MSGBOX(QString::fromStdString("Adatbázis " + database + " nem létezik!"));
        else
            SQLLOG(lbl + "/5. - Adatbázis: " + database + " nem létezik!", link.logSuffix);
        failed = true;
    } else if (!conn->selectDb(database)) {
        if (link.showsPicture)
            dbErrorPicture(true);
        SQLLOG(lbl + "/6. - " + conn->errorText(), link.logSuffix);
        failed = true;
    }
    if (failed) {
        conn->close();
        conn.reset();
        return;
    }
    if (!G.AUSER.login.empty())
        announce(*conn);
}

void closeLink(std::shared_ptr<Connection> &slot)
{
    if (slot)
        slot->close();
    slot.reset();
}

}  // namespace

// ---- Main connection

Result SQL(std::string_view statement)
{
    Result r = runText(kMain, statement);
    if (!isReadOnlyStatement(statement)) {
        // An insert reports the id it made; a failed insert clears the last id.
        if (r.NETERR())
            g_lastInsertId = 0;
        else if (r.insertId() != 0)
            g_lastInsertId = r.insertId();
    }
    return r;
}

bool SQL_CONNECT()
{
    return openLink(kMain, {G.CSERVER, G.CUSER, G.CPASSWORD}, "SQL_Connect", false);
}

void SQL_DATABASE_CONNECT()
{
    selectLinkDatabase(kMain, G.CDATABASE, "SQL_Database_Connect", MissingDb::Box);
}

void SQL_LOGOUT()
{
    closeLink(G.OSERVER);
}

std::string UTOLSO_ID()
{
    return g_lastInsertId ? std::to_string(g_lastInsertId) : std::string();
}

// ---- External database

Result SQL_EXT(std::string_view statement)
{
    return runText(kExt, statement);
}

bool SQL_EXT_CONNECT()
{
    G.CEXTSERVER = G.CEXTLOGINSERVER;
    G.CEXTDATABASE = G.CEXTLOGINDATABASE;
    G.CEXTUSER = G.CEXTLOGINUSER;
    G.CEXTPASSWORD = G.CEXTLOGINPASSWORD;
    return openLink(kExt, {G.CEXTSERVER, G.CEXTUSER, G.CEXTPASSWORD}, "SQL_Ext_Connect", true);
}

void SQL_EXT_DATABASE_CONNECT()
{
    selectLinkDatabase(kExt, G.CEXTDATABASE, "SQL_Ext_Database_Connect", MissingDb::Box);
}

void SQL_EXT_LOGOUT()
{
    closeLink(G.OEXTSERVER);
}

// ---- Ticketing database

Result SQL_TICKET(std::string_view statement)
{
    return runText(kTicket, statement);
}

bool SQL_TICKET_CONNECT()
{
    closeLink(G.OTICKETSERVER);
    if (G.LDEV) {
        G.CTICKETSERVER = G.CTICKETINGTESTSERVER;
        G.CTICKETDATABASE = G.CTICKETINGTESTDATABASE;
        G.CTICKETUSER = G.CTICKETINGTESTLOGINUSER;
        G.CTICKETPASSWORD = G.CTICKETINGTESTLOGINPASSWORD;
    } else {
        G.CTICKETSERVER = G.CTICKETINGSERVER;
        G.CTICKETDATABASE = G.CTICKETINGDATABASE;
        G.CTICKETUSER = G.CTICKETINGLOGINUSER;
        G.CTICKETPASSWORD = G.CTICKETINGLOGINPASSWORD;
    }
    return openLink(kTicket, {G.CTICKETSERVER, G.CTICKETUSER, G.CTICKETPASSWORD}, "SQL_Ticket_Connect", true);
}

void SQL_TICKET_DATABASE_CONNECT()
{
    selectLinkDatabase(kTicket, G.CTICKETDATABASE, "SQL_Ticket_Database_Connect", MissingDb::Log);
}

void SQL_TICKET_LOGOUT()
{
    closeLink(G.OTICKETSERVER);
}

// ---- Channels database

Result SQL_CHANNELS(std::string_view statement)
{
    return runText(kChannels, statement);
}

bool SQL_CHANNELS_CONNECT()
{
    return openLink(kChannels, {G.CCHANNELSSERVER, G.CCHANNELSUSER, G.CCHANNELSPASSWORD}, "SQL_Channels_Connect",
                    true);
}

void SQL_CHANNELS_DATABASE_CONNECT()
{
    selectLinkDatabase(kChannels, G.CCHANNELSDATABASE, "SQL_Channels_Database_Connect", MissingDb::Box);
}

void SQL_CHANNELS_LOGOUT()
{
    closeLink(G.OCHANNELSSERVER);
}

// ---- Builders that run

Result SQLBE(std::string_view mode, std::string_view table, const ColumnValues &pairs, std::string_view condition)
{
    return SQL(SQLBE_TEXT(mode, table, pairs, condition));
}

bool SQLKERES(std::string_view table, std::string_view condition)
{
    Result r = SQL("Select * From " + std::string(table) + " WHERE " + std::string(condition));
    return r.LASTREC() > 0;
}

}  // namespace kelvos
