// Desk search as the clerk types: the customer desk (Pult) is opened on a
// demo database and each search box is typed into one character at a time;
// every filter of the filter list is chosen in turn. For each scenario it
// prints the median, 95th percentile and slowest time of one keystroke (the
// whole handler: statement, grid fill, selection and repaint) and the
// statements the server received per keystroke.
//
//   bench_desk_search [--socket PATH] [--database NAME] [--user U] [--password P] [--runs N]
//
// The socket is --socket or KELVOS_BENCH_SOCKET; the other defaults come from
// KELVOS_BENCH_DATABASE (else "bench"), KELVOS_BENCH_USER (else "root") and
// KELVOS_BENCH_PASSWORD. The database is made with, for example,
//   tools/mariadb-private start /tmp/desk-bench 0
//   kelvos-admin init-db --socket /tmp/desk-bench/mysqld.sock --database bench
//   kelvos-admin demo --socket /tmp/desk-bench/mysqld.sock --database bench --subscribers 100000
// The bench points the settings register's ticketing and external database
// logins at the same server (the desk opens both connections), and counts
// statements from the server's global status, so nothing else should use the
// server meanwhile.
#include "bench/bench_support.h"
#include "data/bproci.h"
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalBlocker>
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
    int runs = 5;
};

Options parse(const QApplication &app)
{
    QCommandLineParser p;
    bench::addLoginOptions(p);
    p.addOption({"runs", "runs", "n"});
    p.process(app);
    return {bench::loginFrom(p), bench::countOption(p, "runs", 5)};
}

struct Figures {
    std::vector<double> ms;
    double selects = 0, statements = 0;
};

void print(const char *name, const Figures &f)
{
    const double n = double(f.ms.size());
    std::printf("%-44s %6zu %9.1f %9.1f %9.1f %8.2f %8.2f\n", name, f.ms.size(), percentile(f.ms, 0.5),
                percentile(f.ms, 0.95), percentile(f.ms, 1.0), f.selects / n, f.statements / n);
    std::fflush(stdout);
}

QWidget *desk()
{
    return PULTABLAK();
}

template <class T>
T *ctl(const char *name)
{
    return desk()->findChild<T *>(name);
}

// One change of a control, timed with its statements.
template <class Change>
void measure(Figures &f, ServerCounters &counters, Change change)
{
    const ServerCounters::Counts before = counters.read();
    QElapsedTimer clock;
    clock.start();
    change();
    QApplication::processEvents();
    f.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    const ServerCounters::Counts after = counters.read();
    f.selects += after.selects - before.selects;
    f.statements += after.statements - before.statements;
}

// Empties the boxes and sets the filter without measuring.
void reset(int filter = 1)
{
    ONACTION_CLEARTHESEARCHFIELDS();
    const QSignalBlocker quiet(ctl<QComboBox>("combo_szur"));
    ctl<QComboBox>("combo_szur")->setCurrentIndex(filter - 1);
    QApplication::processEvents();
}

// Types `text` into a box one character at a time.
Figures typing(ServerCounters &counters, int runs, const char *box, const QString &text, int filter = 1,
               const char *before = nullptr, const QString &beforeText = {})
{
    Figures f;
    for (int run = 0; run < runs; ++run) {
        reset(filter);
        if (before)
            ctl<QLineEdit>(before)->setText(beforeText);
        for (int i = 1; i <= text.size(); ++i)
            measure(f, counters, [&] { ctl<QLineEdit>(box)->setText(text.left(i)); });
    }
    return f;
}

Figures choosingFilter(ServerCounters &counters, int runs, int filter)
{
    Figures f;
    for (int run = 0; run < runs; ++run) {
        reset(filter == 1 ? 2 : 1);
        measure(f, counters, [&] { ctl<QComboBox>("combo_szur")->setCurrentIndex(filter - 1); });
    }
    return f;
}

// A subscriber from the middle of the data: the clerk looks for it.
struct Target {
    QString id, name, city, street, hsz, payerCode;
};

Target middleSubscriber()
{
    Result r = SQL("SELECT subs.id, subs.name, cities.name AS city, streets.name AS street, subs.hsz FROM subs "
                   "JOIN cities ON cities.id = subs.city_id JOIN streets ON streets.id = subs.street_id "
                   "WHERE subs.id >= (SELECT MAX(id) DIV 2 FROM subs) ORDER BY subs.id LIMIT 1");
    Row row = r.GETROW(1);
    const auto text = [&row](const char *c) { return QString::fromStdString(trim(AUTOCONVERT(row.FIELDGET(c)))); };
    Target t{text("id"), text("name").section(' ', 0, 0), text("city"), text("street"), text("hsz"), {}};
    t.payerCode = "IDS" + QString::fromStdString(SUBID2LUHN(t.id.toLongLong()));
    return t;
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
    const Target t = middleSubscriber();

    QElapsedTimer opening;
    opening.start();
    PULT();
    QApplication::processEvents();
    // The desk's own timers (recent list, alert check) would add their statements to random keystrokes.
    for (const char *timer : {"history", "events"})
        ctl<QTimer>(timer)->setInterval(24 * 3600 * 1000);
    std::printf("Desk opened in %.0f ms on %s (%.0f subscribers); %d runs per scenario\n\n",
                double(opening.nsecsElapsed()) / 1e6, o.login.database.c_str(), subscribers, o.runs);
    std::printf("%-44s %6s %9s %9s %9s %8s %8s\n", "scenario", "keys", "median ms", "p95 ms", "max ms", "SELECT/k",
                "stmt/k");

    ServerCounters counters(o.login);
    const int runs = o.runs;
    print(qPrintable("sName \"" + t.name + "\""), typing(counters, runs, "sName", t.name));
    print(qPrintable("sVaros \"" + t.city + "\""), typing(counters, runs, "sVaros", t.city));
    print(qPrintable("sUtca \"" + t.street + "\""), typing(counters, runs, "sUtca", t.street));
    print(qPrintable("sHsz \"" + t.hsz + "\""), typing(counters, runs, "sHsz", t.hsz));
    print(qPrintable("sName after sVaros \"" + t.city + "\""),
          typing(counters, runs, "sName", t.name, 1, "sVaros", t.city));
    print(qPrintable("sId \"" + t.id + "\""), typing(counters, runs, "sId", t.id));
    print(qPrintable("sId payer code \"" + t.payerCode + "\""), typing(counters, runs, "sId", t.payerCode));
    print("sKieg \"-10000\" under filter 9", typing(counters, runs, "sKieg", "-10000", 9));
    print("sKieg \"-100000\" under filter 9", typing(counters, runs, "sKieg", "-100000", 9));
    print("sKieg \"Internet\" under filter 8", typing(counters, runs, "sKieg", "Internet", 8));
    print(qPrintable("sName \"" + t.name + "\" under filter 12"), typing(counters, runs, "sName", t.name, 12));
    for (int filter = 1; filter <= PULTFILTERS().size(); ++filter)
        print(qPrintable(QStringLiteral("filter %1 %2").arg(filter, 2).arg(PULTFILTERS()[filter - 1])),
              choosingFilter(counters, runs, filter));
    delete desk();
    return 0;
}
