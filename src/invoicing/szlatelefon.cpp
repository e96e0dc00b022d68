// The telephone summary printed under an invoice: its calls one by one and
// its connection fees per number, package and unit price.
#include "data/bproci.h"
#include "data/sqlfunc.h"
#include "invoicing/szlanyom.h"

#include <algorithm>
#include <cmath>

namespace kelvos {

namespace {

QString hivoSzam(const Row &row)
{
    // The A number is preferred; the line's telephone number is used only when the A number is
    // empty.
    const std::string a = row.text("a_number");
    return QString::fromStdString(a.empty() ? row.text("telszam") : a);
}

double kulcs(const Row &row)
{
    // The VAT key is stored as text; text that is not numeric converts to 0.
    return QString::fromStdString(row.text("vat_key")).toDouble();
}

}  // namespace

std::vector<TelefonSor> TELFELGYUJTNYOMTATNI2020(const QString &number)
{
    const std::string biz = sqlQuote(number.toStdString());
    std::vector<TelefonSor> sorok;

    // Connection-fee rows (group 'KD') are left out here and summed below. Ordering by location
    // and item keeps ties in a fixed order for the stable sort.
    Result hivasok = SQL("SELECT telszam, a_number, description, quantity, unit_price, netto, vat_key FROM nf_invoices"
                         " WHERE invoice_biz=" + biz + " AND INVOICE_GROUP_1 <> 'KD' ORDER BY provlocation_id, szj_num");
    for (long i = 1; i <= hivasok.LASTREC(); ++i) {
        const Row row = hivasok.GETROW(i);
        const double egysegar = row.num("unit_price");
        // Without a unit price the quantity is seconds; else the price tells the units.
        const double db = egysegar == 0 && row.num("quantity") != 0 ? row.num("quantity") / 60
                          : egysegar != 0                           ? row.num("netto") / egysegar
                                                                    : 0;
        sorok.push_back({hivoSzam(row), QString::fromStdString(row.text("description")), std::trunc(db),
                         QStringLiteral("Perc"), BRUTTO(egysegar * db, kulcs(row))});
    }

    // Fees are summed per number, A number, package, unit price and VAT key, so fees that differ
    // in any of these stay on separate rows.
    Result dijak = SQL("SELECT telszam, a_number, TARIFF_PACKAGE, unit_price, vat_key, SUM(quantity) AS quantity"
                       " FROM nf_invoices WHERE invoice_biz=" + biz + " AND INVOICE_GROUP_1 = 'KD'"
                       " GROUP BY telszam, a_number, TARIFF_PACKAGE, unit_price, vat_key");
    for (long i = 1; i <= dijak.LASTREC(); ++i) {
        const Row row = dijak.GETROW(i);
        const double db = row.num("quantity");
        // The shown quantity is truncated, but the gross is computed from the full summed
        // quantity.
        sorok.push_back({hivoSzam(row), QStringLiteral("Kapcsolási díj"), std::trunc(db), QStringLiteral("db"),
                         BRUTTO(row.num("unit_price") * db, kulcs(row))});
    }

    // Rows are ordered by number followed by description as one concatenated text. The sort is
    // stable, so rows with equal keys keep the order the queries produced.
    std::stable_sort(sorok.begin(), sorok.end(), [](const TelefonSor &a, const TelefonSor &b) {
        return a.szam + a.leiras < b.szam + b.leiras;
    });
    return sorok;
}

}  // namespace kelvos
