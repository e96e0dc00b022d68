// kelvos-admin batch: the batch invoicing window's functions without the window.
#include "invoicing/csopszla.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"

#include <QCommandLineParser>
#include <cstdio>

namespace kelvos {

namespace {

// The usage outcome as a plain int, so every helper here can return it directly as the process
// exit code.
constexpr int kUsage = int(CsopSzlaKimenet::Usage);

// Writes the message to standard error and returns the usage exit code, so each caller can reject
// bad options with a single `return usage(...)`.
int usage(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return kUsage;
}

// A non-numeric --year or --month gives no period, as do a year below 1900 or a month outside 1 to
// 12; for example, --month 13 gives nullopt. --cycle is copied, trimmed, only when it is given;
// otherwise the period keeps its default cycle.
std::optional<CsopSzlaIdoszak> periodOf(const QCommandLineParser &p)
{
    CsopSzlaIdoszak period;
    bool yearOk = false, monthOk = false;
    period.year = p.value("year").trimmed().toInt(&yearOk);
    period.month = p.value("month").trimmed().toInt(&monthOk);
    if (!yearOk || !monthOk || period.year < 1900 || period.month < 1 || period.month > 12)
        return std::nullopt;
    if (p.isSet("cycle"))
        period.cycle = p.value("cycle").trimmed();
    return period;
}

// Prints one stdout line per grid row: the prefix, then the row's cells, all separated by tabs, so
// a script can tell the grids of list apart by the first field.
void printGrid(const char *prefix, const CsopSzlaRacs &grid)
{
    for (const QStringList &row : grid.rows)
        std::printf("%s\t%s\n", prefix, qPrintable(row.join('\t')));
}

// Prints the source, selected and finished grids in that order, each line tagged src, selected or
// finished; this always exits 0.
int list(const CsopSzlaIdoszak &period)
{
    printGrid("src", GRID_FILL_CITIESSRC(period));
    printGrid("selected", GRID_FILL_CITIESSELECTED(period));
    printGrid("finished", GRID_FILL_CITIESFINISH(period));
    return 0;
}

int select(const CsopSzlaIdoszak &period, const QCommandLineParser &p)
{
    // Exactly one of --all and --city must be given; giving both or neither is a usage error.
    if (p.isSet("all") == p.isSet("city"))
        return usage("Adja meg a településeket (--city ID[,ID]...) vagy az --all kapcsolót!");
    QStringList ids;
    // With --all, the ids are the first cell of each row that GRID_FILL_CITIESSRC returns for the
    // period.
    if (p.isSet("all"))
        for (const QStringList &row : GRID_FILL_CITIESSRC(period).rows)
            ids << row.value(0);
    else
        ids = p.value("city").split(',', Qt::SkipEmptyParts);
    // Every id is tried even after one fails. An id that is not a number, or that
    // csopSzlaTelepulesValaszt refuses, is printed with "nem választható" and sets the exit code
    // to 1. For example, --city 12,x,15 with 15 refused prints x and 15 and exits 1.
    int exit = 0;
    for (const QString &id : ids) {
        bool ok = false;
        const long long city = id.trimmed().toLongLong(&ok);
        if (!ok || !csopSzlaTelepulesValaszt(period, city)) {
            std::printf("%s\tnem választható\n", qPrintable(id.trimmed()));
            exit = 1;
        }
    }
    return exit;
}

// Parses the option as yyyy.MM.dd; an empty or malformed value gives nullopt.
std::optional<QDate> date(const QCommandLineParser &p, const char *option)
{
    const QDate d = QDate::fromString(p.value(option).trimmed(), QStringLiteral("yyyy.MM.dd"));
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// Each warning is printed only when its count is above 0. They inform the user and do not stop the
// run.
void printFindings(const CsopSzlaNyitasiEllenorzes &f)
{
    if (f.subsWithoutFeeItems > 0)
        std::fprintf(stderr, "Figyelem: %d aktív előfizetőnek nincs érvényes szolgáltatási díjtétele, nekik nem "
                             "készül számla.\n", f.subsWithoutFeeItems);
    if (f.newSubs > 0)
        std::fprintf(stderr, "Figyelem: %d új, még nem aktív előfizető van.\n", f.newSubs);
}

int run(const CsopSzlaIdoszak &period, const QCommandLineParser &p)
{
    CsopSzlaBeallitas s;
    s.period = period;
    const auto fulfilment = date(p, "fulfilment"), issue = date(p, "issue"), due = date(p, "due");
    // All three dates are required. A missing or malformed one is a usage error before any server
    // check is made.
    if (!fulfilment || !issue || !due)
        return usage("A --fulfilment, --issue és --due dátum kötelező (éééé.hh.nn)!");
    s.fulfilment = *fulfilment;
    s.issue = *issue;
    s.due = *due;
    // Without --period, the period text is derived from the month by SETVIDOSZAK.
    s.periodText = p.isSet("period") ? p.value("period") : SETVIDOSZAK(period.month);
    // Without --months the settings keep their default. A given value only has to be an integer
    // here; DO_CREATEINVOICES stops when it is below 1.
    if (p.isSet("months")) {
        bool ok = false;
        s.months = p.value("months").trimmed().toInt(&ok);
        if (!ok)
            return usage("A --months egész szám legyen!");
    }
    // Without --nav-checked, DO_CREATEINVOICES stops before any invoice is made.
    s.navChecked = p.isSet("nav-checked");
    const CsopSzlaNyitasiEllenorzes findings = csopSzlaNyitasiEllenorzes();
    // A missing SSL stops the command with the Stopped outcome before the invoicing run is even
    // called.
    if (findings.sslMissing) {
        std::fprintf(stderr, "SSL szükséges!! Addig nem lehet számlázni!\n");
        return int(CsopSzlaKimenet::Stopped);
    }
    printFindings(findings);
    CsopSzlaVisszajelzes fb;
    // Feedback goes to stderr, which leaves stdout for the result lines. No confirm callback is
    // set, so DO_CREATEINVOICES starts without asking.
    fb.wait = [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    fb.progress = [](int done, int total) { std::fprintf(stderr, "%d/%d\n", done, total); };
    const CsopSzlaEredmeny r = DO_CREATEINVOICES(s, fb);
    // One stdout line per settlement, tab-separated: name, invoices made, subscribers skipped,
    // failures.
    for (const CsopSzlaTelepulesEredmeny &t : r.settlements)
        std::printf("%s\t%d\t%d\t%d\n", qPrintable(t.name), t.invoices, t.skipped, t.failed);
    if (r.outcome == CsopSzlaKimenet::Done || r.outcome == CsopSzlaKimenet::DoneWithFailures)
        std::printf("Kész, %d db számla készült!\n", r.invoices);
    return int(r.outcome);
}

int mark(const CsopSzlaIdoszak &period, const QCommandLineParser &p)
{
    // Adding the three flags as 0 or 1 rejects both giving none of them and giving two or more.
    if (int(p.isSet("all")) + int(p.isSet("none")) + int(p.isSet("run")) != 1)
        return usage("Adja meg: --all, --none vagy --run ID!");
    // Only the period's runs with status 1 can be marked. The month column is cast to unsigned
    // before comparing, so its stored form does not have to match the integer's text.
    const std::string where = " WHERE status=1 AND year=" + sqlQuote(std::to_string(period.year))
                              + " AND CAST(month AS UNSIGNED)=" + std::to_string(period.month);
    if (p.isSet("run")) {
        bool ok = false;
        const long long id = p.value("run").trimmed().toLongLong(&ok);
        if (!ok)
            return usage("A --run egy futás azonosítója (szám) legyen!");
        // 1-to_print flips 0 to 1 and 1 to 0. An id outside the period or not in status 1 updates
        // no row, so it is reported as not markable and exits 1.
        Result r = SQL("UPDATE cities_for_invoices SET to_print=1-to_print" + where + " AND id=" + std::to_string(id));
        if (r.NETERR() || r.affectedRows() != 1) {
            std::printf("%lld\tnem jelölhető\n", id);
            return 1;
        }
        return 0;
    }
    // With --all or --none, only a network error fails. Zero affected rows still exits 0.
    Result r = SQL("UPDATE cities_for_invoices SET to_print=" + std::string(p.isSet("all") ? "1" : "0") + where);
    return r.NETERR() ? 1 : 0;
}

}  // namespace

void addBatchOptions(QCommandLineParser &parser)
{
    // Each value option takes its own name as its description.
    for (const char *o : {"year", "month", "cycle", "city", "period", "months", "run"})
        parser.addOption(QCommandLineOption(o, o, "value"));
    for (const char *flag : {"all", "none"})
        parser.addOption(QCommandLineOption(flag));
}

int batchParancs(const QStringList &args, const QCommandLineParser &p)
{
    // args[1] is the subcommand; a missing one is empty and falls through to the unknown-command
    // message.
    const QString sub = args.value(1);
    // --as replaces the login of the global user before any subcommand runs.
    if (p.isSet("as"))
        G.AUSER.login = p.value("as").trimmed().toStdString();
    // The period is checked before the subcommand, so an invalid period gets the general usage
    // text even for an unknown subcommand.
    const std::optional<CsopSzlaIdoszak> period = periodOf(p);
    if (!period)
        return usage("Használat: kelvos-admin batch list|select|run|mark|print --year É --month H [--cycle C] ...");
    // A console UI backend is installed before any subcommand runs. Its callback returns true on
    // every call.
    ui::setBackend(ui::makeConsoleBackend([](const QString &, const QString &) { return true; }, false));
    if (sub == "list")
        return list(*period);
    if (sub == "select")
        return select(*period, p);
    if (sub == "run")
        return run(*period, p);
    if (sub == "mark")
        return mark(*period, p);
    return usage("Ismeretlen batch parancs: " + sub);
}

}  // namespace kelvos
