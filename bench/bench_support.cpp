/*
 * Shared helpers for the bench programs: login and count options, a nearest-rank percentile, a
 * counter reader on its own server connection, and the program's connection set up for the
 * benches. A bench reads its login with loginFrom, checks it with hasSocket, connects with
 * connectAsBench and then redirects the side logins with pointSideConnectionsAt, which needs that
 * connection already open.
 */
#include "bench/bench_support.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/os.h"

#include <algorithm>
#include <cstdio>

namespace kelvos::bench {

namespace {

// A command-line value wins, then the environment variable; an empty variable counts as unset and
// gives the fallback.
std::string option(const QCommandLineParser &p, const char *name, const char *env, const char *fallback)
{
    if (p.isSet(name))
        return p.value(name).toStdString();
    const QByteArray v = qgetenv(env);
    return v.isEmpty() ? fallback : v.toStdString();
}

}  // namespace

void addLoginOptions(QCommandLineParser &p, bool withDatabase)
{
    p.addOptions({{"socket", "server socket", "path"}, {"user", "user", "name"}, {"password", "password", "text"}});
    if (withDatabase)
        p.addOption({"database", "database", "name"});
}

Login loginFrom(const QCommandLineParser &p, const char *database, bool databaseOption)
{
    Login l;
    l.socket = option(p, "socket", "KELVOS_BENCH_SOCKET", "");
    l.database = databaseOption ? option(p, "database", "KELVOS_BENCH_DATABASE", database) : std::string(database);
    l.user = option(p, "user", "KELVOS_BENCH_USER", "root");
    l.password = option(p, "password", "KELVOS_BENCH_PASSWORD", "");
    return l;
}

bool hasSocket(const Login &login)
{
    if (!login.socket.empty())
        return true;
    std::fprintf(stderr, "the server's socket: --socket PATH or KELVOS_BENCH_SOCKET\n");
    return false;
}

int countOption(const QCommandLineParser &p, const char *name, int fallback, int least)
{
    // Values below `least` are raised to it, so "--runs 0" or a non-numeric value (toInt gives 0)
    // becomes 1 with the default least.
    return p.isSet(name) ? std::max(least, p.value(name).toInt()) : fallback;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // The index is p*(n-1) rounded: 20 values at 0.95 give 18.55, so index 18; p = 1 gives the
    // largest, and min keeps p above 1 in range.
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

ServerCounters::ServerCounters(const Login &login) : conn_(Connection::open(login.socket, login.user, login.password))
{
}

ServerCounters::Counts ServerCounters::read()
{
    Result r = conn_->run("SHOW GLOBAL STATUS WHERE Variable_name IN ('Com_select', 'Questions', 'Connections')");
    Counts c;
    // Result rows are numbered from 1; any name other than the first two lands in connections, and
    // a name the server omits stays 0.
    for (long n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        const std::string name = row.FIELDGET(1).trimmed();
        const double value = QString::fromStdString(row.FIELDGET(2).trimmed()).toDouble();
        (name == "Com_select" ? c.selects : name == "Questions" ? c.statements : c.connections) = value;
    }
    // reads_ includes this call; since each read is itself a statement, the difference between two
    // reads leaves the reads out.
    c.statements -= ++reads_;
    return c;
}

bool connectAsBench(const Login &login)
{
    G.CSERVER = login.socket;
    G.CUSER = login.user;
    G.CPASSWORD = login.password;
    G.CDATABASE = login.database;
    G.LDEV = true;
    G.AUSER.login = "bench";
    G.AUSER.machine = computerName();
    G.AUSER.rights = "00110011";
    if (!SQL_CONNECT()) {
        std::fprintf(stderr, "cannot connect to %s\n", login.socket.c_str());
        return false;
    }
    SQL_DATABASE_CONNECT();
    return true;
}

void pointSideConnectionsAt(const Login &login)
{
    const auto set = [](const char *key, const std::string &value) {
        // Only existing register rows change: an UPDATE creates no missing key.
        SQL("UPDATE rendszer SET Ertek=" + sqlQuote(value) + " WHERE Azonositonev=" + sqlQuote(key));
    };
    // The external login and the ticketing test keys get the same socket, user and password.
    for (const char *key : {"ExtLoginServer", "TicketingTestServer"})
        set(key, login.socket);
    for (const char *key : {"ExtLoginUser", "TicketingTestLoginUser"})
        set(key, login.user);
    for (const char *key : {"ExtLoginPassword", "TicketingTestLoginPassword"})
        set(key, login.password);
}

}  // namespace kelvos::bench
