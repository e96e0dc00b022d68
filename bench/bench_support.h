#pragma once
// What the benchmarks share: the server login from options or the environment,
// percentiles, the server's statement counters, and the desk's side connections
// pointed at the bench server.

#include "data/connection.h"

#include <QCommandLineParser>

#include <memory>
#include <string>
#include <vector>

namespace kelvos::bench {

struct Login {
    std::string socket, database, user, password;
};

// Adds --socket, --user, --password and, with a default database, --database.
void addLoginOptions(QCommandLineParser &p, bool withDatabase = true);
// The login from those options, else from KELVOS_BENCH_SOCKET, KELVOS_BENCH_DATABASE (else
// `database`; always `database` without the option), KELVOS_BENCH_USER (else "root") and
// KELVOS_BENCH_PASSWORD. The socket has no default.
Login loginFrom(const QCommandLineParser &p, const char *database = "bench", bool databaseOption = true);
// False (with the reason on standard error) when the login names no socket.
bool hasSocket(const Login &login);
// A positive whole number option, else `fallback`.
int countOption(const QCommandLineParser &p, const char *name, int fallback, int least = 1);

// The p-quantile (0..1) of the values by nearest rank; -1 for none.
double percentile(std::vector<double> values, double p);

// The server's SELECT, statement and connection counters, read on a connection of their own
// (its own reads are left out of the statements).
class ServerCounters {
public:
    explicit ServerCounters(const Login &login);
    struct Counts {
        double selects = 0, statements = 0, connections = 0;
    };
    Counts read();

private:
    std::shared_ptr<Connection> conn_;
    double reads_ = 0;
};

// Opens the program's connection to the login's database, as the user "bench" of this machine
// with invoicing and subscriber rights; false (with the reason on standard error) when it fails.
bool connectAsBench(const Login &login);

// Points the settings register's ticketing and external database logins at the bench
// server (the desk opens both connections).
void pointSideConnectionsAt(const Login &login);

}  // namespace kelvos::bench
