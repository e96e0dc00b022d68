// kelvos-admin print-invoice and print-slip.
#include "invoicing/nyomtat_parancsok.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/csekk.h"
#include "invoicing/szlanyom.h"
#include "invoicing/szlanyomtatas.h"
#include "platform/os.h"
#include "platform/print_pdf.h"
#include "platform/print_printers.h"
#include "shell/rendszer.h"

#include <QDate>

#include <cstdio>
#include <optional>

namespace kelvos {

namespace {

// Bad arguments print to stderr and give exit code 2.
int hibasArgumentum(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 2;
}

bool szamjegyek(const QString &text)
{
    // Empty text is rejected before NUMERIKUS sees it.
    return !text.isEmpty() && NUMERIKUS(text.toStdString());
}

std::optional<double> osszeg(const QString &text)
{
    bool ok = false;
    // A decimal comma is accepted: "1234,5" becomes 1234.5. The copy leaves the caller's text
    // unchanged.
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The invoice's two print counters: of its lines and of its header.
std::pair<long long, long long> szamlalok(const QString &number)
{
    const std::string biz = sqlQuote(number.toStdString());
    // When the live lines' counter is 0, the archived lines of the same invoice are read instead.
    long long sorok = SQL("SELECT MAX(nyomtatva) FROM invoices WHERE jel='S' AND biz=" + biz).GETROW(1).FIELDGET(1).integer();
    if (sorok == 0)
        sorok = SQL("SELECT MAX(nyomtatva) FROM invoices_archive WHERE jel='S' AND biz=" + biz)
                    .GETROW(1)
                    .FIELDGET(1)
                    .integer();
    const long long fej =
        SQL("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + number.toStdString()).GETROW(1).FIELDGET(1).integer();
    return {sorok, fej};
}

int printInvoice(const QStringList &args, const NyomtatParancsOpciok &o)
{
    const QString number = args.value(1).trimmed();
    if (!szamjegyek(number))
        return hibasArgumentum(QStringLiteral("Számlaszám kell (számjegyek)."));
    SzlaNyomtatas job;
    // Mode 2 previews and mode 1 prints; both go to the PDF printer.
    job.mode = o.preview ? 2 : 1;
    job.number = number;
    job.printer = print::kPdfPrinter;
    job.noIncrement = o.noIncrement;
    job.pdfLayout = o.pdfLayout;
    job.outFile = o.out;
    // With no --slip, csekkFajta keeps the job's default.
    if (o.slip == QStringLiteral("none"))
        job.csekkFajta = kCsakSzamla;
    else if (o.slip == QStringLiteral("takszov"))
        job.csekkFajta = kTakszovCsekk;
    else if (o.slip == QStringLiteral("sarga"))
        job.csekkFajta = kSargaCsekk;
    else if (!o.slip.isEmpty())
        return hibasArgumentum(QStringLiteral("--slip none, takszov vagy sarga lehet."));
    // A PrintVersion of 0 is taken to mean the invoice number is unknown.
    if (PrintVersion(number) == 0)
        return hibasArgumentum(QStringLiteral("A kért számlaszámot nem találom az adatbázisban!"));
    // The operator's command acts with the invoicing right on this computer (a preview needs it).
    G.AUSER.rights = "0011";
    G.AUSER.machine = computerName();
    const SzlaNyomtatasEredmeny result = EGYSZLANYOM(job);
    if (!result.ok)
        return 1;
    const auto [sorok, fej] = szamlalok(number);
    // Output is tab-separated: PDF path, page count, line counter, header counter. The counters
    // are read after printing, so they show whether it incremented them.
    std::printf("%s\t%d\t%lld\t%lld\n", qPrintable(result.pdfPath), result.pages, sorok, fej);
    return 0;
}

int printSlip(const QStringList &args, const NyomtatParancsOpciok &o)
{
    const QString subId = args.value(1).trimmed();
    const std::optional<double> amount = osszeg(args.value(2).trimmed());
    if (!szamjegyek(subId) || !amount)
        return hibasArgumentum(QStringLiteral("Előfizető azonosító és összeg kell."));
    // Without --kind the TAKSZÖV slip is used.
    const QString kind = o.kind.isEmpty() ? QStringLiteral("takszov") : o.kind;
    if (kind != QStringLiteral("takszov") && kind != QStringLiteral("sarga"))
        return hibasArgumentum(QStringLiteral("--kind takszov vagy sarga lehet."));
    // The due date is optional; when given it must parse as yyyy.MM.dd.
    if (!o.due.isEmpty() && !QDate::fromString(o.due, QStringLiteral("yyyy.MM.dd")).isValid())
        return hibasArgumentum(QStringLiteral("A fizetési határidő formája: éééé.hh.nn"));
    // An empty third field from UGYFELADAT is taken as an unknown subscriber.
    if (UGYFELADAT(subId.toStdString())[2].empty())
        return hibasArgumentum(QStringLiteral("Nincs ilyen előfizető: ") + subId);
    bool printed = false;
    const print::Document doc =
        egyediCsekk(subId.toStdString(), *amount, kind, o.remark, o.due, o.invoice, o.pdfLayout, &printed);
    if (!printed) {
        std::fprintf(stderr, "Nem sikerült csekket nyomtatni, az okát a CsekkNyomt.log tartalmazza.\n");
        return 1;
    }
    print::PrintResult result;
    // Without --out the PDF printer picks the path; with --out the document is written straight to
    // that file.
    if (o.out.isEmpty()) {
        result = print::printDocument(doc, print::kPdfPrinter);
    } else {
        result.ok = print::writePdf(doc, o.out, &result.error);
        result.pdfPath = o.out;
    }
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%s\n", qPrintable(result.pdfPath));
    return 0;
}

}  // namespace

bool isNyomtatParancs(const QString &command)
{
    return command == QStringLiteral("print-invoice") || command == QStringLiteral("print-slip");
}

int nyomtatParancs(const QStringList &args, const NyomtatParancsOpciok &options)
{
    SQLTOMBTOLT("1");
    // Anything other than print-invoice is run as print-slip; callers filter with isNyomtatParancs
    // first.
    return args.value(0) == QStringLiteral("print-invoice") ? printInvoice(args, options) : printSlip(args, options);
}

}  // namespace kelvos
