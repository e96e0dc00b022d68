/*
 * Assembles an invoice's prepared lines from SQL queries on what a subscriber has in force today.
 * DIJFELGYUJT turns active rates into fee lines. TELFELGYUJT2020 first fixes the ids of the
 * unbilled call records, then sums those records into one gross line per calling number and VAT
 * key. KEDVEZMENYGYUJT queries each location's package discounts. collectInvoiceLines joins fee,
 * phone and discount lines in that order and stable-sorts them by the text key from
 * invoiceLineKey. Every id is pasted into a statement as text, so each collector passes its ids
 * through isId first. TELFELGYUJT is an older per-record variant with separate connection-fee
 * lines.
 */
#include "invoicing/gyujtok.h"

#include "data/bproci.h"
#include "data/sqlfunc.h"

#include <algorithm>
#include <cmath>

namespace kelvos {

namespace {

// Ids go into the statements as they stand: only digits are let through.
bool isId(const std::string &id)
{
    // An empty id is refused here, whatever NUMERIKUS says about it.
    return !id.empty() && NUMERIKUS(id);
}

QString text(const Row &row, std::string_view column)
{
    return QString::fromStdString(row.text(column));
}

// A number column (ids) as its decimal text.
QString idText(const Row &row, std::string_view column)
{
    // Ids are read as numbers and written back with NUMTEXT. Every collector builds its location
    // field this way, so the locations in the sort keys have one common form.
    return QString::fromStdString(NUMTEXT(row.num(column)));
}

QString dateText(const Row &row, std::string_view column)
{
    // A missing date gives an invalid QDate, whose text is empty.
    return row.FIELDGET(column).date().toString(QStringLiteral("yyyy.MM.dd"));
}

// The rate of a VAT key such as "A27": the number from its second character on.
double vatKeyRate(const QString &vatKey)
{
    return vatKey.mid(1).trimmed().toDouble();
}

// The calling number of a call record: its A number, else the line's number.
QString callingNumber(const Row &row)
{
    const QString a = text(row, "a_number");
    // An empty A number falls back to the line's own number (telszam).
    return a.isEmpty() ? text(row, "telszam") : a;
}

std::string idList(const std::vector<std::string> &ids)
{
    std::string list;
    for (const std::string &id : ids)
        list += (list.empty() ? "" : ",") + id;
    return list;
}

// Ids of the subscriber's unbilled call records.
std::vector<std::string> unbilledRecordIds(const std::string &subId)
{
    std::vector<std::string> ids;
    // Unbilled means szlazva is NULL.
    Result r = SQL("SELECT id FROM nf_invoices WHERE szlazva is NULL and sub_id=" + subId + " ORDER BY id");
    for (long i = 1; i <= r.LASTREC(); ++i)
        ids.push_back(NUMTEXT(r.GETROW(i).num("id")));
    return ids;
}

PreparedLine telephoneLine(const Row &row, const QString &name, double quantity, double unitPrice, const QString &unit)
{
    PreparedLine line;
    // Telephone lines get item id "11" and origin "T", and their comment is the record's date
    // range as "from-to".
    line.location = idText(row, "provlocation_id");
    line.itemId = QStringLiteral("11");
    line.name = name;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    line.vatRate = vatKeyRate(text(row, "vat_key"));
    line.code = text(row, "szj_num");
    line.unit = unit;
    line.origin = QStringLiteral("T");
    line.comment = dateText(row, "DATE_FROM") + "-" + dateText(row, "DATE_TO");
    line.nature = QStringLiteral("SERVICE");
    return line;
}

}  // namespace

std::vector<PreparedLine> DIJFELGYUJT(const std::string &subId, const QString &mode)
{
    if (!isId(subId))
        return {};
    // Only mode "A" selects products.csoport, because its HAVING clause filters on that column and
    // on the DijFt alias.
    const bool invoicing = mode == "A";
    std::string statement =
        "SELECT provlocations.id as HelyId, products.id as CikkId, products.nev as CikkNev, rates.db as Db, "
        "if(rates.eft <> 0, rates.eft, products.ft) as DijFt, products.afa as Afa, products.itj as Itj, "
        "products.me as Me, rates.kezdete as Kezdete, rates.lej as Lej, ";
    if (invoicing)
        statement += "products.csoport, ";
    statement += "IF(LENGTH(rates.comment)>0,rates.comment,products.comment) as comment, "
                 "products.NavLineNatureIndicator "
                 "FROM provlocations LEFT JOIN rates ON provlocations.id = rates.provlocation_id "
                 "LEFT JOIN products ON products.id = rates.product_id "
                 "WHERE rates.lej > curdate() and rates.kezdete <= curdate() and provlocations.sub_id="
                 + subId + " ";
    if (invoicing)
        statement += "having products.csoport !=8 and DijFt !=0 ";
    // collectInvoiceLines re-sorts the lines anyway; this order matters only to the other callers.
    statement += "ORDER by provlocations.id, products.itj, products.nev ";
    Result r = SQL(statement);
    std::vector<PreparedLine> lines;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        PreparedLine line;
        line.location = idText(row, "HelyId");
        line.itemId = idText(row, "CikkId");
        line.name = text(row, "CikkNev");
        line.quantity = row.num("Db");
        line.unitPrice = row.num("DijFt");
        line.vatRate = row.num("Afa");
        line.code = text(row, "Itj");
        line.unit = text(row, "Me");
        // Fee and discount lines carry origin "N", telephone lines "T".
        line.origin = QStringLiteral("N");
        line.start = dateText(row, "Kezdete");
        line.end = dateText(row, "Lej");
        line.comment = text(row, "comment");
        line.nature = text(row, "NavLineNatureIndicator");
        lines.push_back(line);
    }
    return lines;
}

std::vector<PreparedLine> TELFELGYUJT2020(const std::string &subId, std::vector<std::string> *recordIds)
{
    // The records are fixed first and summed by id, so that the lines and the
    // records the save marks are the same even while new records are imported.
    const std::vector<std::string> ids = isId(subId) ? unbilledRecordIds(subId) : std::vector<std::string>();
    // The ids are handed back even when empty, so the caller never keeps a list from an earlier
    // call.
    if (recordIds)
        *recordIds = ids;
    if (ids.empty())
        return {};
    // Rows must be both in the fixed id list and still unbilled. MIN and MAX pick one location and
    // A number, and the earliest start and latest end, per group.
    Result r = SQL("SELECT MIN(provlocation_id) as provlocation_id, telszam, MIN(a_number) as a_number, "
                   "MIN(description) as description, sum(netto) as Dijft, vat_key, MIN(szj_num) as szj_num, "
                   "MIN(DATE_FROM) as DATE_FROM, MAX(DATE_TO) as DATE_TO FROM nf_invoices "
                   "where nf_invoices.szlazva is NULL and sub_id=" + subId + " and id IN (" + idList(ids) + ") "
                   "group by telszam, nf_invoices.vat_key ");
    std::vector<PreparedLine> lines;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const double rate = vatKeyRate(text(row, "vat_key"));
        // Each group becomes one line of quantity 1 and unit "Db". Its unit price is BRUTTO2020
        // applied to the group's summed net at the key's rate.
        lines.push_back(telephoneLine(row, callingNumber(row) + " - telefon forgalmi díj", 1,
                                      BRUTTO2020(row.num("Dijft"), rate), QStringLiteral("Db")));
    }
    return lines;
}

std::vector<PreparedLine> KEDVEZMENYGYUJT(const std::vector<std::string> &locationIds)
{
    std::vector<PreparedLine> lines;
    // A location id that is not digits is skipped silently; each valid location gets its own
    // query.
    for (const std::string &location : locationIds) {
        if (!isId(location))
            continue;
        const std::string today = "rates.lej > curdate() and rates.kezdete <= curdate()";
        Result r = SQL(
            "SELECT rates.provlocation_id as HelyId, products.Id as CikkId, "
            "concat(csomag.Nev, ' {', products.Nev, '}') as Nev, "
            "CASE F_akcios_csomagok(rates.provlocation_id, akcios.focikk) WHEN 0 THEN 0 "
            "WHEN 1 THEN akcios.akcios_kedv WHEN 2 THEN akcios.duo_kedv ELSE akcios.trio_kedv END as Kedvezmeny, "
            "products.Afa, products.Itj, products.Me, products.NavLineNatureIndicator "
            "FROM rates JOIN products ON products.Id = rates.product_id "
            "JOIN akcios ON akcios.cikk = rates.product_id "
            "JOIN products AS csomag ON csomag.Id = akcios.focikk AND csomag.Csoport = 8 "
            "WHERE rates.provlocation_id=" + location + " and " + today + " and EXISTS (SELECT 1 FROM rates AS "
            "csomagdij WHERE csomagdij.provlocation_id = rates.provlocation_id AND csomagdij.product_id = "
            "akcios.focikk AND csomagdij.lej > curdate() AND csomagdij.kezdete <= curdate()) "
            "ORDER BY akcios.focikk, rates.id");
        for (long i = 1; i <= r.LASTREC(); ++i) {
            const Row row = r.GETROW(i);
            PreparedLine line;
            line.location = idText(row, "HelyId");
            line.itemId = idText(row, "CikkId");
            line.name = text(row, "Nev");
            line.quantity = 1;
            // The discount is taken as stored, sign included, with quantity 1.
            line.unitPrice = row.num("Kedvezmeny");
            line.vatRate = row.num("Afa");
            line.code = text(row, "Itj");
            line.unit = text(row, "Me");
            line.origin = QStringLiteral("N");
            line.nature = text(row, "NavLineNatureIndicator");
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<PreparedLine> TELFELGYUJT(const std::string &subId)
{
    std::vector<PreparedLine> lines;
    if (!isId(subId))
        return lines;
    // Records of group "KD" are left out here and summed into the connection-fee lines below.
    Result calls = SQL("SELECT provlocation_id, telszam, a_number, description, quantity, unit_price, netto, vat_key, "
                       "szj_num, DATE_FROM, DATE_TO FROM nf_invoices WHERE szlazva is NULL and sub_id=" + subId
                       + " AND INVOICE_GROUP_1 <> 'KD' ORDER BY id");
    for (long i = 1; i <= calls.LASTREC(); ++i) {
        const Row row = calls.GETROW(i);
        const double unitPrice = row.num("unit_price");
        const double seconds = row.num("quantity");
        // Without a unit price the quantity is seconds, billed in whole minutes.
        const double quantity = unitPrice == 0 ? (seconds != 0 ? std::trunc(seconds / 60) : 0)
                                               : row.num("netto") / unitPrice;
        lines.push_back(telephoneLine(row, callingNumber(row) + " " + text(row, "description"), quantity,
                                      BRUTTO(unitPrice, vatKeyRate(text(row, "vat_key"))), QStringLiteral("Perc")));
    }
    // Connection fees are one line per calling number, A number, tariff package and unit price,
    // ordered by each group's first record.
    Result fees = SQL("SELECT MIN(provlocation_id) as provlocation_id, telszam, a_number, TARIFF_PACKAGE, unit_price, "
                      "MIN(vat_key) as vat_key, MIN(szj_num) as szj_num, SUM(quantity) as quantity, "
                      "MIN(DATE_FROM) as DATE_FROM, MAX(DATE_TO) as DATE_TO FROM nf_invoices WHERE szlazva is NULL "
                      "and sub_id=" + subId + " AND INVOICE_GROUP_1 = 'KD' "
                      "GROUP BY telszam, a_number, TARIFF_PACKAGE, unit_price ORDER BY MIN(id)");
    for (long i = 1; i <= fees.LASTREC(); ++i) {
        const Row row = fees.GETROW(i);
        lines.push_back(telephoneLine(row, callingNumber(row) + " Kapcsolási díj", row.num("quantity"),
                                      BRUTTO(row.num("unit_price"), vatKeyRate(text(row, "vat_key"))),
                                      QStringLiteral("Db")));
    }
    return lines;
}

QString invoiceLineKey(const PreparedLine &line)
{
    QString suffix;
    // Codes 64.20.31 and 64.20.32 get "3" plus the name, other 64.20 codes get "0" when priced
    // above 0 and "1" otherwise, and every other code gets "4". Location "7", code "64.20.11" and
    // price 1500 give "764.20.110".
    if (line.code == "64.20.31" || line.code == "64.20.32")
        suffix = "3" + line.name;
    else if (line.code.startsWith("64.20"))
        suffix = line.unitPrice > 0 ? QStringLiteral("0") : QStringLiteral("1");
    else
        suffix = QStringLiteral("4");
    return line.location + line.code + suffix;
}

void sortInvoiceLines(std::vector<PreparedLine> &lines)
{
    std::vector<std::pair<QString, PreparedLine>> keyed;
    keyed.reserve(lines.size());
    // Each line is moved into its keyed pair, so `lines` holds moved-from values until the loop
    // below writes them back.
    for (PreparedLine &line : lines)
        keyed.emplace_back(invoiceLineKey(line), std::move(line));
    // Plain code-unit comparison: the key is compared as text, never as a number or by locale.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The vector keeps its size; only the order changes.
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = std::move(keyed[i].second);
}

std::vector<PreparedLine> collectInvoiceLines(const std::string &subId, std::vector<std::string> *phoneRecordIds)
{
    // Mode "A" applies the invoice filters: no group 8 packages and no items priced 0.
    std::vector<PreparedLine> lines = DIJFELGYUJT(subId, QStringLiteral("A"));
    for (PreparedLine &line : TELFELGYUJT2020(subId, phoneRecordIds))
        lines.push_back(std::move(line));
    // Discounts are collected for every location HELYFELGYUJT returns for the subscriber.
    for (PreparedLine &line : KEDVEZMENYGYUJT(HELYFELGYUJT(subId).ids))
        lines.push_back(std::move(line));
    // The sort is stable, so lines with equal keys keep the order of collection: fees, then phone
    // lines, then discounts, each in its query's order.
    sortInvoiceLines(lines);
    return lines;
}

}  // namespace kelvos
