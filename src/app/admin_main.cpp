// kelvos-admin: database creation, demo data and the headless jobs.
#include "admin/balances.h"
#include "admin/dbinit.h"
#include "admin/demo.h"
#include "admin/demo_navexport.h"
#include "admin/users.h"
#include "banking/bankfile_parancs.h"
#include "banking/match_deposits.h"
#include "banking/ugiro_parancs.h"
#include "banking/csopbefiz_parancs.h"
#include "invoicing/csopszla.h"
#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/folyoszla.h"
#include "desk/tree.h"
#include "invoicing/befiz_parancsok.h"
#include "invoicing/invoice_parancs.h"
#include "invoicing/jovair_parancs.h"
#include "invoicing/nyomtat_parancsok.h"
#include "invoicing/csopszla_nyomtat.h"
#include "invoicing/pdfszamla.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "shell/szerverek.h"
#include "taxauthority/navapi.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QCoreApplication>
#include <QSettings>

#include <cstdio>
#include <iostream>
#include <optional>

#include <termios.h>
#include <unistd.h>

using namespace kelvos;

namespace {

// The settings each connecting command needs: the server login and the database names, both filled
// by connectOptions.
struct Connect {
    admin::ServerLogin login;
    admin::DatabaseNames names;
};

// The database password from the environment, so that scripts need not name it on the command line.
std::optional<std::string> environmentPassword()
{
    // A variable that is set but empty still counts, so an empty KELVOS_DB_PASSWORD gives an empty
    // password and kelvos.ini is not consulted.
    if (!qEnvironmentVariableIsSet("KELVOS_DB_PASSWORD"))
        return std::nullopt;
    return qEnvironmentVariable("KELVOS_DB_PASSWORD").toStdString();
}

// Connection options, falling back to the [database] section of kelvos.ini;
// the password to KELVOS_DB_PASSWORD, then kelvos.ini.
// For add-user --password is the new user's password; the connection's is --db-password.
Connect connectOptions(const QCommandLineParser &p, const char *passwordOption = "password")
{
    Connect c;
    // An explicit option wins; otherwise the key under "database/" in the installation settings is
    // used, and the fallback applies when that key is missing too. For example, with neither
    // --port nor database/port the port is "3306".
    auto pick = [&](const char *option, const char *key, const std::string &fallback) {
        if (p.isSet(option))
            return p.value(option).toStdString();
        const QString v = installSetting(QString("database/") + key, QString::fromStdString(fallback));
        return v.toStdString();
    };
    const std::string socket = pick("socket", "socket", "");
    const std::string host = pick("host", "host", "127.0.0.1");
    const std::string port = pick("port", "port", "3306");
    // The connection layer tells a socket from a host by its leading "/".
    c.login.server = socket.empty() ? host + ":" + port : QFileInfo(QString::fromStdString(socket)).absoluteFilePath().toStdString();
    c.login.user = pick("user", "user", "root");
    const std::optional<std::string> fromEnvironment = environmentPassword();
    // The order is the command-line option, then the environment, then kelvos.ini, then empty. For
    // add-user the option is "db-password", so the new user's --password never becomes the
    // connection's.
    c.login.password = !p.isSet(passwordOption) && fromEnvironment ? *fromEnvironment : pick(passwordOption, "password", "");
    c.names.main = pick("database", "name", "kelvos_demo");
    // These two fall back to the names DatabaseNames starts with, so only a given option or ini
    // key changes them.
    c.names.ticketing = pick("ticketing-database", "ticketing", c.names.ticketing);
    c.names.external = pick("external-database", "external", c.names.external);
    return c;
}

// Prints the command summary on standard error and returns 2, the bad-arguments code, so callers
// can return its result directly.
int usage()
{
    std::fprintf(stderr,
                 "kelvos-admin COMMAND [options]\n"
                 "  init-db [--force]                 create the databases, schema, routines and settings\n"
                 "  demo --subscribers N [--seed S]   fill the database with demo data\n"
                 "  add-user --login L --password P [--full-name N] [--machine M] [--rights R] [--admin]\n"
                 "           [--password-changed]     add a user (first login demands a new password\n"
                 "                                    unless --password-changed; connection password: --db-password)\n"
                 "  server-entry --name N --server HOST:PORT --database D --user U --password P\n"
                 "                                    write the entry into KELVOS_HOME/Rendszer/Server.Dbf\n"
                 "  server-entry --name N --exists    exit 0 when the server list holds the entry\n"
                 "  check-balances [--repair]         compare every maintained balance with the ledger\n"
                 "                                    (exit 1 when one differs; --repair corrects them)\n"
                 "  refresh-desk                      recompute the desk's fee-item dates (run it daily)\n"
                 "  set-master-password [--password-stdin]\n"
                 "                                    read the server list editor's new master password from\n"
                 "                                    standard input and write it to KELVOS_HOME/kelvos.ini\n"
                 "  nav COMMAND [ID] [THIRD] [FOURTH] one Online Invoice operation with the database's settings\n"
                 "                                    (e.g. nav QueryTaxpayerRequest 12345676, nav ManageInvoiceRequest\n"
                 "                                    500001 CREATE, nav ManageAnnulmentRequest 500001,500002;\n"
                 "                                    FORCE as FOURTH sends a reported or pending invoice again);\n"
                 "                                    exit 1 when an invoice ended ABORTED, failed, was refused or the\n"
                 "                                    run logged an error it did not recover from, 2 no such invoice,\n"
                 "                                    3 pending (the answer was lost; the status check settles it)\n"
                 "  nav-demo-export FILE              the reported invoices and the companies, for kelvos-sim --nav-demo\n"
                 "  pay SUBSCRIBER AMOUNT [--date yyyy.mm.dd] [--type TYPE] [--remark T] [--receipt FILE]\n"
                 "                                    record a cash-desk payment (default PTAR, today); prints its\n"
                 "                                    number, amount, rounding and the balance after\n"
                 "  receipt NUMBER [--out FILE]       the receipt of a payment as PDF\n"
                 "  balance SUBSCRIBER [--upto yyyy.mm.dd]\n"
                 "                                    opening, invoiced, paid, balance and F_Egyenleg\n"
                 "  statement SUBSCRIBER [--archive] [--out FILE]\n"
                 "                                    the balance letter (running account) as PDF\n"
                 "  print-invoice NUMBER [--slip none|takszov|sarga] [--preview] [--pdf-layout] [--no-increment]\n"
                 "                [--out FILE]        the invoice with its slip on the PDF pseudo-printer (counted\n"
                 "                                    unless --preview or --no-increment); prints path, pages and\n"
                 "                                    the print counters of its lines and of its header\n"
                 "  print-slip SUBSCRIBER AMOUNT [--kind takszov|sarga] [--remark T] [--due yyyy.mm.dd]\n"
                 "             [--invoice N] [--pdf-layout] [--out FILE]\n"
                 "                                    a lone slip under the letterhead as PDF; prints its path\n"
                 "  desk-tree SUBSCRIBER [--expired]  the desk's services tree (two blanks per level), then its warnings\n"
                 "  account SUBSCRIBER [--archive] [--order date|created]\n"
                 "                                    the desk's payments and invoices (tab-separated, a coloured\n"
                 "                                    cell followed by {R,G,B}), then the balance line\n"
                 "  credit NUMBER [--as LOGIN]        the crediting invoice of that invoice, reported as its\n"
                 "                                    cancellation; prints its number and header\n"
                 "  void-payment NUMBER [--recovery-confirmed] [--as LOGIN]\n"
                 "                                    voids a live payment or restores a voided one; prints the\n"
                 "                                    new mark (credit, void-payment: exit 3 written but its report\n"
                 "                                    failed, 4 the write failed and was rolled back)\n"
                 "  pdf-resend NUMBER [--as LOGIN]    registers the invoice's PDF with the mail queue again (the\n"
                 "                                    desk's \"PDF újraküld\"; exit 1 no file, no address or the\n"
                 "                                    queue failed)\n"
                 "  invoice SUBSCRIBER [--lines] [--nav-checked] [--payment TEXT] [--issue D] [--fulfilment D]\n"
                 "          [--due D] [--remark T] [--add PRODUCT@LOCATION]... [--drop N]... [--set N=QTY:PRICE]...\n"
                 "          [--confirm-fulfilment] [--as LOGIN]\n"
                 "                                    a single invoice as the desk's window makes it (D: yyyy.mm.dd);\n"
                 "                                    --lines prints its lines and writes nothing; exit 3 saved but\n"
                 "                                    its report failed, 4 the write failed and was rolled back\n"
                 "  ugiro-file --due yyyy.mm.dd [--folder DIR] [--subs 12,34] [--replace]\n"
                 "                                    the month's direct-debit collection file (exit 1 refused)\n"
                 "  ugiro-mandates [FILE...]          applies the waiting (or given) mandate files (exit 1 when a\n"
                 "                                    record was in error or a file refused)\n"
                 "  bank-file FILE [--type NAME] [--fields] [--identify [--date yyyy.mm.dd]]\n"
                 "                                    what the deposit import makes of a bank, post or card\n"
                 "                                    file, line by line (writes nothing; exit 3 malformed,\n"
                 "                                    4 not recognised, 1 unreadable)\n"
                 "  import-deposits [FILE...] [--type NAME]\n"
                 "                                    imports the waiting (or given) bank, post and card files\n"
                 "                                    (one line per file; exit 1 when a file was left in its folder)\n"
                 "  match-deposits [--sub ID --from yyyy.mm.dd --to yyyy.mm.dd] [--date yyyy.mm.dd]\n"
                 "          [--assign DEP=SUB]... [--set DEP=STATUS]... [--save] [--as LOGIN]\n"
                 "                                    the deposits to process, matched, with the given choices;\n"
                 "                                    --save books them (exit 1 when a payable row was left)\n"
                 "options: --host H --port P --socket S --user U --password W --database D\n"
                 "         --ticketing-database D --external-database D (default: kelvos.ini [database])\n"
                 "         the database password may instead be given in KELVOS_DB_PASSWORD\n"
                 "         (also the server-entry's password); database names: letters, digits, \"_\"\n"
                 "exit codes: 0 done, 1 refused or failed, 2 bad arguments\n");
    return 2;
}

// Prints the reason on standard error and returns 1, the refused-or-failed exit code.
int fail(const std::string &error)
{
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

int addUser(const QCommandLineParser &p)
{
    // The password hash depends on the installation's key in KELVOS_HOME/kelvos.ini.
    loadInstallationSettings();
    const Connect c = connectOptions(p, "db-password");
    admin::NewUser user;
    user.login = p.value("login").toStdString();
    user.password = p.value("password").toStdString();
    user.fullName = p.value("full-name").toStdString();
    user.machine = p.value("machine").toStdString();
    // Without --rights the default rights string of NewUser is kept.
    if (p.isSet("rights"))
        user.rights = p.value("rights").toStdString();
    user.admin = p.isSet("admin");
    user.passwordChanged = p.isSet("password-changed");
    // An empty result means success; any text is the reason, printed by fail with exit code 1.
    const std::string error = admin::addUser(c.login, c.names.main, user);
    if (!error.empty())
        return fail(error);
    std::printf("Felhasználó felvéve: %s\n", user.login.c_str());
    return 0;
}

// --name is required in both modes. With --exists nothing is written, and the exit code alone
// answers: 0 when found, 1 when not.
int serverEntry(const QCommandLineParser &p)
{
    const std::string name = p.value("name").toStdString();
    if (name.empty())
        return usage();
    if (p.isSet("exists"))
        return admin::hasServerEntry(name) ? 0 : 1;
    // The entry's password falls back to KELVOS_DB_PASSWORD, then to empty; unlike connectOptions,
    // kelvos.ini is not read here.
    const std::string password = p.isSet("password") ? p.value("password").toStdString()
                                                     : environmentPassword().value_or(std::string());
    // The other fields are passed as given and are empty when not set; an existing entry of the
    // same trimmed name is rewritten.
    const std::string error = admin::writeServerEntry({name, p.value("server").toStdString(),
                                                       p.value("database").toStdString(),
                                                       p.value("user").toStdString(), password});
    if (!error.empty())
        return fail(error);
    std::printf("Szerver bejegyzés kész: %s\n", name.c_str());
    return 0;
}

// One line of standard input; typed at a terminal it is not echoed.
std::optional<std::string> readSecretLine(const char *prompt)
{
    // Echo is turned off only at a terminal, and only there is the prompt printed; piped input is
    // read as it comes.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        // The terminal settings are saved before echo is turned off, so they are restored after
        // the read even when getline fails at end of input.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    // A trailing carriage return from a CRLF line is dropped, so "abc\r" gives "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // End of input before any line gives nullopt; an empty line gives an empty string, which the
    // caller refuses as well.
    return read ? std::optional(line) : std::nullopt;
}

// set-master-password: the server list editor's master password, from standard input into kelvos.ini.
int setMasterPassword()
{
    // Missing or empty input exits with 2 and leaves kelvos.ini untouched.
    const std::optional<std::string> password = readSecretLine("Új mesterjelszó: ");
    if (!password || password->empty()) {
        std::fprintf(stderr, "Nincs megadva jelszó a szabványos bemeneten; a mesterjelszó nem változott.\n");
        return 2;
    }
    setServerListMasterPassword(QString::fromStdString(*password));
    // The value is read back after writing; when it differs, the ini path is reported and the exit
    // code is 1.
    if (serverListMasterPassword().toStdString() != *password)
        return fail("Nem sikerült kiírni a mesterjelszót ide: " + iniPath().toStdString());
    std::printf("A szerver lista mesterjelszava beállítva: %s\n", qPrintable(iniPath()));
    return 0;
}


// Prints the report state of the invoices. The result: 0 when every one is
// accepted and not ABORTED (its upload, or its annulment), 1 when one ended
// ABORTED or its state could not be read, 2 when there is no such invoice,
// 3 when one is not settled yet.
int printInvoiceState(const QString &invoiceNumbers, bool annulment)
{
    // 1 overrides any other code, while 2 and 3 are set only while the code is still 0, so the
    // first of them sticks. For example, with "A,B", where A is unsettled and B is missing, the
    // result is 3.
    int code = 0;
    // Numbers are split on commas, empty pieces are skipped and each is trimmed for the query, so
    // " 500001,,500002" looks up two invoices.
    for (const QString &n : invoiceNumbers.split(',', Qt::SkipEmptyParts)) {
        Result r = SQL("SELECT UploadedToNAV, NavRID, NavTransactionId, NavInvoiceStatus, NavValidationResultCode, "
                       "NavError, NavTransactionIdAnnul, NavAnnulIndex, NavInvoiceStatusAnnul, "
                       "NavValidationResultCodeAnnul, NavErrorAnnul FROM invoiceheaders WHERE bizszam="
                       + sqlQuote(n.trimmed().toStdString()));
        if (r.NETERR()) {
            std::fprintf(stderr, "%s: a számla állapota nem olvasható: %s\n", qPrintable(n), r.errorText().c_str());
            code = 1;
            continue;
        }
        if (r.LASTREC() == 0) {
            std::printf("%s: nincs ilyen számla\n", qPrintable(n));
            code = code ? code : 2;
            continue;
        }
        const Row row = r.GETROW(1);
        std::printf("Számla %s\n", qPrintable(n));
        // Every selected column is printed with its value; field indices start at 1.
        for (int i = 1; i <= r.FCOUNT(); ++i)
            std::printf("  %-30s %s\n", r.FIELDNAME(i).c_str(), ANY2STR(row.FIELDGET(i)).c_str());
        const std::string status = row.text(annulment ? "NavInvoiceStatusAnnul" : "NavInvoiceStatus");
        // An upload counts as settled when UploadedToNAV is 2, an annulment when it has a
        // transaction id. An ABORTED status gives 1 even when settled.
        const bool settled = annulment ? !row.text("NavTransactionIdAnnul").empty() : row.num("UploadedToNAV") == 2;
        if (status == "ABORTED")
            code = 1;
        else if (!settled && code == 0)
            code = 3;
    }
    return code;
}

// The exit code of a nav command on invoices: what the invoices ended with. An
// upload that recovered from a lost answer and ended accepted is a success
// (its logged errors are a warning).
int navInvoiceExitCode(const QString &command, const QString &id, const QString &mode)
{
    // The annulment columns are read for ManageAnnulmentRequest and for any operation whose third
    // argument starts with "ANNUL".
    const bool annulment = command == "ManageAnnulmentRequest" || mode.startsWith("ANNUL");
    const int state = printInvoiceState(id, annulment);
    // The outcome of this run's last upload is checked first, and only for ManageInvoiceRequest:
    // Refused or Failed give 1 even when the stored state reads fine.
    const NavUploadOutcome upload = navLastUploadOutcome();
    if (command == "ManageInvoiceRequest" && (upload == NavUploadOutcome::Refused || upload == NavUploadOutcome::Failed))
        return 1;
    // A read error or a missing invoice always decides the code. An unsettled state decides it
    // too, except for QueryInvoiceDataRequest, where a pending invoice is not an error.
    if (state == 1 || state == 2 || (state == 3 && command != "QueryInvoiceDataRequest"))
        return state;
    // A logged error is fatal only when nothing settled: an annulment request or an accepted
    // upload turns it into a warning.
    const bool settled = command == "ManageAnnulmentRequest" || upload == NavUploadOutcome::Accepted;
    if (G.LGLOBALNAVERROR && !settled) {
        std::fprintf(stderr, "A futás hibát naplózott, lásd XML/.../LOG.\n");
        return 1;
    }
    if (G.LGLOBALNAVERROR || G.LGLOBALNAVWARNING)
        std::fprintf(stderr, "Figyelmeztetés: a futás hibát vagy figyelmeztetést naplózott, lásd XML/.../LOG.\n");
    return 0;
}

// The program's main connection to the database, as the user "kelvos-admin"; false when the
// server refused it (a missing database leaves G.OSERVER empty).
bool connectMain(const Connect &c)
{
    loadInstallationSettings();
    G.CSERVER = c.login.server;
    G.CUSER = c.login.user;
    G.CPASSWORD = c.login.password;
    G.CDATABASE = c.names.main;
    G.AUSER.login = "kelvos-admin";
    // A refused server connection returns false. The result of SQL_DATABASE_CONNECT is not checked
    // here, which is why openForCommand also tests G.OSERVER.
    if (!SQL_CONNECT())
        return false;
    SQL_DATABASE_CONNECT();
    return true;
}

// The main connection and the tax authority settings, as the desk loads them.
bool connectForNav(const Connect &c)
{
    if (!connectMain(c))
        return false;
    // Test settings ("NavTeszt_...") for every database but the production one, as at the desk.
    G.LDEV = G.CDATABASE != G.CPRODDATABASE;
    // Runs after LDEV is set, so the service settings are loaded for the test or production case
    // chosen above.
    SETSERVICESETTINGS();
    return true;
}

// Opens the main connection (with the tax authority settings when `forNav`)
// and takes the acting user from --as ("kelvos-admin" when not given); false,
// with the reason on standard error, when the database is not there.
bool openForCommand(const Connect &c, const QCommandLineParser &p, bool forNav)
{
    // A refused connection and a missing database (empty G.OSERVER) give the same message; every
    // caller turns false into exit code 2.
    if (!(forNav ? connectForNav(c) : connectMain(c)) || !G.OSERVER) {
        std::fprintf(stderr, "Nem sikerült kapcsolódni az adatbázishoz: %s\n", c.names.main.c_str());
        return false;
    }
    // --as is trimmed, and even a value that is empty after trimming replaces "kelvos-admin".
    if (p.isSet("as"))
        G.AUSER.login = p.value("as").trimmed().toStdString();
    return true;
}

int navCommand(const QStringList &args, const Connect &c)
{
    // At least the word "nav" and the operation are needed; ID, THIRD and FOURTH default to empty
    // strings through value().
    if (args.size() < 2)
        return usage();
    if (!connectForNav(c))
        return fail("Nem sikerült kapcsolódni az adatbázis szerverhez.");
    // This replaces the console backend that main installed before any operation runs.
    ui::setBackend(ui::makeConsoleBackend({}, true));

    const QString command = args[1], id = args.value(2), third = args.value(3), fourth = args.value(4);
    // Only annulments take a list: "500001,500002" becomes two ids, while other operations get the
    // text whole.
    const QVariant idValue = command == "ManageAnnulmentRequest" ? QVariant(id.split(',', Qt::SkipEmptyParts))
                                                                 : QVariant(id);
    const QStringList taxpayer = NAVRESTAPIV3(command, idValue, third, fourth);
    if (command == "QueryTaxpayerRequest") {
        static const char *labels[] = {"funcCode", "errorCode", "message", "taxpayerName", "postalCode", "city",
                                       "streetName", "publicPlaceCategory", "number", "taxpayerAddressType",
                                       "taxpayerId", "vatCode", "infoDate", "taxpayerValidity"};
        // Prints at most TaxpayerUnused fields and never more than the answer holds, so a short
        // answer prints only its first labels.
        for (int i = 0; i < TaxpayerUnused && i < taxpayer.size(); ++i)
            std::printf("%-22s %s\n", labels[i], qPrintable(taxpayer[i]));
    } else if (command == "TokenExchange" || command == "TestTokenExchange") {
        std::printf("funcCode %s; errorCode %s; message %s; érvényes: %s - %s\n", qPrintable(G.CFUNCCODE),
                    qPrintable(G.CERRORCODE), qPrintable(G.CMESSAGE), qPrintable(G.CNAVTOKENVALIDFROM),
                    qPrintable(G.CNAVTOKENVALIDTO));
    } else if (command == "ManageInvoiceRequest" || command == "QueryInvoiceDataRequest"
               || command == "CheckFromNavInvoiceStatus" || command == "ManageAnnulmentRequest") {
        // Invoice operations return their own code and skip the generic error check below.
        return navInvoiceExitCode(command, id, third);
    }
    if (G.LGLOBALNAVERROR)
        std::fprintf(stderr, "A futás hibát naplózott, lásd XML/.../LOG.\n");
    // For the other operations, the exit code is 1 exactly when the run logged an error.
    return G.LGLOBALNAVERROR ? 1 : 0;
}

// The reported invoices and the companies of the database, for the tax authority stand-in.
int navDemoExport(const QStringList &args, const Connect &c)
{
    // args[1] is the output file; connectForNav sets the global connection and the tax authority
    // settings before the export reads them.
    if (args.size() < 2)
        return usage();
    if (!connectForNav(c))
        return fail("Nem sikerült kapcsolódni az adatbázis szerverhez.");
    admin::NavDemoCounts counts;
    const std::string error = admin::exportNavDemo(args[1].toStdString(), counts);
    if (!error.empty())
        return fail(error);
    std::printf("NAV demó adatok: %ld számla, %ld adózó: %s\n", counts.invoices, counts.taxpayers,
                qPrintable(args[1]));
    return 0;
}

// check-balances [--repair]: every subscriber's maintained balance against the ledger.
int checkBalancesCommand(const Connect &c, bool repair)
{
    std::string error;
    // Uses a connection of its own from openDatabase, not the global one; a non-empty error means
    // it could not be opened.
    auto conn = admin::openDatabase(c.login, c.names.main, error);
    if (!error.empty())
        return fail(error);
    const admin::BalanceCheck check = admin::checkBalances(*conn, repair);
    if (!check.error.empty())
        return fail("Az egyenlegek ellenőrzése nem sikerült: " + check.error);
    for (const admin::BalanceDifference &d : check.differences)
        std::printf("Előfizető %lld: tárolt egyenleg %s, a folyószámla szerint %s\n", d.subId,
                    d.stored.empty() ? "nincs" : d.stored.c_str(), d.computed.c_str());
    std::printf("%lld előfizető egyenlege ellenőrizve, %zu eltérés%s.\n", check.subscribers,
                check.differences.size(), repair && !check.differences.empty() ? ", javítva" : "");
    // With --repair the differences are corrected and the exit code is 0; without it, any
    // difference gives 1.
    return check.differences.empty() || repair ? 0 : 1;
}

int refreshDeskCommand(const Connect &c)
{
    std::string error;
    auto conn = admin::openDatabase(c.login, c.names.main, error);
    // refreshDesk runs only when the connection opened, and either failure ends in the same
    // message.
    if (error.empty())
        error = admin::refreshDesk(*conn);
    if (!error.empty())
        return fail("A pult adatainak frissítése nem sikerült: " + error);
    std::printf("A pult díjtétel adatai frissítve.\n");
    return 0;
}

// pay, receipt, balance, statement: on the main connection, exit 2 without the database.
int paymentCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    ui::setBackend(ui::makeConsoleBackend({}, true));
    if (!openForCommand(c, p, false))
        return 2;
    // Options are passed as text unchecked; the isSet flags let befizParancs tell an omitted
    // --type or --remark from a given one, so that its defaults apply only when one is omitted.
    const BefizParancsOpciok o{p.value("date"), p.value("type"), p.value("remark"), p.value("receipt"),
                               p.value("out"),  p.value("upto"), p.isSet("type"),   p.isSet("remark"),
                               p.isSet("archive")};
    return befizParancs(args, o);
}

// desk-tree and account: the desk's services tree and running account; exit 2 without the database.
int deskPageCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    // Exactly the command and one subscriber are accepted; anything else is a bad-arguments exit.
    if (args.size() != 2)
        return usage();
    if (!openForCommand(c, p, true))
        return 2;
    if (args[0] == "desk-tree")
        return deskTreeCommand(args[1], p.isSet("expired"));
    return accountCommand(args[1], p.isSet("archive"), p.value("order"));
}

// print-invoice and print-slip: invoices and slips on the PDF pseudo-printer.
int printCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    // Unlike openForCommand, this neither checks G.OSERVER nor takes --as, so printing always acts
    // as "kelvos-admin".
    if (!connectForNav(c)) {
        std::fprintf(stderr, "Nem sikerült kapcsolódni az adatbázis szerverhez.\n");
        return 2;
    }
    ui::setBackend(ui::makeConsoleBackend({}, true));
    NyomtatParancsOpciok o;
    o.slip = p.value("slip");
    o.kind = p.value("kind");
    o.remark = p.value("remark");
    o.due = p.value("due");
    o.invoice = p.value("invoice");
    o.out = p.value("out");
    o.preview = p.isSet("preview");
    o.pdfLayout = p.isSet("pdf-layout");
    o.noIncrement = p.isSet("no-increment");
    return nyomtatParancs(args, o);
}

// credit and void-payment: as the desk does them, acting as --as (default "kelvos-admin").
int creditCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    if (!openForCommand(c, p, true))
        return 2;
    ui::setBackend(ui::makeConsoleBackend({}, true));
    // Only --recovery-confirmed is passed as an option; the command word (credit or void-payment)
    // and its number stay in args.
    return jovairParancs(args, {p.isSet("recovery-confirmed")});
}

// pdf-resend: the desk's "PDF újraküld" with its question answered yes, acting as --as.
int pdfResendAdmin(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    if (args.size() != 2)
        return usage();
    if (!openForCommand(c, p, true))
        return 2;
    // args[1] is the invoice number whose PDF is queued again.
    return pdfResendCommand(args[1]);
}

// invoice: the single invoice through the window's functions, with the tax authority settings.
int invoiceCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    if (!openForCommand(c, p, true))
        return 2;
    // invoiceParancs reads its own options, the ones addInvoiceOptions registered, from the
    // parser.
    return invoiceParancs(args, p);
}

// ugiro-file and ugiro-mandates: the direct-debit collection file and the mandate notifications.
int ugiroCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    ui::setBackend(ui::makeConsoleBackend({}, true));
    if (!openForCommand(c, p, false))
        return 2;
    // isSet("subs") is passed beside its value so that ugiroParancs can tell a given --subs from
    // an absent one.
    return ugiroParancs(args, {p.value("due"), p.value("folder"), p.value("subs"), p.isSet("subs"), p.isSet("replace")});
}

// bank-file: the deposit import's reading of one file, on the main connection.
int bankFileCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    if (args.size() != 2)
        return usage();
    ui::setBackend(ui::makeConsoleBackend({}, true));
    if (!openForCommand(c, p, false))
        return 2;
    BankFileParancsOpciok o{p.value("type"), p.isSet("fields"), p.isSet("identify"), {}};
    if (p.isSet("date")) {
        // Only the form yyyy.MM.dd is accepted; an impossible date, for example one with month 13,
        // gives the usage and exit code 2.
        o.processingDay = QDate::fromString(p.value("date").trimmed(), "yyyy.MM.dd");
        if (!o.processingDay.isValid())
            return usage();
    }
    return bankFileParancs(args[1], o);
}

// match-deposits: the processing tab's matching and booking, acting as --as.
int matchDepositsCommand(const QCommandLineParser &p, const Connect &c)
{
    // The answer function returns true for every question, so each confirmation the matching asks
    // is taken as yes.
    ui::setBackend(ui::makeConsoleBackend([](const QString &, const QString &) { return true; }, false));
    if (!openForCommand(c, p, false))
        return 2;
    return matchDeposits({p.value("sub"), p.value("from"), p.value("to"), p.value("date"), p.values("assign"),
                          p.values("set"), p.isSet("save")});
}

// import-deposits: the deposit window's import, on the main connection.
int importDepositsCommand(const QStringList &args, const QCommandLineParser &p, const Connect &c)
{
    ui::setBackend(ui::makeConsoleBackend({}, true));
    if (!openForCommand(c, p, false))
        return 2;
    // mid(1) drops the command word; an empty list means the files waiting in their folders.
    return importDepositsParancs(args.mid(1), p.value("type"));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ui::setBackend(ui::makeConsoleBackend());
    QCommandLineParser p;
    // Every command's options are registered at once, and each command ignores the ones it does
    // not read.
    p.addPositionalArgument("command", "init-db | demo");
    for (const char *o : {"host", "port", "socket", "user", "password", "database", "ticketing-database",
                          "external-database", "subscribers", "seed", "login", "full-name", "machine", "rights",
                          "db-password", "name", "server"})
        p.addOption(QCommandLineOption(o, o, "value"));
    for (const char *flag : {"force", "admin", "password-changed", "exists", "password-stdin", "repair"})
        p.addOption(QCommandLineOption(flag));
    // Payments and balances
    for (const char *o : {"date", "type", "remark", "receipt", "out", "upto"})
        p.addOption(QCommandLineOption(o, o, "value"));
    p.addOption(QCommandLineOption("archive"));
    // The desk's pages
    p.addOption(QCommandLineOption("expired"));
    p.addOption(QCommandLineOption("order", "order", "value"));
    // Invoice and slip printing
    for (const char *o : {"slip", "kind", "due", "invoice"})
        p.addOption(QCommandLineOption(o, o, "value"));
    for (const char *flag : {"preview", "pdf-layout", "no-increment"})
        p.addOption(QCommandLineOption(flag));
    // The clerk a command acts as
    p.addOption(QCommandLineOption("as", "as", "value"));
    // Crediting and voiding
    p.addOption(QCommandLineOption("recovery-confirmed"));
    addInvoiceOptions(p);
    addBatchOptions(p);
    addBatchPrintOptions(p);
    // Direct debit
    for (const char *o : {"folder", "subs"})
        p.addOption(QCommandLineOption(o, o, "value"));
    p.addOption(QCommandLineOption("replace"));
    // Bank files
    p.addOption(QCommandLineOption("fields"));
    p.addOption(QCommandLineOption("identify"));
    // Deposit matching
    for (const char *o : {"sub", "from", "to", "assign"})
        p.addOption(QCommandLineOption(o, o, "value"));
    p.addOption(QCommandLineOption("save"));
    p.addHelpOption();
    // process handles --help, and it stops the program on an unknown option before any command
    // runs.
    p.process(app);
    const QStringList args = p.positionalArguments();
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    // These three need no connection options from here: add-user builds its own with
    // --db-password, while server-entry and set-master-password touch only the local files.
    if (command == "add-user")
        return addUser(p);
    if (command == "server-entry")
        return serverEntry(p);
    if (command == "set-master-password")
        return setMasterPassword();
    // Read once for every command below, with --password as the connection's password.
    const Connect c = connectOptions(p);
    if (command == "nav")
        return navCommand(args, c);
    if (command == "check-balances")
        return checkBalancesCommand(c, p.isSet("repair"));
    if (command == "refresh-desk")
        return refreshDeskCommand(c);
    if (command == "nav-demo-export")
        return navDemoExport(args, c);
    if (command == "bank-file")
        return bankFileCommand(args, p, c);
    if (command == "import-deposits")
        return importDepositsCommand(args, p, c);
    if (command == "match-deposits")
        return matchDepositsCommand(p, c);
    if (isUgiroParancs(command))
        return ugiroCommand(args, p, c);
    if (isBefizParancs(command))
        return paymentCommand(args, p, c);
    if (isNyomtatParancs(command))
        return printCommand(args, p, c);
    if (command == "desk-tree" || command == "account")
        return deskPageCommand(args, p, c);
    if (command == "invoice")
        return invoiceCommand(args, p, c);
    if (command == "pdf-resend")
        return pdfResendAdmin(args, p, c);
    // Opens with the tax authority settings and --as before branching: "batch print" goes to the
    // print runner, and any other batch subcommand goes to batchParancs.
    if (command == "batch") {
        if (!openForCommand(c, p, true))
            return 2;
        if (args.value(1) == "print")
            return batchPrintCommand(p);
        return batchParancs(args, p);
    }
    if (isJovairParancs(command))
        return creditCommand(args, p, c);

    if (command == "init-db") {
        // Bad database names are refused with exit code 2 before any connection is tried.
        if (const std::string problem = admin::databaseNameProblem(c.names); !problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 2;
        }
        const std::string error = admin::initDb(c.login, c.names, p.isSet("force"));
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("Adatbázis kész: %s\n", c.names.main.c_str());
        return 0;
    }
    if (command == "demo") {
        admin::DemoOptions o;
        // A missing --subscribers or --seed keeps the defaults of DemoOptions; a non-numeric value
        // converts to 0.
        o.subscribers = p.value("subscribers").isEmpty() ? o.subscribers : p.value("subscribers").toInt();
        o.seed = p.value("seed").isEmpty() ? o.seed : p.value("seed").toUInt();
        // Rewrites one line on standard error with a carriage return each time, and ends it with a
        // newline once done reaches total.
        o.progress = [](long done, long total, const std::string &what) {
            std::fprintf(stderr, "\r%-40s %ld / %ld", what.c_str(), done, total);
            if (done == total)
                std::fprintf(stderr, "\n");
        };
        const std::string error = admin::loadDemo(c.login, c.names, o);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("Demó adatok betöltve: %d előfizető\n", o.subscribers);
        return 0;
    }
    // An unknown command prints the usage and exits with 2.
    return usage();
}
