// Saving a single invoice: SZLAMENT on an invoice of three lines, as the
// window saves it (token exchange, the one transaction that draws the
// number and writes header, lines and totals, then the report and its
// status check), against the tax authority stand-in over HTTPS, without the
// five-second count-down before the status check. Prints the time per save
// (median and 95th percentile over every save of every run), the SQL
// statements and server round trips of one save (the write transaction on
// its own, and the whole save), and the HTTP exchanges per save.
//
//   bench_invoice_save [--socket PATH] [--user U] [--password P] [--saves N] [--runs R]
//
// The server: --socket or KELVOS_BENCH_SOCKET, e.g. one made with
//   tools/mariadb-private start /tmp/invoice-bench 0
// The bench creates its own database (bench_invoice_save) and drops it at
// the end. It reads the server's general log for one save, so nothing else
// should use the server meanwhile.
#include "bench/bench_support.h"
#include "bench/bench_standin.h"
#include "admin/dbinit.h"
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/szlament.h"
#include "invoicing/ujszamla.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "tools/sim/sim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <vector>

using namespace kelvos;

namespace {

const char *const kDatabase = "bench_invoice_save";

// The clerk: every question answered yes, messages printed, pauses not waited.
class BenchUi final : public ui::Backend {
public:
    void message(const QString &text, const QString &title, ui::Icon) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    bool question(const QString &, const QString &) override { return true; }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return {}; }
    void waitOn(const QString &) override {}
    void waitOff() override {}
    void pause(const QString &, int) override {}
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    int exec(QDialog &) override { return 0; }
    void indicator(const QString &, bool) override {}
};

bool seed()
{
    const char *const statements[] = {
        "INSERT INTO cities (id, name, irsz) VALUES (1, 'Mohács', '7700')",
        "INSERT INTO streets (id, name, kozterulet_neve, kozterulet_tipusa) VALUES (1, 'Kossuth utca', 'Kossuth', "
        "'utca')",
        "INSERT INTO subs (id, name, city_id, street_id, hsz, hazszam, tipus, aktiv) VALUES (1, 'Minta Béla', 1, 1, "
        "'3', '3', 'MAGÁNSZEMÉLY', 'A')",
        "INSERT INTO provlocations (id, sub_id, city_id, street_id, hsz) VALUES (1, 1, 1, 1, '3')",
        "INSERT INTO products (Id, Csoport, Nev, Itj, Afa, Me, Ft) VALUES (901, 1, 'Alapcsomag', '61.10', 27, 'hó', "
        "5990), (902, 2, 'Internet 100M', '61.10', 27, 'hó', 4990), (903, 1, 'Hűségkedvezmény', '61.10', 27, 'hó', "
        "-500)",
        "INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) VALUES (1, 901, 1, 1, CURDATE() - "
        "INTERVAL 30 DAY, '2050-01-02'), (1, 902, 1, 1, CURDATE() - INTERVAL 30 DAY, '2050-01-02'), (1, 903, 1, 1, "
        "CURDATE() - INTERVAL 30 DAY, '2050-01-02')",
    };
    for (const char *s : statements)
        if (SQL(s).NETERR())
            return false;
    return true;
}

bool saveOne(std::vector<double> *ms)
{
    std::optional<UjSzamlaAdatok> invoice = ujSzamlaNyitas("1");
    if (!invoice)
        return false;
    invoice->navChecked = true;
    QElapsedTimer clock;
    clock.start();
    const SzamlaMentesEredmeny saved = SZLAMENT(*invoice, {}, false);
    if (ms)
        ms->push_back(double(clock.nsecsElapsed()) / 1e6);
    return saved.outcome == SzamlaMentesKimenet::Reported;
}

double globalStatus(Connection &admin, const char *name)
{
    Result r = admin.run(std::string("SHOW GLOBAL STATUS LIKE '") + name + "'");
    return QString::fromStdString(r.GETROW(1).FIELDGET(2).trimmed()).toDouble();
}

// One save with the general log on: what reached the server from the program's connection.
void traceOneSave(Connection &admin)
{
    admin.run("TRUNCATE mysql.general_log");
    admin.run("SET GLOBAL log_output='TABLE', GLOBAL general_log=1");
    const double connection = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
    admin.run("TRUNCATE mysql.general_log");
    const double pingsBefore = globalStatus(admin, "Com_admin_commands");
    const double questionsBefore = globalStatus(admin, "Questions");
    const bool ok = saveOne(nullptr);
    // Less this connection's own two status reads.
    const double questions = globalStatus(admin, "Questions") - questionsBefore - 1;
    const double pings = globalStatus(admin, "Com_admin_commands") - pingsBefore;
    admin.run("SET GLOBAL general_log=0");
    Result log = admin.run("SELECT command_type, argument FROM mysql.general_log WHERE thread_id="
                           + NUMTEXT(connection) + " ORDER BY event_time");
    std::map<std::string, int> whole, transaction;
    bool inside = false;
    for (long i = 1; i <= log.LASTREC(); ++i) {
        const Row row = log.GETROW(i);
        const std::string type = row.text("command_type"), text = row.FIELDGET("argument").str();
        // The ledger's triggers log their own statements under the same thread: no round trips.
        if (text.rfind("UPDATE subs_desk_state", 0) == 0)
            continue;
        if (text.rfind("START TRANSACTION", 0) == 0)
            inside = true;
        ++whole[type];
        if (inside) {
            ++transaction[type];
            std::printf("    %s\n", text.substr(0, 70).c_str());
        }
        if (text.rfind("COMMIT", 0) == 0)
            inside = false;
    }
    const auto print = [](const char *label, const std::map<std::string, int> &counts) {
        int total = 0;
        std::printf("  %s:", label);
        for (const auto &[type, n] : counts) {
            std::printf(" %s %d", type.c_str(), n);
            total += n;
        }
        std::printf(" (statements %d; a write outside a transaction goes after a ping)\n", total);
    };
    std::printf("One save (%s), commands of the program's connection by kind:\n", ok ? "reported" : "NOT reported");
    print("write transaction (START TRANSACTION .. COMMIT)", transaction);
    print("whole save", whole);
    std::printf("  statements of the whole save (server's Questions): %.0f; pings before writes: %.0f; round trips "
                "%.0f\n", questions, pings, questions + pings);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    bench::addLoginOptions(p, false);
    p.addOptions({{"saves", "saves per run", "n"}, {"runs", "runs", "n"}});
    p.process(app);
    const bench::Login login = bench::loginFrom(p, kDatabase, false);
    const int saves = bench::countOption(p, "saves", 20), runs = bench::countOption(p, "runs", 5);
    if (!bench::hasSocket(login))
        return 2;
    ui::setBackend(std::make_unique<BenchUi>());
    QTemporaryDir home;
    setHomeDir(home.path());

    const std::optional<sim::SimConfig> config = bench::tlsStandIn(home.path());
    if (!config)
        return 1;
    sim::Sim site(*config);
    if (!site.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }

    admin::DatabaseNames names;
    names.main = kDatabase;
    if (const std::string error = admin::initDb({login.socket, login.user, login.password}, names, true);
        !error.empty()) {
        std::fprintf(stderr, "initDb: %s\n", error.c_str());
        return 1;
    }
    bench::Login database = login;
    database.database = kDatabase;
    if (!bench::connectAsBench(database))
        return 1;
    SETSERVICESETTINGS();
    SQLTOMBTOLT("1");
    SETGLOBALARRAYS();
    G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
    auto admin = Connection::open(login.socket, login.user, login.password);
    if (!seed()) {
        std::fprintf(stderr, "the subscriber could not be written\n");
        return 1;
    }

    std::printf("Saving single invoices of 3 lines against the stand-in over HTTPS, %d saves per run, %d runs:\n",
                saves, runs);
    std::vector<double> all;
    const int exchangesBefore = site.nav().requestCount("tokenExchange") + site.nav().requestCount("manageInvoice")
                                + site.nav().requestCount("queryTransactionStatus");
    for (int r = 0; r < runs; ++r) {
        std::vector<double> ms;
        for (int i = 0; i < saves; ++i)
            if (!saveOne(&ms)) {
                std::fprintf(stderr, "a save was not reported\n");
                return 1;
            }
        all.insert(all.end(), ms.begin(), ms.end());
        std::printf("  run %d: median %.2f ms, p95 %.2f ms per save\n", r + 1, bench::percentile(ms, 0.5),
                    bench::percentile(ms, 0.95));
    }
    const int exchanges = site.nav().requestCount("tokenExchange") + site.nav().requestCount("manageInvoice")
                          + site.nav().requestCount("queryTransactionStatus") - exchangesBefore;
    std::printf("  all runs: median %.2f ms, p95 %.2f ms per save; %.2f HTTP exchanges per save (with the opening's "
                "token)\n",
                bench::percentile(all, 0.5), bench::percentile(all, 0.95), double(exchanges) / double(all.size()));
    traceOneSave(*admin);
    SQL_LOGOUT();
    admin->run(std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    return 0;
}
