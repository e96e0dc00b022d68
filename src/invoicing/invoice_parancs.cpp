/*
 * Runs the single invoice from the command line. It checks the subscriber id, loads the global
 * arrays and swaps the UI for a console backend whose answers are fixed by the options. It then
 * opens the invoice through ujSzamlaNyitas and applies the --set, --drop and --add edits. After
 * that it either lists the lines (--lines), or applies the header options, saves with SZLAMENT and
 * prints the header's report columns. Each outcome maps to one exit code.
 */
#include "invoicing/invoice_parancs.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/szlament.h"
#include "invoicing/ujszamla.h"
#include "platform/ui.h"
#include "shell/rendszer.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <set>

namespace kelvos {

namespace {

constexpr int kDone = 0, kRefused = 1, kBadArguments = 2, kReportFailed = 3, kWriteFailed = 4;

const QString kSaveQuestion = QStringLiteral("Mehet a számla mentése ?");

int badArgument(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return kBadArguments;
}

// The save's questions as the options say: the last word yes, the 15-day
// question by --confirm-fulfilment, anything else no.
ui::ConsoleAnswer saveAnswers(bool confirmFulfilment)
{
    return [confirmFulfilment](const QString &text, const QString &) {
        // Returning true answers yes. Only the exact save question, and with --confirm-fulfilment
        // any text containing "15 napot", get a yes; the second argument is ignored.
        return text == kSaveQuestion || (confirmFulfilment && text.contains("15 napot"));
    };
}

// Spaces are removed and a comma becomes a dot before a C-locale parse, so "1 234,5" gives 1234.5.
// Text that still fails gives nullopt.
std::optional<double> number(QString text)
{
    text.remove(' ');
    text.replace(',', '.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

// A line number of the window (from 1), 0 when it is none.
size_t lineNumber(const QString &text, size_t lineCount)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // With 5 lines, "3" gives 3, while "0", "6" and "x" give 0.
    return ok && n >= 1 && size_t(n) <= lineCount ? size_t(n) : 0;
}

QString cell(double n)
{
    return QString::fromStdString(NUMTEXT(n));
}

void printLines(const std::vector<PreparedLine> &lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const PreparedLine &l = lines[i];
        // One tab-separated row per line, numbered from 1 as in the window, with numbers written
        // through NUMTEXT.
        const QStringList fields = {QString::number(i + 1), l.location, l.itemId, l.name, cell(l.quantity),
                                    cell(l.unitPrice), cell(l.vatRate), l.code, l.unit, l.origin, l.start, l.end,
                                    l.comment, l.nature};
        std::printf("%s\n", qPrintable(fields.join('\t')));
    }
}

// The header's report state after the status check, as the nav command prints it.
void printHeader(const QString &number)
{
    Result r = SQL("SELECT UploadedToNAV, NavRID, NavTransactionId, NavInvoiceStatus, NavValidationResultCode, "
                   "NavError, NavTransactionIdAnnul, NavAnnulIndex, NavInvoiceStatusAnnul, "
                   "NavValidationResultCodeAnnul, NavErrorAnnul FROM invoiceheaders WHERE bizszam="
                   + sqlQuote(number.toStdString()));
    std::printf("Számla %s\n", qPrintable(number));
    // Only the first row is printed, one column name and value per line.
    const Row row = r.GETROW(1);
    for (int i = 1; i <= r.FCOUNT(); ++i)
        std::printf("  %-30s %s\n", r.FIELDNAME(i).c_str(), ANY2STR(row.FIELDGET(i)).c_str());
}

// --set N=QUANTITY:PRICE, --drop N and --add PRODUCT@LOCATION on the opened
// lines: sets and drops by the opened numbering, additions appended as "Új sor" appends.
int editLines(UjSzamlaAdatok &invoice, const QCommandLineParser &p)
{
    // The count is taken before any edit, so --set and --drop numbers always mean the lines as
    // opened.
    const size_t opened = invoice.lines.size();
    static const QRegularExpression setForm(QStringLiteral("^\\s*(\\d+)\\s*=\\s*([^:]+):(.+)$"));
    for (const QString &set : p.values("set")) {
        const QRegularExpressionMatch m = setForm.match(set);
        const size_t n = m.hasMatch() ? lineNumber(m.captured(1), opened) : 0;
        const std::optional<double> quantity = m.hasMatch() ? number(m.captured(2)) : std::nullopt;
        const std::optional<double> price = m.hasMatch() ? number(m.captured(3)) : std::nullopt;
        // The first bad --set returns exit code 2. Earlier sets have changed only the in-memory
        // invoice, and nothing is saved.
        if (!n || !quantity || !price)
            return badArgument("A --set alakja N=MENNYISÉG:EGYSÉGÁR, N az ablak egy sorszáma: " + set);
        invoice.lines[n - 1].quantity = *quantity;
        invoice.lines[n - 1].unitPrice = *price;
    }
    // A set drops repeated numbers and keeps them sorted.
    std::set<size_t> drops;
    for (const QString &drop : p.values("drop")) {
        const size_t n = lineNumber(drop, opened);
        if (!n)
            return badArgument("Nincs ilyen sor: " + drop);
        drops.insert(n - 1);
    }
    // Erasing from the highest index down keeps the lower indices valid: dropping 2 and 4 erases
    // index 3, then index 1.
    for (auto it = drops.rbegin(); it != drops.rend(); ++it)
        invoice.lines.erase(invoice.lines.begin() + long(*it));
    // Each addition must name one of the subscriber's locations, compared as text.
    const Locations locations = HELYFELGYUJT(invoice.subId);
    for (const QString &add : p.values("add")) {
        // "105@7" gives product "105" at location "7"; the location part is everything after the
        // first '@'.
        const QString product = add.section('@', 0, 0).trimmed(), location = add.section('@', 1).trimmed();
        if (std::find(locations.ids.begin(), locations.ids.end(), location.toStdString()) == locations.ids.end())
            return badArgument("Az előfizetőnek nincs ilyen szolgáltatási helye: " + add);
        const std::optional<PreparedLine> line = kezzelFelvettSor(location, product);
        if (!line)
            return badArgument("Nincs ilyen termék: " + add);
        invoice.lines.push_back(*line);
    }
    return kDone;
}

// The header fields as the options give them; defaults as the window opens.
int headerFields(UjSzamlaAdatok &invoice, const QCommandLineParser &p)
{
    // Each given date must be yyyy.MM.dd, or the command ends with exit code 2. Options that are
    // not given keep the window's defaults.
    for (const auto &[option, target] : {std::pair{"issue", &invoice.issue}, std::pair{"fulfilment", &invoice.fulfilment},
                                         std::pair{"due", &invoice.due}}) {
        if (!p.isSet(option))
            continue;
        *target = QDate::fromString(p.value(option).trimmed(), QStringLiteral("yyyy.MM.dd"));
        if (!target->isValid())
            return badArgument(QString("A --%1 dátuma nem éééé.hh.nn alakú: ").arg(option) + p.value(option));
    }
    if (p.isSet("payment")) {
        // The payment mode must be one of G.FIZMODTOMB; the error lists the allowed modes.
        if (!G.FIZMODTOMB.contains(p.value("payment")))
            return badArgument("Ismeretlen fizetési mód: " + p.value("payment") + " (" + G.FIZMODTOMB.join(", ") + ")");
        invoice.payment = p.value("payment");
    }
    if (p.isSet("remark"))
        invoice.remark = p.value("remark").left(40);
    // The flag is applied either way, so without --nav-checked navChecked becomes false.
    invoice.navChecked = p.isSet("nav-checked");
    return kDone;
}

}  // namespace

void addInvoiceOptions(QCommandLineParser &parser)
{
    for (const char *o : {"payment", "issue", "fulfilment", "add", "drop", "set"})
        parser.addOption(QCommandLineOption(o, o, "value"));
    for (const char *flag : {"lines", "nav-checked", "confirm-fulfilment"})
        parser.addOption(QCommandLineOption(flag));
}

int invoiceParancs(const QStringList &args, const QCommandLineParser &p)
{
    // args[0] is the command word and args[1] the subscriber.
    if (args.size() != 2)
        return badArgument("Használat: kelvos-admin invoice ELŐFIZETŐ [opciók]");
    const std::string subId = args[1].trimmed().toStdString();
    if (subId.empty() || !NUMERIKUS(subId))
        return badArgument("Az előfizető azonosítója nem szám: " + args[1]);
    // The acting user's login is set before SQLTOMBTOLT and SETGLOBALARRAYS run.
    if (p.isSet("as"))
        G.AUSER.login = p.value("as").toStdString();
    SQLTOMBTOLT("1");
    SETGLOBALARRAYS();
    ui::setBackend(ui::makeConsoleBackend(saveAnswers(p.isSet("confirm-fulfilment")), true));

    UjSzamlaElutasitas refusal;
    std::optional<UjSzamlaAdatok> invoice = ujSzamlaNyitas(subId, &refusal);
    if (!invoice) {
        std::printf("%s\n%s\n", qPrintable(refusal.title), qPrintable(refusal.text));
        return kRefused;
    }
    // The edits come before --lines, so the listing shows the edited lines; with --lines the
    // header options are never read and nothing is saved.
    if (const int code = editLines(*invoice, p); code != kDone)
        return code;
    if (p.isSet("lines")) {
        printLines(invoice->lines);
        return kDone;
    }
    if (const int code = headerFields(*invoice, p); code != kDone)
        return code;
    const SzamlaMentesEredmeny saved = SZLAMENT(*invoice, {}, false);
    switch (saved.outcome) {
    case SzamlaMentesKimenet::Refused: return kRefused;
    case SzamlaMentesKimenet::WriteFailed: return kWriteFailed;
    // Reported and ReportFailed both mean the invoice was saved: both print the header, with exit
    // code 0 or 3.
    case SzamlaMentesKimenet::Reported:
    case SzamlaMentesKimenet::ReportFailed: break;
    }
    printHeader(saved.number);
    return saved.outcome == SzamlaMentesKimenet::Reported ? kDone : kReportFailed;
}

}  // namespace kelvos
