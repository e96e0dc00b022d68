// Invoice rendering on a demo database: one invoice with its TAKSZÖV slip
// read, rendered and written as a PDF (milliseconds per invoice), and 1,000
// invoices rendered into one document and written (pages per second). Each
// prints the median and the 95th percentile over the runs. Nothing is
// counted: the prints run with the counters left alone.
//
//   bench_invoice_print --socket PATH [--database NAME] [--user U] [--password P] [--runs N]
//
// Defaults come from KELVOS_BENCH_SOCKET, KELVOS_BENCH_DATABASE (else "bench"),
// KELVOS_BENCH_USER (else "root") and KELVOS_BENCH_PASSWORD. The database is made with
//   tools/mariadb-private start DIR 0
//   kelvos-admin init-db --socket DIR/mysqld.sock --database bench
//   kelvos-admin demo --socket DIR/mysqld.sock --database bench --subscribers 2000
#include "bench/bench_support.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/szlanyom.h"
#include "platform/paths.h"
#include "platform/print_pdf.h"
#include "shell/rendszer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvos;

namespace {

using bench::percentile;

struct Options {
    bench::Login login;
    int runs = 5;
};

Options parse(const QCoreApplication &app)
{
    QCommandLineParser p;
    bench::addLoginOptions(p);
    p.addOption({"runs", "runs", "n"});
    p.process(app);
    return {bench::loginFrom(p), bench::countOption(p, "runs", 5)};
}

SzlaNyomBeallitas settings()
{
    SzlaNyomBeallitas b;
    b.novel = false;
    b.csekkFajta = kTakszovCsekk;
    return b;
}

// Reads and renders the invoices into one document; the pages printed.
int render(print::Document &doc, const std::vector<QString> &numbers)
{
    int pages = 0;
    for (const QString &number : numbers) {
        std::vector<SzlaSor> lines = SZLAFORG2020(number);
        pages += SZLANYOM2020(doc, lines, settings());
    }
    return pages;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app);
    if (!bench::hasSocket(o.login))
        return 2;
    QTemporaryDir home;
    setHomeDir(home.path());
    G.CSERVER = o.login.socket;
    G.CUSER = o.login.user;
    G.CPASSWORD = o.login.password;
    G.CDATABASE = o.login.database;
    if (!SQL_CONNECT()) {
        std::fprintf(stderr, "Nem sikerült kapcsolódni: %s\n", o.login.socket.c_str());
        return 2;
    }
    SQL_DATABASE_CONNECT();
    SQLTOMBTOLT("1");

    Result r = SQL("SELECT biz FROM invoices WHERE jel='S' AND PrintVersion=3 GROUP BY biz ORDER BY biz DESC LIMIT 1000");
    std::vector<QString> numbers;
    for (long i = 1; i <= r.LASTREC(); ++i)
        numbers.push_back(QString::fromStdString(r.GETROW(i).text("biz")));
    if (numbers.size() < 1000) {
        std::fprintf(stderr, "Legalább 1000 számla kell (a demó adatbázisban %zu van).\n", numbers.size());
        return 1;
    }
    const QString pdf = QDir(home.path()).filePath("bench.pdf");
    print::Document warmUp;
    render(warmUp, {numbers.front()});  // pictures written and fonts loaded once

    // One invoice with its slip, read, rendered and written: 20 per run.
    std::vector<double> single;
    for (int run = 0; run < o.runs; ++run)
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            print::Document doc(QStringLiteral("Szamla"));
            render(doc, {numbers[size_t(run * 20 + i) % numbers.size()]});
            print::writePdf(doc, pdf);
            single.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    std::printf("Egy számla csekkel PDF-be: medián %.1f ms, 95%% %.1f ms (%zu mérés)\n", percentile(single, 0.5),
                percentile(single, 0.95), single.size());

    // 1,000 invoices into one document.
    std::vector<double> rates;
    int pages = 0;
    for (int run = 0; run < o.runs; ++run) {
        QElapsedTimer t;
        t.start();
        print::Document doc(QStringLiteral("Szamlak"));
        pages = render(doc, numbers);
        print::writePdf(doc, pdf);
        rates.push_back(pages / (double(t.nsecsElapsed()) / 1e9));
    }
    std::printf("1000 számla egy dokumentumba (%d oldal): medián %.0f oldal/s, 95%% (lassú vég) %.0f oldal/s (%d futás)\n",
                pages, percentile(rates, 0.5), percentile(rates, 0.05), o.runs);
    return 0;
}
