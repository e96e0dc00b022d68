/*
 * Draws invoice and document numbers from named counters and rounds amounts to 5 forints. It
 * totals prepared lines per VAT rate, writing net back from gross. UPDATEINVOICETOTALS repeats the
 * same per-rate sums in SQL over an invoice's stored lines and writes them into its header.
 * HAVETOUPLOADTONAV decides whether an invoice is reported.
 */
#include "invoicemodel.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "shell/rendszer.h"

#include <map>

namespace kelvos {

namespace {

QString drawNumber(std::string_view counter)
{
    const long long number = KOVETKEZOSZAM(counter);
    // A counter result of 0 or below gives an empty number.
    return number > 0 ? QString::number(number) : QString();
}

}  // namespace

QString SZLASZAM()
{
    return drawNumber("SzamlaSzam");
}

QString BIZSZAM()
{
    return drawNumber("BizSzam");
}

double KEREKIT5FORINTRA(double amount)
{
    // 1232 gives 246.4, rounded to 246 and then 1230; 1233 gives 246.6, then 247 and 1235.
    return ROUND(amount / 5.0, 0) * 5.0;
}

InvoiceTotals invoiceTotals(const std::vector<PreparedLine> &lines)
{
    // Line amounts are gross, and net is derived once per rate: gross 1270 at rate 27 gives net
    // 1000 and VAT 270.
    std::map<double, double> grossByRate;
    InvoiceTotals totals;
    for (const PreparedLine &line : lines) {
        grossByRate[line.vatRate] += line.quantity * line.unitPrice;
        totals.quantity += line.quantity;
        ++totals.itemCount;
    }
    for (const auto &[rate, gross] : grossByRate) {
        totals.gross += gross;
        totals.net += gross / (1.0 + rate / 100.0);
    }
    totals.vat = totals.gross - totals.net;
    return totals;
}

bool UPDATEINVOICETOTALS(long long headerId, const QString &invoiceNumber)
{
    Result sums = SQL("SELECT count(id) as count, sum(db) as db, afa, sum(db*ft) as brutto, "
                      "sum(db*ft)/(1+(afa/100)) as netto FROM invoices WHERE jel=\"S\" AND biz="
                      + sqlQuote(invoiceNumber.toStdString()) + " GROUP BY afa");
    // On a query error the header is left untouched and false is returned.
    if (sums.NETERR())
        return false;
    InvoiceTotals totals;
    for (long i = 1; i <= sums.LASTREC(); ++i) {
        const Row row = sums.GETROW(i);
        totals.itemCount += int(row.num("count"));
        totals.quantity += row.num("db");
        totals.gross += row.num("brutto");
        totals.net += row.num("netto");
    }
    totals.vat = totals.gross - totals.net;
    Result update = SQL("UPDATE invoiceheaders SET db=" + NUMTEXT(totals.quantity)
                        + ", netto=" + NUMTEXT(totals.net) + ", afa=" + NUMTEXT(totals.vat)
                        + ", brutto=" + NUMTEXT(totals.gross)
                        + ", itemCount=" + std::to_string(totals.itemCount)
                        + ", finished=1 WHERE id=" + std::to_string(headerId));
    return !update.NETERR();
}

int HAVETOUPLOADTONAV(const QString &taxNumber, const QString &subscriberType, const QDate &issueDate)
{
    const QString type = subscriberType.trimmed();
    // Any one of these makes the invoice reported: a tax number, the type "CÉG" or "INTÉZMÉNY", an
    // issue date on or after the cut-off in the code, or G.LDEV.
    const bool reported = !taxNumber.trimmed().isEmpty() || type == QStringLiteral("CÉG")
                          || type == QStringLiteral("INTÉZMÉNY") || issueDate >= QDate(2021, 1, 1) || G.LDEV;
    return reported ? 1 : 0;
}

}  // namespace kelvos
