// kelvos-sim: serves the stand-ins of the outside services until SIGINT or SIGTERM.
#include "bank_answer.h"
#include "bank_make.h"
#include "nav_demo.h"
#include "sim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Printed after bad arguments; the bank sections come from bankMakeUsage and bankAnswerUsage,
// appended at the end.
void usage()
{
    std::cout << "usage: kelvos-sim [options]\n"
                 "  --listen ADDRESS            address to listen on (127.0.0.1)\n"
                 "  --port N                    port (18080; 0 = any free port)\n"
                 "  --tls-cert FILE --tls-key FILE\n"
                 "                              serve HTTPS; missing files are created self-signed\n"
                 "  --ticketing-user EMAIL      login of the ticketing web site\n"
                 "  --ticketing-password TEXT\n"
                 "  --refuse-login              every ticketing login is answered as a wrong one\n"
                 "  --drop-connection           ticket posts are cut off after the headers\n"
                 "  --delay-ms N                every ticketing answer waits N ms\n"
                 "Online Invoice System (/invoiceService/v3/...):\n"
                 "  --nav-login NAME --nav-password TEXT --nav-sign-key TEXT --nav-exchange-key TEXT\n"
                 "  --nav-tax-number NNNNNNNN   the technical user (defaults: the test user)\n"
                 "  --nav-schema-dir DIR        folder of the published XSD schemas (default: $KELVOS_NAV_SCHEMA_DIR,\n"
                 "                              else nav/schema_dir of kelvos.ini, else ../shared/reference/navonline\n"
                 "                              beside the source checkout)\n"
                 "  --nav-demo FILE             the invoices and companies of a demo database, as written by\n"
                 "                              kelvos-admin nav-demo-export\n"
                 "  --nav-refuse-uploads N      the next N uploads get an error answer without a transaction id\n"
                 "  --nav-drop-uploads N        the next N uploads are stored, then the connection is cut\n"
                 "  --nav-fail-tokens N         the next N token exchanges are refused\n"
                 "  --nav-queries-until-done N  status queries answered RECEIVED/PROCESSING before the result\n"
                 "  --nav-timestamp-tolerance S allowed clock difference in seconds (300)\n"
                 "  --nav-delay-ms N            every Online Invoice answer waits N ms\n"
                 "  --nav-abort-invoice N       the upload of invoice N is ABORTED (business ERROR); repeatable\n"
                 "  --nav-warn-invoice N        the upload of invoice N gets a business WARN; repeatable\n"
                 "  --nav-taxpayers FILE        the taxpayer register: per line taxpayer id, name, postal code,\n"
                 "                              city, street, public place category, number (tab-separated)\n"
                 "PDF mail queue (/admin/...):\n"
                 "  --mailqueue-user EMAIL      the service account (its password: $KELVOS_MAILQUEUE_PASSWORD)\n"
                 "  --mailqueue-namespace URI   namespace of the registration documents\n"
                 "  --mailqueue-spool DIR       folder of the PDF files (<yyyy>/<mm>/SZAMLA_<n>.pdf)\n"
                 "  --mailqueue-outbox DIR      where /admin/send writes the mails (./outbox)\n"
                 "  --mailqueue-refuse-login    every login is answered as a wrong one\n"
                 "  --mailqueue-no-cookie       a right login is answered without a session cookie\n"
                 "  --mailqueue-drop-connection registrations are cut off after the headers\n"
                 "  --mailqueue-zero-id         registrations are answered with id 0\n"
                 "  --mailqueue-delay-ms N      every mail queue answer waits N ms\n"
                 "Bank files (no server):\n"
              << kelvos::sim::bankMakeUsage() << kelvos::sim::bankAnswerUsage();
}

// These Online Invoice settings are not kept in SimConfig; main applies them through sim.nav()
// once Sim is built. delayMs here is the Online Invoice delay, separate from the ticketing one.
struct NavFailures {
    int refuseUploads = 0;
    int dropUploads = 0;
    int failTokens = 0;
    int delayMs = 0;
    std::vector<std::string> abortInvoices, warnInvoices;
    std::string taxpayersFile;
};

// The mail queue's options; false for an option of nobody's.
template <typename Next>
bool parseMailQueueOption(const std::string &arg, Next next, kelvos::sim::MailQueueConfig &queue)
{
    // This is tried only after every other option failed to match. next() is called only for
    // options that take a value, so a flag never consumes the argument after it. std::stoi throws
    // on a non-number, and main catches that.
    if (arg == "--mailqueue-user")
        queue.user = next();
    else if (arg == "--mailqueue-namespace")
        queue.nameSpace = next();
    else if (arg == "--mailqueue-spool")
        queue.spoolDir = next();
    else if (arg == "--mailqueue-outbox")
        queue.outboxDir = next();
    else if (arg == "--mailqueue-refuse-login")
        queue.refuseLogin = true;
    else if (arg == "--mailqueue-no-cookie")
        queue.withholdCookie = true;
    else if (arg == "--mailqueue-drop-connection")
        queue.dropConnection = true;
    else if (arg == "--mailqueue-zero-id")
        queue.zeroId = true;
    else if (arg == "--mailqueue-delay-ms")
        queue.delayMs = std::stoi(next());
    else
        return false;
    return true;
}

bool parse(int argc, char **argv, kelvos::sim::SimConfig &config, NavFailures &failures, std::string &navDemo)
{
    // The default port is set before the loop. A later option overrides an earlier one, so "--port
    // 1 --port 2" listens on 2.
    config.port = 18080;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop continues after it. If a value-taking option comes
        // last, this throws std::invalid_argument, and main prints it before the usage.
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        // The --nav-login through --nav-tax-number options all change the first entry of
        // config.nav.users. A name nobody knows makes parse return false.
        if (arg == "--listen")
            config.host = next();
        else if (arg == "--port")
            config.port = std::stoi(next());
        else if (arg == "--tls-cert")
            config.tlsCert = next();
        else if (arg == "--tls-key")
            config.tlsKey = next();
        else if (arg == "--ticketing-user")
            config.ticketing.user = next();
        else if (arg == "--ticketing-password")
            config.ticketing.password = next();
        else if (arg == "--refuse-login")
            config.ticketing.refuseLogin = true;
        else if (arg == "--drop-connection")
            config.ticketing.dropConnection = true;
        else if (arg == "--delay-ms")
            config.ticketing.delayMs = std::stoi(next());
        else if (arg == "--nav-login")
            config.nav.users.front().login = next();
        else if (arg == "--nav-password")
            config.nav.users.front().password = next();
        else if (arg == "--nav-sign-key")
            config.nav.users.front().signKey = next();
        else if (arg == "--nav-exchange-key")
            config.nav.users.front().exchangeKey = next();
        else if (arg == "--nav-tax-number")
            config.nav.users.front().taxNumber = next();
        else if (arg == "--nav-schema-dir")
            config.nav.schemaDir = next();
        else if (arg == "--nav-demo")
            navDemo = next();
        else if (arg == "--nav-refuse-uploads")
            failures.refuseUploads = std::stoi(next());
        else if (arg == "--nav-drop-uploads")
            failures.dropUploads = std::stoi(next());
        else if (arg == "--nav-fail-tokens")
            failures.failTokens = std::stoi(next());
        else if (arg == "--nav-queries-until-done")
            config.nav.queriesUntilDone = std::stoi(next());
        else if (arg == "--nav-timestamp-tolerance")
            config.nav.timestampToleranceSeconds = std::stoi(next());
        else if (arg == "--nav-delay-ms")
            failures.delayMs = std::stoi(next());
        else if (arg == "--nav-abort-invoice")
            failures.abortInvoices.push_back(next());
        else if (arg == "--nav-warn-invoice")
            failures.warnInvoices.push_back(next());
        else if (arg == "--nav-taxpayers")
            failures.taxpayersFile = next();
        else if (!parseMailQueueOption(arg, next, config.mailQueue))
            return false;
    }
    // The TLS options are valid only as a pair. "--tls-cert a.pem" alone returns false, and main
    // shows the usage.
    return config.tlsCert.empty() == config.tlsKey.empty();
}

bool prepareCertificate(const kelvos::sim::SimConfig &config)
{
    // Without a certificate path the server runs plain HTTP. When both files exist they are
    // reused. Otherwise both are written anew, replacing whichever one existed, with config.host
    // as the certificate's name.
    if (config.tlsCert.empty() || (std::filesystem::exists(config.tlsCert) && std::filesystem::exists(config.tlsKey)))
        return true;
    return kelvos::sim::writeSelfSignedCertificate(config.tlsCert, config.tlsKey, config.host);
}

}  // namespace

int main(int argc, char **argv)
{
    // The bank's file peer: writes files and exits, serves nothing.
    if (argc >= 3 && std::string(argv[1]) == "bank" && std::string(argv[2]) == "make")
        return kelvos::sim::bankMake(std::vector<std::string>(argv + 3, argv + argc), std::cerr);
    // Both bank subcommands are matched before parse, which would reject "bank". Their own
    // arguments are passed on, and their exit code becomes the process's.
    if (argc >= 3 && std::string(argv[1]) == "bank" && std::string(argv[2]) == "answer")
        return kelvos::sim::bankAnswer(std::vector<std::string>(argv + 3, argv + argc), std::cerr);
    kelvos::sim::SimConfig config;
    NavFailures failures;
    std::string navDemo;
    // A false result and a thrown exception both end with the usage and exit code 2.
    try {
        if (!parse(argc, argv, config, failures, navDemo)) {
            usage();
            return 2;
        }
    } catch (const std::exception &e) {
        std::cerr << "kelvos-sim: " << e.what() << "\n";
        usage();
        return 2;
    }
    // Every failure after parsing exits with 1.
    if (!prepareCertificate(config)) {
        std::cerr << "kelvos-sim: cannot write the certificate " << config.tlsCert << "\n";
        return 1;
    }

    // The serving threads must not take the stop signals; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals are blocked before Sim is created, so each thread started later inherits the
    // mask and the signals wait for sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kelvos::sim::NavDemoData demo;
    std::string demoError;
    // The demo file is read only when --nav-demo was given. Otherwise `demo` stays empty but is
    // still passed to preload below.
    if (!navDemo.empty() && !kelvos::sim::readNavDemo(navDemo, demo, demoError)) {
        std::cerr << "kelvos-sim: " << demoError << "\n";
        return 1;
    }

    // The queue's password comes through the environment, never the command line.
    if (const char *password = std::getenv("KELVOS_MAILQUEUE_PASSWORD"); password && *password)
        config.mailQueue.password = password;

    // Sim is built only here, after the configuration is final, including the password from the
    // environment.
    kelvos::sim::Sim sim(config);
    if (!failures.taxpayersFile.empty()) {
        // Taxpayers from the file are appended to the defaults, not put in their place. A read
        // error exits with 1 before anything listens.
        std::vector<kelvos::sim::NavTaxpayer> register_ = kelvos::sim::defaultNavTaxpayers();
        try {
            for (kelvos::sim::NavTaxpayer &t : kelvos::sim::readNavTaxpayers(failures.taxpayersFile))
                register_.push_back(std::move(t));
        } catch (const std::exception &e) {
            std::cerr << "kelvos-sim: " << e.what() << "\n";
            return 1;
        }
        sim.nav().setTaxpayers(std::move(register_));
    }
    // All switches are applied before start, so the first request already sees them.
    sim.nav().preload(demo);
    sim.nav().refuseUploads(failures.refuseUploads);
    sim.nav().dropUploads(failures.dropUploads);
    sim.nav().failTokenExchanges(failures.failTokens);
    sim.nav().setDelayMs(failures.delayMs);
    // Both invoice options can be repeated, and each number given is applied.
    for (const std::string &number : failures.abortInvoices)
        sim.nav().abortInvoice(number);
    for (const std::string &number : failures.warnInvoices)
        sim.nav().warnInvoice(number);
    if (!sim.start()) {
        std::cerr << "kelvos-sim: cannot listen on " << config.host << ":" << config.port << "\n";
        return 1;
    }
    // std::flush pushes the banner into a pipe or file before the main thread blocks in sigwait.
    std::cout << "kelvos-sim listening on " << sim.baseUrl() << "\n"
              << "  ticketing web site: " << sim.baseUrl() << "/ticketing/admin/login (user "
              << config.ticketing.user << ")\n"
              << "  Online Invoice System: " << sim.baseUrl() << "/invoiceService/v3/ (technical user "
              << config.nav.users.front().login << ", tax number " << config.nav.users.front().taxNumber << ")\n"
              << "  Online Invoice demo data: " << demo.invoices.size() << " invoices, " << demo.taxpayers.size()
              << " taxpayers\n"
              << "  PDF mail queue: " << sim.baseUrl() << "/admin/login (user " << config.mailQueue.user << ")\n"
              << std::flush;

    int received = 0;
    // Returns once SIGINT or SIGTERM is pending. `received` holds which signal arrived and is not
    // used.
    sigwait(&stopSignals, &received);
    // The server is stopped before main returns 0.
    sim.stop();
    return 0;
}
