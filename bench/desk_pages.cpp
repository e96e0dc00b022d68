// A selection change on the customer desk with page 1 (data sheet), 2
// (services tree) or 3 (running account) visible: the desk is opened on a
// demo database, the first rows of the unfiltered list are selected one after
// the other, and for each page it prints the median, 95th percentile and
// slowest time of one selection (the whole handler: data sheet, the visible
// page, the tickets and the location list, with repaint), and per selection
// the SELECT statements, all statements (round trips) and the connections the
// server received (the ticketing database is reached on a fresh connection
// before each of its statements).
//
//   bench_desk_pages [--socket PATH] [--database NAME] [--user U] [--password P] [--rows N] [--runs N]
//
// The socket is --socket or KELVOS_BENCH_SOCKET; the other defaults come from
// KELVOS_BENCH_DATABASE (else "bench"), KELVOS_BENCH_USER (else "root") and
// KELVOS_BENCH_PASSWORD. The database is made as for bench_desk_search:
//   tools/mariadb-private start /tmp/desk-bench 0
//   kelvos-admin init-db --socket /tmp/desk-bench/mysqld.sock --database bench
//   kelvos-admin demo --socket /tmp/desk-bench/mysqld.sock --database bench --subscribers 100000
// Counters come from the server's global status: nothing else should use the server meanwhile.
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvos;

namespace {

struct Options {
    std::string socket, database, user, password;
    int rows = 60, runs = 3;
};

std::string fromEnv(const char *name, const char *fallback)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toStdString();
}

Options parse(const QApplication &app)
{
    QCommandLineParser p;
    p.addOptions({{"socket", "server socket", "path"}, {"database", "database", "name"},
                  {"user", "user", "name"}, {"password", "password", "text"}, {"rows", "rows", "n"},
                  {"runs", "runs", "n"}});
    p.process(app);
    Options o;
    o.socket = p.isSet("socket") ? p.value("socket").toStdString() : fromEnv("KELVOS_BENCH_SOCKET", "");
    o.database = p.isSet("database") ? p.value("database").toStdString() : fromEnv("KELVOS_BENCH_DATABASE", "bench");
    o.user = p.isSet("user") ? p.value("user").toStdString() : fromEnv("KELVOS_BENCH_USER", "root");
    o.password = p.isSet("password") ? p.value("password").toStdString() : fromEnv("KELVOS_BENCH_PASSWORD", "");
    if (p.isSet("rows"))
        o.rows = std::max(2, p.value("rows").toInt());
    if (p.isSet("runs"))
        o.runs = std::max(1, p.value("runs").toInt());
    return o;
}

// The server's SELECT, statement and connection counters, read on a connection of their own.
class ServerCounters {
public:
    explicit ServerCounters(const Options &o) : conn_(Connection::open(o.socket, o.user, o.password)) {}
    struct Counts {
        double selects = 0, statements = 0, connections = 0;
    };
    Counts read()
    {
        Result r = conn_->run("SHOW GLOBAL STATUS WHERE Variable_name IN ('Com_select', 'Questions', 'Connections')");
        Counts c;
        for (long n = 1; n <= r.LASTREC(); ++n) {
            Row row = r.GETROW(n);
            const std::string name = row.FIELDGET(1).trimmed();
            const double value = QString::fromStdString(row.FIELDGET(2).trimmed()).toDouble();
            (name == "Com_select" ? c.selects : name == "Questions" ? c.statements : c.connections) = value;
        }
        c.statements -= ++reads_;  // the reads of this counter are questions too
        return c;
    }

private:
    std::shared_ptr<Connection> conn_;
    double reads_ = 0;
};

struct Figures {
    std::vector<double> ms;
    ServerCounters::Counts total;
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void print(const char *name, const Figures &f)
{
    const double n = double(f.ms.size());
    std::printf("%-34s %6zu %9.1f %9.1f %9.1f %8.2f %8.2f %8.2f\n", name, f.ms.size(), percentile(f.ms, 0.5),
                percentile(f.ms, 0.95), percentile(f.ms, 1.0), f.total.selects / n, f.total.statements / n,
                f.total.connections / n);
    std::fflush(stdout);
}

template <class T>
T *ctl(const char *name)
{
    return PULTABLAK()->findChild<T *>(name);
}

// Selects the grid's rows one after the other with page `page` visible.
Figures selecting(ServerCounters &counters, const Options &o, int page)
{
    auto *grid = ctl<QTableWidget>("GridPart");
    ctl<QTabWidget>("Tab_2")->setCurrentIndex(page - 1);
    const int rows = std::min(o.rows, grid->rowCount());
    Figures f;
    for (int run = 0; run < o.runs; ++run)
        for (int row = 0; row < rows; ++row) {
            const ServerCounters::Counts before = counters.read();
            QElapsedTimer clock;
            clock.start();
            grid->selectRow(row);
            QApplication::processEvents();
            f.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            const ServerCounters::Counts after = counters.read();
            f.total.selects += after.selects - before.selects;
            f.total.statements += after.statements - before.statements;
            f.total.connections += after.connections - before.connections;
        }
    return f;
}

void pointSideConnectionsAt(const Options &o)
{
    const auto set = [](const char *key, const std::string &value) {
        SQL("UPDATE rendszer SET Ertek=" + sqlQuote(value) + " WHERE Azonositonev=" + sqlQuote(key));
    };
    for (const char *key : {"ExtLoginServer", "TicketingTestServer"})
        set(key, o.socket);
    for (const char *key : {"ExtLoginUser", "TicketingTestLoginUser"})
        set(key, o.user);
    for (const char *key : {"ExtLoginPassword", "TicketingTestLoginPassword"})
        set(key, o.password);
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(app);
    if (o.socket.empty()) {
        std::fprintf(stderr, "the server's socket: --socket PATH or KELVOS_BENCH_SOCKET\n");
        return 2;
    }
    QTemporaryDir home;
    setHomeDir(home.path());
    qputenv("KELVOS_DRIVE_ROOT", home.path().toLocal8Bit());
    ui::setBackend(ui::makeConsoleBackend());

    G.CSERVER = o.socket;
    G.CUSER = o.user;
    G.CPASSWORD = o.password;
    G.CDATABASE = o.database;
    G.LDEV = true;
    G.AUSER.login = "bench";
    G.AUSER.machine = computerName();
    G.AUSER.rights = "00110011";
    if (!SQL_CONNECT()) {
        std::fprintf(stderr, "cannot connect to %s\n", o.socket.c_str());
        return 1;
    }
    SQL_DATABASE_CONNECT();
    pointSideConnectionsAt(o);
    const double subscribers = SQL("SELECT COUNT(*) FROM subs").GETROW(1).FIELDGET(1).num();

    PULT();
    QApplication::processEvents();
    // The desk's own timers (recent list, alert check) would add their statements to random selections.
    for (const char *timer : {"history", "events"})
        ctl<QTimer>(timer)->setInterval(24 * 3600 * 1000);
    std::printf("Desk on %s (%.0f subscribers): the first %d rows of the list selected in turn, %d runs\n\n",
                o.database.c_str(), subscribers, std::min(o.rows, ctl<QTableWidget>("GridPart")->rowCount()), o.runs);
    std::printf("%-34s %6s %9s %9s %9s %8s %8s %8s\n", "selection change with", "sel.", "median ms", "p95 ms", "max ms",
                "SELECT/s", "stmt/s", "conn/s");

    ServerCounters counters(o);
    print("page 1 Adatlap", selecting(counters, o, 1));
    print("page 2 Szolgáltatások díjtételek", selecting(counters, o, 2));
    print("page 3 Folyószámla", selecting(counters, o, 3));
    delete PULTABLAK();
    return 0;
}
