// Lone slips for the desk's subscriber ("Csekk nyomtatás", "Sárga csekk nyom.")
// and for kelvos-admin print-slip.
#include "data/globals.h"
#include "data/gridprint.h"
#include "invoicing/cegfejlec.h"
#include "invoicing/csekk.h"
#include "invoicing/nyomtat_kepek.h"
#include "invoicing/szlanyom_resz.h"
#include "platform/print_printers.h"
#include "platform/ui.h"

namespace kelvos {

namespace {

// The subscriber is the one open at the desk (G.AKTPARTID). Cancelling either the amount question
// or the printer choice returns an empty text and prints nothing.
QString egyediCsekkNyomtatas(const QString &kind)
{
    const std::string subId = G.AKTPARTID;
    const auto answer = ui::INPUTBOX(QStringLiteral("Add meg az összeget"), QStringLiteral("Összeg megadása"),
                                     QStringLiteral("0"));
    if (!answer)
        return {};
    const double amount = answer->trimmed().replace(u',', u'.').toDouble();
    const QString printer = choosePrinter();
    if (printer.isEmpty())
        return {};
    const print::PrintResult result = print::printDocument(egyediCsekk(subId, amount, kind), printer, true);
    announcePrint(result);
    return result.pdfPath;
}

}  // namespace

// The yellow cheque is printed only without `pdf`: with `pdf` set, kind "sarga" falls back to the
// TAKSZÖV slip at the PDF positions. The letterhead page is returned even when the slip could not
// be printed, so a caller that needs to know must pass `printed`.
print::Document egyediCsekk(const std::string &subId, double amount, const QString &kind, const QString &remark,
                            const QString &dueDate, const QString &invoiceNumber, bool pdf, bool *printed)
{
    const bool sarga = kind == QStringLiteral("sarga");
    print::Document doc(sarga ? QStringLiteral("Sárgacsekk") : QStringLiteral("CSEKK"));
    doc.newPage();
    cegesLogoKep();
    szlanyom::ceg(0);  // the operator's data for the letterhead
    CEGFEJLEC(doc, subId, QStringLiteral("Csekk"));
    const bool ok = sarga && !pdf ? POSTAICSEKKNYOMT(doc, subId, amount, remark, dueDate, invoiceNumber)
                                  : CSEKKNYOMT(doc, subId, amount, remark, dueDate, pdf);
    if (printed)
        *printed = ok;
    return doc;
}

QString ECSEKK()
{
    return egyediCsekkNyomtatas(QStringLiteral("takszov"));
}

QString ESARGACSEKK()
{
    return egyediCsekkNyomtatas(QStringLiteral("sarga"));
}

}  // namespace kelvos
