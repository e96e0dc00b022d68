// The desk's search statement: the conditions of the search boxes and the
// query of each entry of the filter list, and the bounded run that keeps the
// search fast on a large register.
#include "desk/pult.h"

#include "data/sqlfunc.h"
#include "platform/text.h"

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

// A settlement or street name condition as a condition on the id: the same rows as
// "cities.name LIKE ..." on the joined row, but the name is tested once per
// settlement instead of once per subscriber.
std::string placeIn(const std::string &idColumn, const char *table, const QString &text)
{
    return " AND " + idColumn + " IN (SELECT " + table + ".id FROM " + table + " WHERE " + table + ".name LIKE "
           + likeQuoted(text, true) + ")";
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

// The subscribers are read before their settlement and street: in name order
// through subs_desk, so that a search stops at the rows the limit can reach.
// (Left to itself the optimizer starts from the few settlements and fetches
// every subscriber through the settlement index, several times slower.)
// Settlement and street conditions are tested on the ids (see placeIn).
const char *const kSubsFrom = "from subs STRAIGHT_JOIN cities on subs.city_id = cities.id "
                              "STRAIGHT_JOIN streets ON subs.street_id = streets.id ";

// Every service location with its subscriber, if any. The locations are read
// first (one pass), not through the settlement index one by one.
const char *const kLocationsFrom =
    "from provlocations AS provs LEFT join subs ON provs.sub_id = subs.id "
    "STRAIGHT_JOIN cities ON provs.city_id = cities.id STRAIGHT_JOIN streets ON provs.street_id = streets.id ";

const char *const kCampaignLocationsFrom =
    "from provlocations AS provs LEFT join subs ON provs.sub_id = subs.id "
    "INNER join cities ON provs.city_id = cities.id INNER join streets ON provs.street_id = streets.id "
    "LEFT join campaigns ON campaigns.sub_id = subs.id ";

// The locations that have a subscriber, read from the subscribers in name
// order. They give the name bound of filter 12 (locations without a subscriber
// sort first, so leaving them out never lowers the bound), and its rows when a
// condition on the subscriber leaves those locations out anyway.
const char *const kLocationsOfSubsFrom =
    "from subs STRAIGHT_JOIN provlocations AS provs ON provs.sub_id = subs.id "
    "STRAIGHT_JOIN cities ON provs.city_id = cities.id STRAIGHT_JOIN streets ON provs.street_id = streets.id ";

const char *const kDefaultOrder = " ORDER BY subs.name, cities.name, streets.name, subs.HSZ ";

// The parts of one filter's query.
struct FilterQuery {
    std::string status = "subs.AKTIV";
    std::string hsz = "subs.HSZ";
    std::string kieg;  // empty: the base column
    std::string from = kSubsFrom;
    std::string boundFrom;  // the rows the name bound is taken from, when not `from`
    std::string city = "subs.city_id", street = "subs.street_id";  // whose settlement and street the boxes test
    std::string where;
    std::string orderBy = kDefaultOrder;
    bool kiegFilters = false;  // sKieg applies to this filter
    bool byName = true;        // ordered by the subscriber's name first
};

// `subsCondition`: a box sets a condition on the subscriber (status, id or name).
FilterQuery filterQuery(int filter, bool stateGiven, bool subsCondition)
{
    FilterQuery q;
    switch (filter) {
    case 2: q.where = statusIs("A"); break;
    case 3: q.where = statusIs("S"); break;
    case 4: q.where = statusIs("M"); break;
    case 5: q.where = statusIs("L"); break;
    case 6:
    case 7:
        q.from += "STRAIGHT_JOIN phones ON subs.id = phones.sub_id ";
        q.where = " AND phones.telszam > ''";
        if (filter == 7)
            q.where += " AND phones.status = ''";
        q.kieg = "phones.telszam";
        q.kiegFilters = true;
        break;
    case 8:
        q.from += "STRAIGHT_JOIN rates ON subs.id = rates.sub_id STRAIGHT_JOIN products ON rates.product_id = products.Id ";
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
        q.byName = false;
        q.kiegFilters = true;
        break;
    case 11:
        q.from += "INNER join events ON events.sub_id = subs.id ";
        q.where = " and events.panaszkat = " + sqlQuote("Minőségi");
        q.status = "events.DATUM";
        q.kieg = "events.panasz";
        q.orderBy = " ORDER BY events.datum desc, subs.name, cities.name, streets.name, subs.HSZ ";
        q.byName = false;
        q.kiegFilters = true;
        break;
    case 12:
        q.from = subsCondition ? kLocationsOfSubsFrom : kLocationsFrom;
        q.boundFrom = kLocationsOfSubsFrom;
        q.hsz = "provs.HSZ";
        q.city = "provs.city_id";
        q.street = "provs.street_id";
        break;
    case 13:
        q.from = kCampaignLocationsFrom;
        q.hsz = "provs.HSZ";
        q.city = "provs.city_id";
        q.street = "provs.street_id";
        q.where = " AND campaigns.id IS NOT NULL AND campaigns.processed=0 ";
        q.kieg = "campaigns.campaign_id";
        q.orderBy = " ";
        q.byName = false;
        break;
    case 14:
        // One row per subscriber with an individual price in force or ended less than a month ago
        // (a semi-join: the rows of joining the fee items and grouping by subscriber, without the grouping).
        q.where = " AND subs.id IN (SELECT rates.sub_id FROM rates WHERE rates.eft>0"
                  " AND rates.lej>=(DATE_ADD(CURDATE(), INTERVAL -1 MONTH))) ";
        q.kieg = "'egyedi ár'";
        q.kiegFilters = true;
        break;
    case 15:
        q.from = "from subs LEFT join cities on subs.city_id = cities.id LEFT join streets ON subs.street_id = streets.id ";
        // The database function decides; the NOT EXISTS before it (the same test, as an index
        // look-up) spares calling it for the many subscribers who have fee items in force.
        q.where = " AND NOT EXISTS (SELECT 1 FROM provlocations AS pl JOIN rates AS r ON r.provlocation_id = pl.id"
                  " WHERE pl.sub_id = subs.id AND r.kezdete <= CURDATE() AND r.lej >= CURDATE())"
                  " AND F_hany_aktiv_dijtetele_van_subnak(subs.id)=0 ";
        if (!stateGiven)
            q.where += statusIs("A");
        q.orderBy = " ";
        q.byName = false;
        q.kiegFilters = true;
        break;
    case 16: q.where = statusIs("U"); break;
    case 17: q.where = " AND subs.billing_cycle = " + sqlQuote("Kézi"); break;
    case 18: q.where = " AND subs.billing_cycle = " + sqlQuote("Időszakos"); break;
    default: break;
    }
    return q;
}

// A search as the pieces of its statement.
struct SearchStatement {
    std::string select, from, boundFrom, where, orderBy, limit;
    bool byName = false;
    std::string text(const std::string &extraCondition = {}) const
    {
        return select + from + where + extraCondition + orderBy + limit;
    }
    // The name in the limit-th row in name order: the largest name when fewer rows qualify, "" when none do.
    std::string nameBound() const
    {
        return "SELECT MAX(f.n) AS n FROM (SELECT subs.name AS n " + (boundFrom.empty() ? from : boundFrom) + where
               + " ORDER BY subs.name " + limit + ") AS f";
    }
};

std::optional<SearchStatement> searchStatement(const PultSearch &s)
{
    if (s.limit <= 0 || s.kieg == "-")
        return std::nullopt;
    const bool stateGiven = !s.state.trimmed().isEmpty();
    const bool subsCondition = stateGiven || !s.id.trimmed().isEmpty() || !s.name.isEmpty();
    const FilterQuery q = filterQuery(s.filter, stateGiven, subsCondition);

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
        where += placeIn(q.city, "cities", s.varos);
    if (!s.utca.isEmpty())
        where += placeIn(q.street, "streets", s.utca);
    if (!s.hsz.trimmed().isEmpty())
        where += " AND " + q.hsz + " LIKE " + likeQuoted(s.hsz.trimmed(), false);

    // sKieg filters the extra column. The column is not an aggregate, so its condition is
    // written in WHERE on the column's expression (the rows a HAVING on it would keep), where
    // it does not stop the search at the limit.
    std::string kieg = q.kieg;
    if (kieg.empty())
        kieg = s.payModes ? "CONCAT(subs.FIZMOD, ', ', subs.szla_kezbesites)" : "''";
    if (!s.kieg.isEmpty()) {
        if (s.filter == 9) {
            const auto bound = amountNumber(s.kieg);
            if (!bound)
                return std::nullopt;
            where += " AND " + kieg + " < " + NUMTEXT(*bound);
        } else if (q.kiegFilters) {
            where += " AND " + kieg + " LIKE " + likeQuoted(s.kieg, true);
        }
    }

    SearchStatement st;
    st.select = "Select " + q.status + " as Status, subs.id as Pkod, subs.name as Nev, cities.name as Varos, "
                "streets.name as Utca, " + q.hsz + " as Hsz, " + kieg + " as kieg, subs.billing_cycle as billing_cycle ";
    st.from = q.from;
    st.boundFrom = q.boundFrom;
    st.where = where + q.where;
    st.orderBy = q.orderBy;
    st.limit = " limit " + std::to_string(s.limit);
    st.byName = q.byName;
    return st;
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
    const auto st = searchStatement(s);
    return st ? std::optional<std::string>(st->text()) : std::nullopt;
}

std::optional<Result> PULTGRID_SELECT(const PultSearch &s)
{
    const auto st = searchStatement(s);
    if (!st)
        return std::nullopt;
    if (!st->byName)
        return SQL(st->text());
    // The rows come in name order, so every row of the result has a name no greater than the
    // limit-th name: reading only those spares sorting the whole register on every keystroke.
    Result bound = SQL(st->nameBound());
    if (bound.NETERR())
        return bound;
    const std::string name = rtrim(bound.GETROW(1).FIELDGET(1).str());
    return SQL(st->text(" AND (subs.name <= " + sqlQuote(name) + " OR subs.name IS NULL)"));
}

}  // namespace kelvos
