// The desk's search statement: the conditions of the search boxes and the
// query of each entry of the filter list.
#include "desk/pult.h"

#include "data/sqlfunc.h"

#include <QRegularExpression>

namespace kelvos {

namespace {

// The typed text as a LIKE pattern between quotes: the wildcards and the
// escape character typed by the clerk stand for themselves.
std::string likeQuoted(const QString &text, bool leadingWildcard)
{
    std::string pattern = leadingWildcard ? "%" : "";
    for (char c : text.toStdString()) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return sqlQuote(pattern + "%");
}

// A subscriber id typed by the clerk: digits only.
std::optional<long long> idNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

// A balance bound typed into sKieg: an optional sign, digits, decimals after "." or ",".
std::optional<double> amountNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]{1,12}([.,][0-9]{1,4})?$"));
    QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    return t.replace(',', '.').toDouble();
}

std::string statusIs(const char *code)
{
    return " AND subs.AKTIV = " + sqlQuote(code);
}

// The balance of the current ledger: payments + opening balance - invoices, voided documents left out.
const char *const kBalance =
    "(IFNULL((SELECT SUM(b.ft) FROM invoices AS b WHERE b.sub_id = subs.id AND b.jel = 'B' AND b.storno <> 'F'), 0)"
    " + subs.nyitoft"
    " - IFNULL((SELECT SUM(s.db * s.ft) FROM invoices AS s WHERE s.sub_id = subs.id AND s.jel = 'S' AND s.storno <> 'F'), 0))";

const char *const kSubsFrom =
    "from subs INNER join cities on subs.city_id = cities.id INNER join streets ON subs.street_id = streets.id ";
const char *const kLocationsFrom =
    "from provlocations AS provs LEFT join subs ON provs.sub_id = subs.id "
    "INNER join cities ON provs.city_id = cities.id INNER join streets ON provs.street_id = streets.id ";
const char *const kDefaultOrder = " ORDER BY subs.name, cities.name, streets.name, subs.HSZ ";

// The parts of one filter's query.
struct FilterQuery {
    std::string status = "subs.AKTIV";
    std::string hsz = "subs.HSZ";
    std::string kieg;  // empty: the base column
    std::string from = kSubsFrom;
    std::string where;
    std::string groupBy;
    std::string orderBy = kDefaultOrder;
    bool kiegFilters = false;  // sKieg applies to this filter
};

FilterQuery filterQuery(int filter, bool stateGiven)
{
    FilterQuery q;
    switch (filter) {
    case 2: q.where = statusIs("A"); break;
    case 3: q.where = statusIs("S"); break;
    case 4: q.where = statusIs("M"); break;
    case 5: q.where = statusIs("L"); break;
    case 6:
    case 7:
        q.from += "INNER join phones ON subs.id = phones.sub_id ";
        q.where = " AND phones.telszam > ''";
        if (filter == 7)
            q.where += " AND phones.status = ''";
        q.kieg = "phones.telszam";
        q.kiegFilters = true;
        break;
    case 8:
        q.from += "INNER join rates ON subs.id = rates.sub_id INNER join products ON rates.product_id = products.Id ";
        q.where = " AND products.itj = '64.20.18'";
        q.kieg = "products.nev";
        q.kiegFilters = true;
        break;
    case 9:
        q.kieg = kBalance;
        break;
    case 10:
        q.from += "INNER join events ON events.sub_id = subs.id ";
        q.where = " and events.elhar is null ";
        q.kieg = "events.DATUM";
        q.orderBy = " ORDER BY events.datum, subs.name, cities.name, streets.name, subs.HSZ ";
        q.kiegFilters = true;
        break;
    case 11:
        q.from += "INNER join events ON events.sub_id = subs.id ";
        q.where = " and events.panaszkat = " + sqlQuote("Minőségi");
        q.status = "events.DATUM";
        q.kieg = "events.panasz";
        q.orderBy = " ORDER BY events.datum desc, subs.name, cities.name, streets.name, subs.HSZ ";
        q.kiegFilters = true;
        break;
    case 12:
        q.from = kLocationsFrom;
        q.hsz = "provs.HSZ";
        break;
    case 13:
        q.from = kLocationsFrom;
        q.from += "LEFT join campaigns ON campaigns.sub_id = subs.id ";
        q.hsz = "provs.HSZ";
        q.where = " AND campaigns.id IS NOT NULL AND campaigns.processed=0 ";
        q.kieg = "campaigns.campaign_id";
        q.orderBy = " ";
        break;
    case 14:
        q.from += "INNER join rates ON subs.id = rates.sub_id ";
        q.where = " AND rates.eft>0 AND rates.lej>=(DATE_ADD(CURDATE(), INTERVAL -1 MONTH)) ";
        q.groupBy = " GROUP BY subs.id ";
        q.kieg = "'egyedi ár'";
        q.kiegFilters = true;
        break;
    case 15:
        q.from = "from subs LEFT join cities on subs.city_id = cities.id LEFT join streets ON subs.street_id = streets.id ";
        q.where = " AND F_hany_aktiv_dijtetele_van_subnak(subs.id)=0 ";
        if (!stateGiven)
            q.where += statusIs("A");
        q.orderBy = " ";
        q.kiegFilters = true;
        break;
    case 16: q.where = statusIs("U"); break;
    case 17: q.where = " AND subs.billing_cycle = " + sqlQuote("Kézi"); break;
    case 18: q.where = " AND subs.billing_cycle = " + sqlQuote("Időszakos"); break;
    default: break;
    }
    return q;
}

}  // namespace

const QStringList &PULTFILTERS()
{
    static const QStringList filters{
        "Összes", "Aktív", "Szüneteltet", "Megszűnt", "Letiltott", "Telefonos előfizetők", "Deaktivált telefonok",
        "Internet előfizetők", "Egyenlegek", "Lezáratlan hibajegyek", "Minőségi hibajegyek", "Szolg hely szerint",
        "Kampányban vannak (feldolgozatlan)", "Egyedi árasok", "Díjtétel nélküliek", "Új (még nem aktív)",
        "Kézi számlázás", "Időszakos számlázás"};
    return filters;
}

std::optional<std::string> PULTGRID_SQL(const PultSearch &s)
{
    if (s.limit <= 0 || s.kieg == "-")
        return std::nullopt;
    const bool stateGiven = !s.state.trimmed().isEmpty();
    const FilterQuery q = filterQuery(s.filter, stateGiven);

    std::string where = "where 1=1 ";
    if (stateGiven)
        where += " AND subs.AKTIV = " + sqlQuote(s.state.trimmed().toStdString());
    if (!s.id.trimmed().isEmpty()) {
        const auto id = idNumber(s.id);
        if (!id)
            return std::nullopt;
        where += " AND subs.Id = " + sqlQuote(std::to_string(*id));
    }
    if (!s.name.isEmpty())
        where += " AND subs.Name LIKE " + likeQuoted(s.name, true);
    if (!s.varos.isEmpty())
        where += " AND cities.name LIKE " + likeQuoted(s.varos, true);
    if (!s.utca.isEmpty())
        where += " AND streets.name LIKE " + likeQuoted(s.utca, true);
    if (!s.hsz.trimmed().isEmpty())
        where += " AND " + q.hsz + " LIKE " + likeQuoted(s.hsz.trimmed(), false);

    std::string having;
    if (!s.kieg.isEmpty()) {
        if (s.filter == 9) {
            const auto bound = amountNumber(s.kieg);
            if (!bound)
                return std::nullopt;
            having = " HAVING kieg < " + NUMTEXT(*bound);
        } else if (q.kiegFilters) {
            having = " HAVING kieg LIKE " + likeQuoted(s.kieg, true);
        }
    }

    std::string kieg = q.kieg;
    if (kieg.empty())
        kieg = s.payModes ? "CONCAT(subs.FIZMOD, ', ', subs.szla_kezbesites)" : "''";

    return "Select " + q.status + " as Status, subs.id as Pkod, subs.name as Nev, cities.name as Varos, "
           "streets.name as Utca, " + q.hsz + " as Hsz, " + kieg + " as kieg, subs.billing_cycle as billing_cycle "
           + q.from + where + q.where + q.groupBy + having + q.orderBy + " limit " + std::to_string(s.limit);
}

}  // namespace kelvos
