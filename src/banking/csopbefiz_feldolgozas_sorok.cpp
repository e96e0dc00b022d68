/*
 * Turns bank_deposits rows into grid rows and back again. loadDepositRows reads the rows through
 * loadQuery and keeps each row's loaded status and invoice id beside the editable DepositGridRow,
 * and TRYAUTOIDENTIFYNEWBANKDEPOSITS then runs identifyDeposit over them. The clerk's edits go
 * through applyStatusChoice, markRow, assignSubscriber and the two already-paid buttons. Most of
 * these change only the row in memory, but storeStatus writes the table at once and updates
 * storedStatus to match. The second half serves the subscriber and invoice searches and the two
 * side grids, and the grid* parsers turn the grid's texts back into dates and numbers.
 */
#include "banking/csopbefiz_feldolgozas_sorok.h"

#include "data/sqlfunc.h"
#include "invoicing/csopszla.h"
#include "platform/ui.h"

#include <QRegularExpression>

namespace kelvos {

namespace {

// Subscriber text of rows that belong to no subscriber; gridNumber reads it as 0.
const char *const kNoSubscriber = "----";

std::string loadQuery(const DepositSzuro &filter)
{
    // IFNULL turns missing sub_id and invoice_id into 0, which the rest of the code reads as none;
    // both dates are formatted to fixed text for the grid.
    const std::string columns =
        "SELECT id, IFNULL(sub_id,0) AS sub_id, amount, DATE_FORMAT(deposit_date,'%Y-%m-%d') AS deposit_date, "
        "status, bank_id, bank, DATE_FORMAT(created,'%Y-%m-%d %H:%i:%s') AS created, csvrecord, "
        "IFNULL(invoice_id,0) AS invoice_id FROM bank_deposits ";
    // Subscriber mode lists only parked and reversed deposits whose deposit_date falls in the
    // filter's range; otherwise every new, reversed and already-paid row is listed whatever its
    // date. Both branches order by created and then id, so rows keep their import order.
    if (filter.subscriberMode)
        return columns + "WHERE (status='pause' OR status='storno') AND deposit_date BETWEEN " + sqlDate(filter.from)
               + " AND " + sqlDate(filter.to) + " ORDER BY created ASC, id ASC ";
    return columns + "WHERE status='new' OR status='storno' OR status='already_payed' ORDER BY created ASC, id ASC ";
}

bool isSource11(const DepositGridRow &row)
{
    // The bank id is compared as text; rows whose bank id reads "11" get the ugiro_ variants of
    // the already-paid statuses in markPayAnyway and markDoNotPay.
    return row.bankId == "11";
}

// Stores a status chosen by a button at once, guarded by the status read.
bool storeStatus(DepositSor &sor, const std::string &status)
{
    Result r = SQL("UPDATE bank_deposits SET status=" + sqlQuote(status) + " WHERE id="
                   + std::to_string(gridNumber(sor.row.id)));
    // On a network error the message box shows the driver's text, and storedStatus keeps its old
    // value.
    if (r.NETERR()) {
        ui::MSGBOX(QStringLiteral("A státusz mentése nem sikerült: ") + QString::fromStdString(r.errorText()),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return false;
    }
    // Keeps storedStatus equal to the value now in the table, as the field's contract in the
    // header requires.
    sor.storedStatus = status;
    return true;
}

}  // namespace

std::vector<DepositSor> loadDepositRows(const DepositSzuro &filter, bool *ok)
{
    Result r = SQL(loadQuery(filter));
    // ok only reports whether the query failed, and it may be null when the caller does not need
    // it.
    if (ok)
        *ok = !r.NETERR();
    std::vector<DepositSor> rows;
    // Result rows are 1-based, so GETROW runs from 1 to LASTREC inclusive.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        DepositSor sor;
        sor.row = depositGridRow(row.FIELDGET("id").integer(), row.FIELDGET("sub_id").integer(), row.num("amount"),
                                 row.text("deposit_date"), row.text("status"), int(row.num("bank_id")),
                                 row.text("bank"), row.text("created"), row.FIELDGET("csvrecord").str());
        // This is a snapshot taken before identification or any clerk edit can change row.status.
        sor.storedStatus = sor.row.status;
        sor.storedInvoiceId = row.FIELDGET("invoice_id").integer();
        rows.push_back(std::move(sor));
    }
    return rows;
}

void TRYAUTOIDENTIFYNEWBANKDEPOSITS(std::vector<DepositSor> &rows, const QDate &processingDay)
{
    // Only row is touched; storedStatus and storedInvoiceId keep their loaded values, so comparing
    // them with the row shows what identification changed.
    for (DepositSor &sor : rows)
        identifyDeposit(sor.row, processingDay);
}

const QStringList &statusComboTexts()
{
    // Matched by position with statusComboStatuses: entry 6 stands for processed, and entries 12
    // to 15 stand for the four already-paid variants. A new entry must take the same position in
    // both lists.
    static const QStringList texts{
        "- Új", "- Azonosított", "- Nem azonosított", "+ Idegen", "+ Üres", "+ Kifizetés", "(- Befizetett)",
        "- Sztornózott befizetés", "+ Egyéb", "- Kézi azonosítás", "+ Későbbre halasztva", "- Sztornó",
        "Már befiz. BEFIZ.!", "Már befiz. NEM BEFIZ.!", "Már.befiz.ugiro BEFIZ.!", "Már.bef.ugiro NEM BEFIZ.!"};
    return texts;
}

const std::vector<std::string> &statusComboStatuses()
{
    static const std::vector<std::string> statuses{
        "new",    "identified", "unknown", "foreign", "empty",  "payment", "processed", "processedstorno",
        "etc",    "manual",     "pause",   "storno",  "already_payed_but_payin", "already_payed_but_no",
        "ugiro_payed_but_payin", "ugiro_payed_but_no"};
    return statuses;
}

// Linear search. A status that is not in the list, such as plain already_payed, gives -1; for
// example, "pause" gives 10.
int statusComboIndex(const std::string &status)
{
    const auto &all = statusComboStatuses();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == status)
            return int(i);
    return -1;
}

// Resets the subscriber to the marker, so a row marked as foreign, empty, payment, etc or pause
// does not keep a subscriber that was identified earlier.
void markRow(DepositGridRow &row, const std::string &status, const std::string &text)
{
    row.status = status;
    row.subscriber = kNoSubscriber;
    row.text = text;
}

void markEtc(DepositGridRow &row)
{
    markRow(row, "etc", "-- EGYÉB --");
}

void markPause(DepositGridRow &row)
{
    markRow(row, "pause", "-- PARKOLTATVA KÉSOBBI FELDOLGOZÁSRA --");
}

bool applyStatusChoice(DepositGridRow &row, int index)
{
    // Only hand-chosen entries change the row. Entries 1, 2, 6, 7, 9 and 11 fall to default and
    // return false. Entry 0 resets the status but keeps the subscriber and text, and 12 to 15 copy
    // the status straight from statusComboStatuses, so 13 gives already_payed_but_no.
    switch (index) {
    case 0: row.status = "new"; return true;
    case 3: markRow(row, "foreign", "-- IDEGEN (Nem elofizeto) --"); return true;
    case 4: markRow(row, "empty", "-- ÜRES --"); return true;
    case 5: markRow(row, "payment", "-- KIFIZETÉS, UTALÁS --"); return true;
    case 8: markEtc(row); return true;
    case 10: markPause(row); return true;
    case 12: case 13: case 14: case 15: row.status = statusComboStatuses()[size_t(index)]; return true;
    default: return false;
    }
}

bool assignSubscriber(DepositSor &sor, long long subId, const std::string &text)
{
    DepositGridRow &row = sor.row;
    // A row that was once invoiced and is now "new" first needs the clerk's confirmation, and then
    // its invoice's megj is set to "Frozen: #" plus the row id. If that update fails, the row is
    // left unchanged.
    if (sor.storedInvoiceId > 0 && row.status == "new") {
        if (!ui::QUESTION(QStringLiteral("Már befizetett, de sztornózott tétel. Szeretnéd felülírni? Ha felülírod, "
                                         "akkor a befizetés többet nem lesz módosítható!"),
                          QStringLiteral("--- Indulhat? ---")))
            return false;
        Result r = SQL("UPDATE invoices SET megj=" + sqlQuote("Frozen: #" + row.id)
                       + " WHERE id=" + std::to_string(sor.storedInvoiceId));
        if (r.NETERR())
            return false;
    }
    if (row.subscriber != "????"
        && !ui::QUESTION(QStringLiteral("A befizetés rekord már azonosított. Szeretnéd felülírni?"),
                         QStringLiteral("--- Indulhat? ---")))
        return false;
    row.subscriber = std::to_string(subId);
    row.text = text;
    row.status = "manual";
    return true;
}

bool assignOfferedForRow(const std::string &status)
{
    // Exact string match. Any status not listed, including already_payed_but_no and the ugiro_
    // statuses, returns false.
    for (const char *s : {"identified", "manual", "unknown", "storno", "already_payed", "already_payed_but_payin"})
        if (status == s)
            return true;
    return false;
}

bool assignOfferedForSubscriber(const std::string &status)
{
    for (const char *s : {"identified", "manual", "unknown", "storno", "etc", "pause", "new"})
        if (status == s)
            return true;
    return false;
}

bool alreadyPaidButtonsShown(const std::string &status)
{
    // Covers plain already_payed and all four variants that the buttons themselves set, so the
    // buttons stay shown after one of them is pressed.
    for (const char *s : {"already_payed", "already_payed_but_payin", "already_payed_but_no", "ugiro_payed_but_payin",
                          "ugiro_payed_but_no"})
        if (status == s)
            return true;
    return false;
}

bool markPayAnyway(DepositSor &sor)
{
    // The table gets plain already_payed, while the grid row gets the payin variant chosen by
    // isSource11. When storing fails, the row keeps its old status.
    if (!storeStatus(sor, "already_payed"))
        return false;
    sor.row.status = isSource11(sor.row) ? "ugiro_payed_but_payin" : "already_payed_but_payin";
    return true;
}

bool markDoNotPay(DepositSor &sor)
{
    // The table gets already_payed_but_no for every source; only the grid row takes the ugiro_
    // variant when the bank id is "11".
    if (!storeStatus(sor, "already_payed_but_no"))
        return false;
    sor.row.status = isSource11(sor.row) ? "ugiro_payed_but_no" : "already_payed_but_no";
    return true;
}

std::string subscriberText(long long subId)
{
    // The LEFT JOINs keep subscribers who have no city or street, and only the first result row is
    // used. The text has the same shape as a searchCustomers hit.
    Result r = SQL("SELECT sub.AKTIV AS aktiv, sub.name AS name, sub.name2 AS name2, city.name AS city, "
                   "street.name AS street, sub.hsz AS hsz FROM subs AS sub "
                   "LEFT JOIN cities AS city ON city.id=sub.city_id "
                   "LEFT JOIN streets AS street ON street.id=sub.street_id WHERE sub.id="
                   + std::to_string(subId));
    if (r.LASTREC() == 0)
        return {};
    const Row row = r.GETROW(1);
    return "[" + row.text("aktiv") + "] " + row.text("name") + ", " + row.text("name2") + "; " + row.text("city")
           + ", " + row.text("street") + " " + row.text("hsz");
}

QDate gridDate(const std::string &text)
{
    // Accepts four, two and two digits separated by points, with an optional closing point, after
    // trimming. A match such as month 13 still passes the pattern, but QDate then gives an invalid
    // date.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.(\\d{2})\\.(\\d{2})\\.?$"));
    const QRegularExpressionMatch m = form.match(QString::fromStdString(text).trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<double> gridAmount(const std::string &text)
{
    const QString t = QString::fromStdString(text).trimmed();
    // Blank text and "-" read as 0 rather than as a failure.
    if (t.isEmpty() || t == "-")
        return 0.0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

long long gridNumber(const std::string &text)
{
    // Only 1 to 10 digits count after trimming. Markers such as "----", signs and longer numbers
    // all give 0, so 0 also means "no number".
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    const QString t = QString::fromStdString(text).trimmed();
    return digits.match(t).hasMatch() ? t.toLongLong() : 0;
}

}  // namespace kelvos

namespace kelvos {

namespace {

std::string likeText(const QString &text)
{
    // Escapes LIKE wildcards in the typed text and wraps it in % on both sides, so "abc" matches
    // anywhere in the column.
    return sqlQuote("%" + sqlLikeEscape(text.trimmed().toStdString()) + "%");
}

// Reads the first three columns of each result row by position, converted to text and trimmed.
// Both side grids use it, and their queries select exactly three columns.
std::vector<QStringList> threeColumns(const std::string &query)
{
    std::vector<QStringList> rows;
    Result r = SQL(query);
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        rows.push_back({QString::fromStdString(AUTOCONVERT(row.FIELDGET(1))).trimmed(),
                        QString::fromStdString(AUTOCONVERT(row.FIELDGET(2))).trimmed(),
                        QString::fromStdString(AUTOCONVERT(row.FIELDGET(3))).trimmed()});
    }
    return rows;
}

}  // namespace

bool CustomerFields::empty() const
{
    // Fields holding only whitespace count as empty, so a form of spaces runs no query.
    for (const QString *f : {&id, &name, &city, &street, &house})
        if (!f->trimmed().isEmpty())
            return false;
    return true;
}

std::vector<CustomerHit> searchCustomers(const CustomerFields &f)
{
    // An empty form returns no hits instead of listing the first 20 subscribers.
    if (f.empty())
        return {};
    std::string query = "SELECT sub.id as id, sub.AKTIV as aktiv, sub.name as name, sub.name2 as name2, "
                        "city.name as city, street.name as street, sub.hsz as hsz FROM subs as sub "
                        "LEFT JOIN cities as city ON city.id=sub.city_id "
                        "LEFT JOIN streets as street ON street.id=sub.street_id WHERE 1=1 ";
    if (!f.id.trimmed().isEmpty())
        query += " AND sub.id = " + std::to_string(gridNumber(f.id.toStdString()));
    if (!f.name.trimmed().isEmpty())
        query += " AND sub.name LIKE " + likeText(f.name);
    if (!f.city.trimmed().isEmpty())
        query += " AND city.name LIKE " + likeText(f.city);
    if (!f.street.trimmed().isEmpty())
        query += " AND street.name LIKE " + likeText(f.street);
    if (!f.house.trimmed().isEmpty())
        query += " AND sub.hsz LIKE " + likeText(f.house);
    // city and street refer to the select's aliases, and LIMIT caps the list at 20 hits.
    query += " ORDER BY sub.name ASC, city ASC, street ASC LIMIT 0,20 ";
    std::vector<CustomerHit> hits;
    Result r = SQL(query);
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        hits.push_back({row.FIELDGET("id").integer(),
                        "[" + row.text("aktiv") + "] " + row.text("name") + ", " + row.text("name2") + "; "
                            + row.text("city") + ", " + row.text("street") + " " + row.text("hsz")});
    }
    return hits;
}

std::vector<CustomerHit> searchByInvoiceNumber(const QString &number, bool archive)
{
    // Numbers shorter than six characters after trimming are not searched.
    if (number.trimmed().size() < 6)
        return {};
    Result r = SQL(std::string("SELECT sub_id, biz, datum, nev, irsz, varos, utca, hsz FROM ")
                   + (archive ? "invoices_archive" : "invoices") + " WHERE tipus='SZAMLA' AND nev<>'' AND biz="
                   + sqlQuote(number.trimmed().toStdString()) + " ORDER BY nev ASC LIMIT 0,1 ");
    if (r.LASTREC() == 0)
        return {};
    // Only the first matching invoice that has a name, in name order, is used. Its subscriber is
    // then searched by id alone, so the hit's text matches the subscriber search.
    const long long sub = r.GETROW(1).FIELDGET("sub_id").integer();
    CustomerFields byId;
    byId.id = QString::number(sub);
    return searchCustomers(byId);
}

std::vector<QStringList> depositHistory(long long subId)
{
    // Sums the lines with jel 'B' for each document number, taking the latest date and note,
    // newest first. All current rows come first, followed by at most 30 archived ones.
    const std::string select = "SELECT DATE_FORMAT(MAX(datum),'%Y.%m.%d') AS datum, ROUND(SUM(ft)) AS ft, "
                               "MAX(megj) AS megj FROM ";
    const std::string where = " WHERE sub_id=" + std::to_string(subId) + " AND jel='B' GROUP BY biz "
                              "ORDER BY MAX(datum) DESC, biz DESC";
    std::vector<QStringList> rows = threeColumns(select + "invoices" + where);
    for (QStringList &row : threeColumns(select + "invoices_archive" + where + " LIMIT 30"))
        rows.push_back(std::move(row));
    return rows;
}

std::vector<QStringList> lastBills(long long subId)
{
    // Sums the lines with jel 'S' of each invoice as db*ft and returns the 10 newest; only the
    // current invoices table is read.
    return threeColumns("SELECT DATE_FORMAT(MAX(datum),'%Y.%m.%d') AS datum, biz, ROUND(SUM(db*ft)) AS osszeg "
                        "FROM invoices WHERE sub_id=" + std::to_string(subId) + " AND jel='S' GROUP BY biz "
                        "ORDER BY MAX(datum) DESC, biz DESC LIMIT 10");
}

}  // namespace kelvos
