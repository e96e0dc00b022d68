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
#include "bench/bench_support.h"
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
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

using bench::Login;
using bench::percentile;
using bench::ServerCounters;

struct Options {
    Login login;
    int rows = 60, runs = 3;
};

Options parse(const QApplication &app)
{
    QCommandLineParser p;
    bench::addLoginOptions(p);
    p.addOptions({{"rows", "rows", "n"}, {"runs", "runs", "n"}});
    p.process(app);
    return {bench::loginFrom(p), bench::countOption(p, "rows", 60, 2), bench::countOption(p, "runs", 3)};
}

struct Figures {
    std::vector<double> ms;
    ServerCounters::Counts total;
};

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

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = parse(app);
    if (!bench::hasSocket(o.login))
        return 2;
    QTemporaryDir home;
    setHomeDir(home.path());
    qputenv("KELVOS_DRIVE_ROOT", home.path().toLocal8Bit());
    ui::setBackend(ui::makeConsoleBackend());

    if (!bench::connectAsBench(o.login))
        return 1;
    bench::pointSideConnectionsAt(o.login);
    const double subscribers = SQL("SELECT COUNT(*) FROM subs").GETROW(1).FIELDGET(1).num();

    PULT();
    QApplication::processEvents();
    // The desk's own timers (recent list, alert check) would add their statements to random selections.
    for (const char *timer : {"history", "events"})
        ctl<QTimer>(timer)->setInterval(24 * 3600 * 1000);
    std::printf("Desk on %s (%.0f subscribers): the first %d rows of the list selected in turn, %d runs\n\n",
                o.login.database.c_str(), subscribers, std::min(o.rows, ctl<QTableWidget>("GridPart")->rowCount()), o.runs);
    std::printf("%-34s %6s %9s %9s %9s %8s %8s %8s\n", "selection change with", "sel.", "median ms", "p95 ms", "max ms",
                "SELECT/s", "stmt/s", "conn/s");

    ServerCounters counters(o.login);
    print("page 1 Adatlap", selecting(counters, o, 1));
    print("page 2 Szolgáltatások díjtételek", selecting(counters, o, 2));
    print("page 3 Folyószámla", selecting(counters, o, 3));
    delete PULTABLAK();
    return 0;
}
