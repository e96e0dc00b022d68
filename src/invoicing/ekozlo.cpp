/*
 * Prints a subscriber's running account onto a print document. For the current year, two queries
 * on the live table build the lists: invoices (mark "S") and payments (marks "B" or "Z"). Each
 * query leaves out cancelled rows and sums every document number into one dated amount. The header
 * figures come from EGYENLEG. printLists lays the two lists out side by side and moves onto new
 * pages as they fill. ekozloDocument opens a page, draws the letterhead and runs FOLYOSZAMLA from
 * row 75. EKOZLO sends that document to a chosen printer.
 */
#include "invoicing/ekozlo.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/gridprint.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"
#include "invoicing/cegfejlec.h"
#include "invoicing/egyenleg.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvos {

namespace {

// A list line is never started at row 270 or below; that row is the last usable one before a page
// break.
constexpr double kLastRow = 270;
// A continued page starts here: the " folytatás..." line takes row 30, and the lists resume 4
// below it, at 34.
constexpr double kContinuedRow = 30;

// One document of a list: date, number and amount.
struct Tetel {
    QString datum, biz;
    double ft = 0;
};

struct Ledger {
    std::vector<Tetel> szamlak, befizetesek;
};

std::vector<Tetel> tetelek(const std::string &table, const std::string &subId, bool payments)
{
    const std::string jel = payments ? " and (jel =\"B\" or jel =\"Z\")" : " and (jel =\"S\")";
    Result r = SQL(std::string("Select Invoice.biz as Biz, Invoice.datum as Datum, sum(Invoice.db * Invoice.ft) as ")
                   + (payments ? "Bizft" : "Szlaft") + ", jel FROM " + table + " AS Invoice WHERE Invoice.sub_id="
                   + subId + " and (storno !=\"F\")" + jel + " group by Invoice.biz order by datum ");
    std::vector<Tetel> list;
    // Result rows are numbered from 1 to LASTREC, so an empty result gives an empty list.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        // The sum is read by position (field 3), because its alias is "Bizft" or "Szlaft"
        // depending on the list.
        list.push_back({QString::fromStdString(ANY2STR(row.FIELDGET("Datum"))),
                        QString::fromStdString(row.text("Biz")).trimmed(), row.FIELDGET(3).num()});
    }
    return list;
}

Ledger ledger(const std::string &table, const std::string &subId)
{
    // Invoices come first and payments second, in the order of Ledger's members.
    return {tetelek(table, subId, false), tetelek(table, subId, true)};
}

// An amount through FTPIC, rounded to whole forints.
QString picture(double amount)
{
    // PICTURE keeps the format's padding, so the header figures that follow their labels stay
    // aligned; forint trims it for the list amounts and totals.
    return QString::fromStdString(PICTURE(amount, G.FTPIC.toStdString()));
}

QString forint(double amount)
{
    return picture(amount).trimmed();
}

double total(const std::vector<Tetel> &list)
{
    double sum = 0;
    for (const Tetel &d : list)
        sum += d.ft;
    return sum;
}

// The two lists side by side, a line each 4 mm, continued on new pages.
double printLists(print::Document &doc, const Ledger &l, double row)
{
    using print::Align;
    const print::Font small = print::font(6);
    // The longer list sets the number of rows, and the shorter column stays blank below its end: 3
    // invoices and 5 payments give 5 rows, and rows 4 and 5 have only the right side.
    const size_t lines = std::max(l.szamlak.size(), l.befizetesek.size());
    for (size_t i = 0; i < lines; ++i) {
        // The check runs before each row, so an invoice and the payment beside it are never split
        // across pages.
        if (row >= kLastRow) {
            doc.newPage();
            row = kContinuedRow;
            doc.text(row, 10, " folytatás...", small);
            row += 4;
        }
        if (i < l.szamlak.size()) {
            const Tetel &s = l.szamlak[i];
            doc.text(row, 10, s.datum, small);
            doc.text(row, 25, s.biz, small);
            doc.text(row, 50, forint(s.ft) + " Ft", small, Align::Right);
        }
        if (i < l.befizetesek.size()) {
            const Tetel &b = l.befizetesek[i];
            doc.text(row, 70, b.datum, small);
            doc.text(row, 90, b.biz, small);
            doc.text(row, 115, forint(b.ft) + " Ft", small, Align::Right);
        }
        row += 4;
    }
    return row;
}

}  // namespace

double FOLYOSZAMLA(print::Document &doc, const std::string &subId, double startRow, bool archive)
{
    using print::Align;
    using print::font;
    // An id that is empty or not numeric prints nothing and returns startRow unchanged.
    if (!NUMERIKUS(subId) || subId.empty())
        return startRow;
    const Ledger current = ledger("invoices", subId);
    // No date limit and no desk labels, so the figures cover the whole current year.
    const Egyenleg e = EGYENLEG(subId);
    double row = startRow;
    doc.text(row, 10, "Számlák:", font(9, true));
    doc.text(row, 70, "Befizetések:", font(9, true));
    // This note goes at the fixed row 288 of the page the account starts on, whatever startRow is.
    doc.text(288, 200,
             "Befizetések bizonylatszámainál a \"Z\" jelű tételek az év végi záráskori egyenleget mutatják.",
             font(7, false, true), Align::Right);
    doc.text(row, 135, "Év eleji nyitó:" + picture(e.nyito), font(9, true));
    // The label is chosen on the rounded balance: only above 0 does it read "Túlfizetés:", so 0
    // and any debt read "Hátralék:". The amount is printed without its sign (-1200 prints as 1200
    // under "Hátralék:").
    const QString label = egyenlegForint(e.egyenleg) > 0 ? QStringLiteral("Túlfizetés:") : QStringLiteral("Hátralék:");
    doc.text(row + 10, 135, label + picture(std::fabs(e.egyenleg)), font(9, true));
    row += 5;
    row = printLists(doc, current, row);
    // The totals cover only the listed current-year documents, not the opening amount. They go on
    // the row printLists returns, with no page check.
    doc.text(row, 10, "Számlák összesen:" + forint(total(current.szamlak)), font(9));
    doc.text(row, 70, "Befizetések összesen:" + forint(total(current.befizetesek)), font(9));
    // The archive lists start 10 below the totals, use the same layout and page breaks, and get no
    // totals.
    if (archive) {
        row += 10;
        doc.text(row, 10, "Elozo évek számlái:", font(8, true));
        doc.text(row, 70, "Elozo évek befizetései:", font(8, true));
        row += 5;
        row = printLists(doc, ledger("invoices_archive", subId), row);
    }
    // Without the archive this is the row the totals were printed on.
    return row;
}

print::Document ekozloDocument(const std::string &subId, bool archive)
{
    print::Document doc(QStringLiteral("Egyenleg"));
    // FOLYOSZAMLA and the letterhead write onto the current page, so a page must exist first.
    doc.newPage();
    CEGFEJLEC(doc, subId, QStringLiteral("Egyenleg közlo"));
    FOLYOSZAMLA(doc, subId, 75, archive);
    return doc;
}

void EKOZLO()
{
    // An empty printer name means the choice was cancelled, and nothing is printed.
    const QString printer = choosePrinter();
    if (printer.isEmpty())
        return;
    announcePrint(print::printDocument(ekozloDocument(G.AKTPARTID, accountArchiveTicked()), printer, true));
}

}  // namespace kelvos
