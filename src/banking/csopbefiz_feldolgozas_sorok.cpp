#include "banking/csopbefiz_feldolgozas_sorok.h"

#include "data/sqlfunc.h"
#include "platform/ui.h"

#include <QRegularExpression>

namespace kelvos {

namespace {

const char *const kNoSubscriber = "----";

std::string loadQuery(const DepositSzuro &filter)
{
    const std::string columns =
        "SELECT id, IFNULL(sub_id,0) AS sub_id, amount, DATE_FORMAT(deposit_date,'%Y-%m-%d') AS deposit_date, "
        "status, bank_id, bank, DATE_FORMAT(created,'%Y-%m-%d %H:%i:%s') AS created, csvrecord, "
        "IFNULL(invoice_id,0) AS invoice_id FROM bank_deposits ";
    if (filter.subscriberMode)
        return columns + "WHERE (status='pause' OR status='storno') AND deposit_date BETWEEN " + sqlDate(filter.from)
               + " AND " + sqlDate(filter.to) + " ORDER BY created ASC, id ASC ";
    return columns + "WHERE status='new' OR status='storno' OR status='already_payed' ORDER BY created ASC, id ASC ";
}

bool isSource11(const DepositGridRow &row)
{
    return row.bankId == "11";
}

// Stores a status chosen by a button at once, guarded by the status read.
bool storeStatus(DepositSor &sor, const std::string &status)
{
    Result r = SQL("UPDATE bank_deposits SET status=" + sqlQuote(status) + " WHERE id="
                   + std::to_string(gridNumber(sor.row.id)));
    if (r.NETERR()) {
        ui::MSGBOX(QStringLiteral("A státusz mentése nem sikerült: ") + QString::fromStdString(r.errorText()),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return false;
    }
    sor.storedStatus = status;
    return true;
}

}  // namespace

std::vector<DepositSor> loadDepositRows(const DepositSzuro &filter, bool *ok)
{
    Result r = SQL(loadQuery(filter));
    if (ok)
        *ok = !r.NETERR();
    std::vector<DepositSor> rows;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        DepositSor sor;
        sor.row = depositGridRow(row.FIELDGET("id").integer(), row.FIELDGET("sub_id").integer(), row.num("amount"),
                                 row.text("deposit_date"), row.text("status"), int(row.num("bank_id")),
                                 row.text("bank"), row.text("created"), row.FIELDGET("csvrecord").str());
        sor.storedStatus = sor.row.status;
        sor.storedInvoiceId = row.FIELDGET("invoice_id").integer();
        rows.push_back(std::move(sor));
    }
    return rows;
}

void TRYAUTOIDENTIFYNEWBANKDEPOSITS(std::vector<DepositSor> &rows, const QDate &processingDay)
{
    for (DepositSor &sor : rows)
        identifyDeposit(sor.row, processingDay);
}

const QStringList &statusComboTexts()
{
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

int statusComboIndex(const std::string &status)
{
    const auto &all = statusComboStatuses();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == status)
            return int(i);
    return -1;
}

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
    for (const char *s : {"already_payed", "already_payed_but_payin", "already_payed_but_no", "ugiro_payed_but_payin",
                          "ugiro_payed_but_no"})
        if (status == s)
            return true;
    return false;
}

bool markPayAnyway(DepositSor &sor)
{
    if (!storeStatus(sor, "already_payed"))
        return false;
    sor.row.status = isSource11(sor.row) ? "ugiro_payed_but_payin" : "already_payed_but_payin";
    return true;
}

bool markDoNotPay(DepositSor &sor)
{
    if (!storeStatus(sor, "already_payed_but_no"))
        return false;
    sor.row.status = isSource11(sor.row) ? "ugiro_payed_but_no" : "already_payed_but_no";
    return true;
}

std::string subscriberText(long long subId)
{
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
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.(\\d{2})\\.(\\d{2})\\.?$"));
    const QRegularExpressionMatch m = form.match(QString::fromStdString(text).trimmed());
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<double> gridAmount(const std::string &text)
{
    const QString t = QString::fromStdString(text).trimmed();
    if (t.isEmpty() || t == "-")
        return 0.0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

long long gridNumber(const std::string &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
    const QString t = QString::fromStdString(text).trimmed();
    return digits.match(t).hasMatch() ? t.toLongLong() : 0;
}

}  // namespace kelvos
