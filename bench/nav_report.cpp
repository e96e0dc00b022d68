// Reporting invoices to the tax authority, against its stand-in over HTTPS:
// N invoices (default 1,000) are uploaded in one process through
// NAVRESTAPIV3("ManageInvoiceRequest", n, "CREATE"), each the way the desk
// does it (token exchange, invoice document from the ledger, upload, header
// updates, XML archive and logs). It prints the time per invoice (median and
// 95th percentile over every invoice of every run), the HTTP exchanges, new
// connections and SQL statements per invoice, and the floor: the same two
// exchanges per invoice from a minimal client (requests built beforehand,
// sent with plain libcurl on one kept-alive connection, no database), with
// the ratio of the two medians; and the same minimal client opening a new
// connection for every exchange.
//
//   bench_nav_report [--socket PATH] [--user U] [--password P] [--invoices N] [--runs R]
//
// The server: --socket or KELVOS_BENCH_SOCKET, e.g. one made with
//   tools/mariadb-private start /tmp/nav-bench 0
// The bench creates its own database (bench_nav_report) and drops it at the
// end. It counts statements from the server's global status, so nothing else
// should use the server meanwhile.
#include "bench/bench_support.h"
#include "bench/bench_standin.h"
#include "admin/dbinit.h"
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "taxauthority/invoicedata.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "tools/sim/sim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kelvos;

namespace {

const char *const kDatabase = "bench_nav_report";

using bench::percentile;

struct Options {
    bench::Login login;
    int invoices = 1000, runs = 3;
};

Options parse(const QCoreApplication &app)
{
    QCommandLineParser p;
    bench::addLoginOptions(p, false);
    p.addOptions({{"invoices", "invoices per run", "n"}, {"runs", "runs", "n"}});
    p.process(app);
    return {bench::loginFrom(p, kDatabase, false), bench::countOption(p, "invoices", 1000),
            bench::countOption(p, "runs", 3)};
}

double questions(Connection &conn)
{
    Result r = conn.run("SHOW GLOBAL STATUS LIKE 'Questions'");
    return r.LASTREC() > 0 ? QString::fromStdString(r.GETROW(1).FIELDGET(2).trimmed()).toDouble() : 0;
}

// An invoice of three lines, as the single-invoice window writes it.
bool insertInvoice(int number)
{
    const std::string n = std::to_string(number);
    if (SQL("INSERT INTO invoiceheaders SET sub_id=1, bizszam=" + n + ", tipus='SZAMLA', kelt=CURDATE(), "
            "telj=CURDATE(), fizhat=CURDATE() + INTERVAL 8 DAY, fizmod='CSEKK', nev='Minta Béla', adoszam='', "
            "HaveToUploadToNAV=1, finished=1")
            .NETERR())
        return false;
    const char *lines[][4] = {{"1", "5990", "27", "Alapcsomag"}, {"1", "4990", "27", "Internet 100M"},
                              {"1", "-500", "27", "Hűségkedvezmény"}};
    int line = 0;
    for (const auto &l : lines)
        if (SQL(std::string("INSERT INTO invoices SET sub_id=1, product_id=7, jel='S', biz=") + n
                + ", tipus='SZAMLA', datum=CURDATE(), sztelj=CURDATE(), szhido=CURDATE() + INTERVAL 8 DAY, "
                  "fizmod='CSEKK', db=" + l[0] + ", ft=" + l[1] + ", afa=" + l[2] + ", cikk='" + l[3]
                + "', me='db', itj='61.10', NavLineNatureIndicator='SERVICE', nev='Minta Béla', irsz='7700', "
                  "varos='Mohács', kozterulet_neve='Kossuth', kozterulet_tipusa='utca', hazszam='3', adoszam='', "
                  "NavLineNumber=" + std::to_string(++line))
                .NETERR())
            return false;
    return true;
}

struct Run {
    std::vector<double> ms;  // per invoice
    double statements = 0, exchanges = 0;
    long connections = 0;
    int accepted = 0;
};

Run reportRun(sim::Sim &site, Connection &counter, int first, int count)
{
    Run run;
    const int exchangesBefore = site.nav().requestCount("tokenExchange") + site.nav().requestCount("manageInvoice");
    const long connectionsBefore = navConnectionsMade();
    const double before = questions(counter);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        NAVRESTAPIV3("ManageInvoiceRequest", QString::number(first + i), "CREATE");
        run.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        run.accepted += navLastUploadOutcome() == NavUploadOutcome::Accepted;
    }
    run.statements = (questions(counter) - before - 1) / count;
    run.exchanges = double(site.nav().requestCount("tokenExchange") + site.nav().requestCount("manageInvoice")
                           - exchangesBefore) / count;
    run.connections = navConnectionsMade() - connectionsBefore;
    return run;
}

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// The same exchanges from a minimal client: every request built beforehand,
// one kept-alive libcurl handle, the token decrypted and put into the upload.
// `freshConnections`: each exchange on a new connection (TCP and TLS handshakes), as a client
// without keep-alive sends them; the comparison the reporting path was first measured against.
std::vector<double> floorRun(const std::string &baseUrl, const std::string &caFile, int first, int count,
                             bool freshConnections = false)
{
    const QString placeholder = QStringLiteral("TOKEN-PLACEHOLDER");
    std::vector<std::string> tokenRequests, uploads;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(first + i);
        tokenRequests.push_back((navRequestOpen("TokenExchangeRequest") + XMLSIMPLEHEADERV3()
                                 + navRequestClose("TokenExchangeRequest"))
                                    .toStdString());
        const QString document = XMLINVOICEWITHDISCOUNTV3(Value(n.toStdString()), "CREATE");
        uploads.push_back((navRequestOpen("ManageInvoiceRequest") + XMLFULLHEADERV3("CREATE", {document})
                           + navElement("exchangeToken", placeholder) + "<invoiceOperations>"
                           + navElement("compressedContent", "false") + "<invoiceOperation>" + navElement("index", "1")
                           + navElement("invoiceOperation", "CREATE")
                           + navElement("invoiceData",
                                        QString::fromStdString(navcrypto::base64Encode(document.toStdString())))
                           + "</invoiceOperation></invoiceOperations>" + navRequestClose("ManageInvoiceRequest"))
                              .toStdString());
    }
    CURL *c = curl_easy_init();
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/xml");
    headers = curl_slist_append(headers, "Expect:");
    std::string body;
    const auto post = [&](const std::string &operation, const std::string &request) {
        body.clear();
        curl_easy_setopt(c, CURLOPT_URL, (baseUrl + "/invoiceService/v3/" + operation).c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(request.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, freshConnections ? 1L : 0L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, freshConnections ? 1L : 0L);
        return curl_easy_perform(c) == CURLE_OK;
    };
    std::vector<double> ms;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!post("tokenExchange", tokenRequests[size_t(i)]))
            break;
        const QString answer = QString::fromStdString(body);
        const QString token = NAVDECRYPTV3(GETXMLVALUEV3(answer, "TokenExchangeResponse", "encodedExchangeToken"),
                                           G.CKEYEXCHANGE);
        std::string upload = uploads[size_t(i)];
        upload.replace(upload.find(placeholder.toStdString()), size_t(placeholder.size()), token.toStdString());
        if (!post("manageInvoice", upload) || body.find("transactionId") == std::string::npos)
            break;
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return ms;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Options o = parse(app);
    if (!bench::hasSocket(o.login))
        return 2;
    ui::setBackend(ui::makeConsoleBackend());
    QTemporaryDir home;
    setHomeDir(home.path());

    // The stand-in over HTTPS with a certificate of its own, trusted through the installation setting.
    const std::optional<sim::SimConfig> config = bench::tlsStandIn(home.path());
    if (!config)
        return 1;
    sim::Sim site(*config), floorSite(*config), freshSite(*config);
    if (!site.start() || !floorSite.start() || !freshSite.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }

    admin::DatabaseNames names;
    names.main = kDatabase;
    if (const std::string error = admin::initDb({o.login.socket, o.login.user, o.login.password}, names, true); !error.empty()) {
        std::fprintf(stderr, "initDb: %s\n", error.c_str());
        return 1;
    }
    G.CSERVER = o.login.socket;
    G.CUSER = o.login.user;
    G.CPASSWORD = o.login.password;
    G.CDATABASE = kDatabase;
    G.AUSER.login = "bench";
    if (!SQL_CONNECT()) {
        std::fprintf(stderr, "cannot connect to %s\n", o.login.socket.c_str());
        return 1;
    }
    SQL_DATABASE_CONNECT();
    G.LDEV = true;
    SETSERVICESETTINGS();
    G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
    auto counter = Connection::open(o.login.socket, o.login.user, o.login.password);

    const int total = o.invoices * (o.runs + 1);
    for (int i = 0; i < total; ++i)
        if (!insertInvoice(700001 + i)) {
            std::fprintf(stderr, "the invoices could not be written\n");
            return 1;
        }

    std::printf("Reporting %d invoices per run to the stand-in over HTTPS, %d runs:\n", o.invoices, o.runs);
    std::vector<double> all;
    for (int r = 0; r < o.runs; ++r) {
        const Run run = reportRun(site, *counter, 700001 + r * o.invoices, o.invoices);
        all.insert(all.end(), run.ms.begin(), run.ms.end());
        std::printf("  run %d: median %.2f ms, p95 %.2f ms per invoice; %.2f HTTP exchanges, %.2f SQL statements "
                    "per invoice; %ld new connections; %d of %d accepted\n",
                    r + 1, percentile(run.ms, 0.5), percentile(run.ms, 0.95), run.exchanges, run.statements,
                    run.connections, run.accepted, o.invoices);
    }
    std::vector<double> floor;
    for (int r = 0; r < o.runs; ++r) {
        const std::vector<double> ms =
            floorRun(floorSite.baseUrl(), config->tlsCert, 700001 + r * o.invoices, o.invoices);
        if (int(ms.size()) != o.invoices) {
            std::fprintf(stderr, "the minimal client's run %d stopped after %zu invoices\n", r + 1, ms.size());
            return 1;
        }
        floor.insert(floor.end(), ms.begin(), ms.end());
    }
    std::vector<double> fresh;
    for (int r = 0; r < o.runs; ++r) {
        const std::vector<double> ms =
            floorRun(freshSite.baseUrl(), config->tlsCert, 700001 + r * o.invoices, o.invoices, true);
        fresh.insert(fresh.end(), ms.begin(), ms.end());
    }
    const double median = percentile(all, 0.5), floorMedian = percentile(floor, 0.5);
    std::printf("  all runs: median %.2f ms, p95 %.2f ms per invoice\n", median, percentile(all, 0.95));
    std::printf("  floor (the same exchanges, plain libcurl, no database): median %.2f ms, p95 %.2f ms\n",
                floorMedian, percentile(floor, 0.95));
    std::printf("  ratio of the medians: %.2f\n", median / floorMedian);
    std::printf("  the same minimal client on a new connection per exchange: median %.2f ms, p95 %.2f ms "
                "(ratio %.2f)\n", percentile(fresh, 0.5), percentile(fresh, 0.95), median / percentile(fresh, 0.5));
    SQL_LOGOUT();
    counter->run(std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    return 0;
}
