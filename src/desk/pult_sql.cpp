// The desk's search statement: the conditions of the search boxes and the
// query of each entry of the filter list, and the bounded run that keeps the
// search fast on a large register.
#include "desk/pult.h"

#include "data/sqlfunc.h"
#include "platform/text.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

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

// The settlements or streets whose name contains the typed text.
std::string placeIds(const char *table, const QString &text)
{
    return std::string("SELECT ") + table + ".id FROM " + table + " WHERE " + table + ".name LIKE "
           + likeQuoted(text, true);
}

// A settlement or street name condition as a condition on the id: the same rows as
// "cities.name LIKE ..." on the joined row, but the name is tested once per
// settlement instead of once per subscriber. `resolved` is the id list already
// read (see resolvePlaces), else the ids are read by a subquery.
std::string placeIn(const std::string &idColumn, const char *table, const QString &text,
                    const std::optional<std::string> &resolved)
{
    return " AND " + idColumn + " IN (" + (resolved ? *resolved : placeIds(table, text)) + ")";
}

std::string statusIs(const char *code)
{
    return " AND subs.AKTIV = " + sqlQuote(code);
}

// The balance of the current ledger (payments + opening balance - invoices, voided documents
// left out), as the triggers of the ledger keep it per subscriber in subs_desk_state.
const char *const kBalance = "desk.egyenleg";
const char *const kBalanceJoin = "STRAIGHT_JOIN subs_desk_state AS desk ON desk.sub_id = subs.id ";
// Below this many subscribers under a balance bound the search starts from the balance index.
constexpr int kRareBalance = 2000;

// The subscribers are read before their settlement and street: in name order
// through subs_desk, so that a search stops at the rows the limit can reach.
// (Left to itself the optimizer starts from the few settlements and fetches
// every subscriber through the settlement index, several times slower.)
// Settlement and street conditions are tested on the ids (see placeIn).
const char *const kSubsFrom = "from subs STRAIGHT_JOIN cities on subs.city_id = cities.id "
                              "STRAIGHT_JOIN streets ON subs.street_id = streets.id ";

const char *const kCampaignLocationsFrom =
    "from provlocations AS provs LEFT join subs ON provs.sub_id = subs.id "
    "INNER join cities ON provs.city_id = cities.id INNER join streets ON provs.street_id = streets.id "
    "LEFT join campaigns ON campaigns.sub_id = subs.id ";

// The locations without a subscriber: they come first in name order (their name is NULL).
// The triggers list them in desk_orphan_locations; the join with subs keeps only those still without one.
const char *const kOrphanLocationsFrom =
    "from desk_orphan_locations AS orphan STRAIGHT_JOIN provlocations AS provs ON provs.id = orphan.provlocation_id "
    "LEFT join subs ON provs.sub_id = subs.id "
    "STRAIGHT_JOIN cities ON provs.city_id = cities.id STRAIGHT_JOIN streets ON provs.street_id = streets.id ";

// The locations that have a subscriber, read from the subscribers in name
// order. They give the name bound of filter 12 (locations without a subscriber
// sort first, so leaving them out never lowers the bound), and its rows after
// those without a subscriber.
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
    std::string orphanFrom;  // filter 12: the locations without a subscriber, listed first
    std::string city = "subs.city_id", street = "subs.street_id";  // whose settlement and street the boxes test
    std::string where;
    std::string orderBy = kDefaultOrder;
    bool kiegFilters = false;  // sKieg applies to this filter
    bool byName = true;        // ordered by the subscriber's name first
    bool bounded = true;       // byName: worth reading the name bound first
};

// `subsCondition`: a box sets a condition on the subscriber (status, id or name).
FilterQuery filterQuery(int filter, const QString &state, bool subsCondition)
{
    const bool stateGiven = !state.isEmpty();
    FilterQuery q;
    switch (filter) {
    case 2: q.where = statusIs("A"); break;
    case 3: q.where = statusIs("S"); break;
    case 4: q.where = statusIs("M"); break;
    case 5: q.where = statusIs("L"); break;
    case 6:
        q.from += "STRAIGHT_JOIN phones ON subs.id = phones.sub_id ";
        q.where = " AND phones.telszam > ''";
        q.kieg = "phones.telszam";
        q.kiegFilters = true;
        break;
    case 7:
        // The numbers without a status are a few thousand: read from phones_status and sorted,
        // rather than testing the subscribers one by one in name order.
        q.from = "from phones STRAIGHT_JOIN subs ON subs.id = phones.sub_id "
                 "STRAIGHT_JOIN cities on subs.city_id = cities.id STRAIGHT_JOIN streets ON subs.street_id = streets.id ";
        q.where = " AND phones.telszam > '' AND phones.status = ''";
        q.kieg = "phones.telszam";
        q.kiegFilters = true;
        q.bounded = false;
        break;
    case 8:
        q.from += "STRAIGHT_JOIN rates ON subs.id = rates.sub_id STRAIGHT_JOIN products ON rates.product_id = products.Id ";
        q.where = " AND products.itj = '64.20.18'";
        q.kieg = "products.nev";
        q.kiegFilters = true;
        break;
    case 9:
        q.from += kBalanceJoin;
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
        // Locations without a subscriber first (when no condition on the subscriber leaves them
        // out), then the subscribers' locations in name order: UNION ALL of the two.
        q.from = kLocationsOfSubsFrom;
        if (!subsCondition)
            q.orphanFrom = kOrphanLocationsFrom;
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
        // In name order from subs_desk, each subscriber looked up in the set read from
        // rates_individual: left to itself the optimizer sorts every such subscriber's row.
        q.from = "from subs FORCE INDEX (subs_desk) STRAIGHT_JOIN cities on subs.city_id = cities.id "
                 "STRAIGHT_JOIN streets ON subs.street_id = streets.id ";
        break;
    case 15:
        // The candidates come from the maintained fee-item date (subscribers who may be without a
        // fee item in force today); the NOT EXISTS is the count of
        // F_hany_aktiv_dijtetele_van_subnak being 0, tested on each candidate.
        q.from = "from subs_desk_state AS desk STRAIGHT_JOIN subs ON subs.id = desk.sub_id "
                 "LEFT join cities on subs.city_id = cities.id LEFT join streets ON subs.street_id = streets.id ";
        q.where = " AND desk.aktiv = " + sqlQuote(stateGiven ? state.toStdString() : "A")
                  + " AND desk.dijtetel_nelkul <= CURDATE()"
                  " AND NOT EXISTS (SELECT 1 FROM provlocations AS pl JOIN rates AS r ON r.provlocation_id = pl.id"
                  " WHERE pl.sub_id = subs.id AND r.kezdete <= CURDATE() AND r.lej >= CURDATE())";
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

// What PULTGRID_SELECT reads before the search statement: the ids of the
// settlements and streets whose name matches (as literal lists), the
// subscribers whose name contains the typed name (up to the limit) or whose
// house number begins with the typed one, and whether a balance bound is rare
// enough to start from the balance index.
struct Resolved {
    std::optional<std::string> cityIds, streetIds, nameIds, hszIds;
    // When more names match than the limit: the limit-th of them, and the query of the
    // matching subscribers' ids (from subs_name_grams) that a name bound completes.
    std::optional<std::string> limitName, nameHolders;
    bool rareBalance = false;
};

// A search as the pieces of its statement.
struct SearchStatement {
    std::string select, from, boundFrom, orphanFrom, where, orderBy, limit;
    bool byName = false, bounded = false;
    std::string text(const std::string &extraCondition = {}) const
    {
        const std::string rows = select + from + where + extraCondition + orderBy + limit;
        if (orphanFrom.empty())
            return rows;
        // Locations without a subscriber sort first (their name is NULL), among themselves by place.
        return "(" + select + orphanFrom + where + " AND subs.id IS NULL ORDER BY cities.name, streets.name " + limit
               + ") UNION ALL (" + rows + ")" + limit;
    }
    // The first limit rows in name order, with their subscriber: the limit-th
    // row's name bounds the result, and fewer rows name every subscriber of it.
    std::string nameBound() const
    {
        return "SELECT subs.id AS id, subs.name AS n " + (boundFrom.empty() ? from : boundFrom) + where
               + " ORDER BY subs.name " + limit;
    }
};

std::optional<SearchStatement> searchStatement(const PultSearch &s, const Resolved &resolved = {})
{
    if (s.limit <= 0 || s.kieg == "-")
        return std::nullopt;
    const QString state = s.state.trimmed();
    const bool subsCondition = !state.isEmpty() || !s.id.trimmed().isEmpty() || !s.name.isEmpty();
    FilterQuery q = filterQuery(s.filter, state, subsCondition);

    std::string where = "where 1=1 ";
    if (!state.isEmpty())
        where += " AND subs.AKTIV = " + sqlQuote(state.toStdString());
    if (!s.id.trimmed().isEmpty()) {
        const auto id = idNumber(s.id);
        if (!id)
            return std::nullopt;
        where += " AND subs.Id = " + sqlQuote(std::to_string(*id));
    }
    if (!s.name.isEmpty())
        where += " AND subs.Name LIKE " + likeQuoted(s.name, true);
    // The few subscribers that can match, read before (see resolve): read by id and sorted.
    const auto restrictTo = [&](const std::string &ids) {
        where += " AND subs.id IN (" + ids + ")";
        q.bounded = false;
    };
    if (resolved.nameIds)
        restrictTo(*resolved.nameIds);
    if (!s.varos.isEmpty())
        where += placeIn(q.city, "cities", s.varos, resolved.cityIds);
    if (!s.utca.isEmpty())
        where += placeIn(q.street, "streets", s.utca, resolved.streetIds);
    if (!s.hsz.trimmed().isEmpty())
        where += " AND " + q.hsz + " LIKE " + likeQuoted(s.hsz.trimmed(), false);
    if (resolved.hszIds && q.hsz == "subs.HSZ")
        restrictTo(*resolved.hszIds);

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
            if (resolved.rareBalance) {
                // Few subscribers below the bound: read them from the balance index and sort them.
                q.from = "from subs_desk_state AS desk STRAIGHT_JOIN subs ON subs.id = desk.sub_id "
                         "STRAIGHT_JOIN cities on subs.city_id = cities.id "
                         "STRAIGHT_JOIN streets ON subs.street_id = streets.id ";
                q.bounded = false;
            }
        } else if (q.kiegFilters) {
            where += " AND " + kieg + " LIKE " + likeQuoted(s.kieg, true);
        }
    }

    SearchStatement st;
    st.select = "Select " + q.status + " as Status, subs.id as Pkod, subs.name as Nev, cities.name as Varos, "
                "streets.name as Utca, " + q.hsz + " as Hsz, " + kieg + " as kieg, subs.billing_cycle as billing_cycle ";
    st.from = q.from;
    st.boundFrom = q.boundFrom;
    st.orphanFrom = q.orphanFrom;
    st.where = where + q.where;
    st.orderBy = q.orderBy;
    st.limit = " limit " + std::to_string(s.limit);
    st.byName = q.byName;
    st.bounded = q.byName && q.bounded;
    return st;
}

// The ids in the first column of a result, as a literal list ("NULL" when none: no row matches).
std::string idsOf(Result &r)
{
    std::string ids;
    for (long n = 1; n <= r.LASTREC(); ++n)
        ids += (ids.empty() ? "" : ",") + NUMTEXT(r.GETROW(n).FIELDGET(1).num());
    return ids.empty() ? "NULL" : ids;
}

// The ids a query returns as a literal list; none when it fails (the search
// statement then runs without it and reports the error) or returns more than `most`.
std::optional<std::string> idList(const std::string &query, long most = -1)
{
    Result r = SQL(query);
    if (r.NETERR() || (most >= 0 && r.LASTREC() > most))
        return std::nullopt;
    return idsOf(r);
}

// The name box's text as the pieces of subs_name_grams (see P_name_grams):
// at most kNameGramsUsed of them, spread over the text. None below three characters.
constexpr int kNameGramsUsed = 4;
// Up to this many subscribers of a typed house number are read by id; more are searched in name order.
constexpr int kFewHouseNumbers = 3000;

std::vector<std::string> nameGrams(const QString &name)
{
    const int length = int(name.toUcs4().size());
    const int count = length - 2;
    if (count < 1)
        return {};
    const std::string text = sqlQuote(name.toStdString());
    std::vector<std::string> grams;
    for (int k = 0; k < std::min(count, kNameGramsUsed); ++k) {
        const int first = 1 + (count <= kNameGramsUsed ? k : k * (count - 1) / (kNameGramsUsed - 1));
        std::string gram;
        for (int c = 0; c < 3; ++c)
            gram += std::string(c ? ", " : "") + "WEIGHT_STRING(SUBSTRING(_utf8mb4" + text + ", "
                    + std::to_string(first + c) + ", 1) COLLATE utf8mb4_hungarian_ci)";
        grams.push_back("CONCAT(" + gram + ")");
    }
    return grams;
}

// The subscribers whose name contains the typed name, read in name order from the
// pieces of subs_name_grams (which carry the name): up to the limit they are the
// whole list; beyond it the limit-th name bounds the search.
void readNames(const PultSearch &s, Resolved &r)
{
    const std::vector<std::string> grams = nameGrams(s.name);
    if (grams.empty())
        return;
    std::string from = " FROM subs_name_grams AS g0";
    for (size_t k = 1; k < grams.size(); ++k) {
        const std::string g = "g" + std::to_string(k);
        from += " JOIN subs_name_grams AS " + g + " ON " + g + ".gram = " + grams[k] + " AND " + g
                + ".sub_id = g0.sub_id";
    }
    from += " WHERE g0.gram = " + grams[0] + " AND g0.name LIKE " + likeQuoted(s.name, true);
    Result found = SQL("SELECT g0.sub_id, g0.name" + from + " ORDER BY g0.name LIMIT " + std::to_string(s.limit + 1));
    if (found.NETERR())
        return;  // the search itself runs (and reports) without the pieces
    if (found.LASTREC() <= s.limit) {
        r.nameIds = idsOf(found);
        return;
    }
    r.limitName = rtrim(found.GETROW(s.limit).FIELDGET("name").str());
    r.nameHolders = "SELECT g0.sub_id" + from;
}

// The look-ups that make the search statement cheaper to run; each keeps its rows.
Resolved resolve(const PultSearch &s)
{
    Resolved r;
    // A settlement or street narrows the search enough by itself.
    if (!s.name.isEmpty() && s.varos.isEmpty() && s.utca.isEmpty())
        readNames(s, r);
    if (!s.hsz.trimmed().isEmpty())
        r.hszIds = idList("SELECT id FROM subs WHERE hsz LIKE " + likeQuoted(s.hsz.trimmed(), false) + " LIMIT "
                              + std::to_string(kFewHouseNumbers + 1),
                          kFewHouseNumbers);
    // A list of ids lets the server estimate how many subscribers live there and choose
    // between the name order and the settlement index; a subquery hides that.
    if (!s.varos.isEmpty())
        r.cityIds = idList(placeIds("cities", s.varos));
    if (!s.utca.isEmpty())
        r.streetIds = idList(placeIds("streets", s.utca));
    if (s.filter == 9 && !s.kieg.isEmpty()) {
        if (const auto bound = amountNumber(s.kieg)) {
            Result few = SQL("SELECT COUNT(*) AS n FROM (SELECT 1 FROM subs_desk_state WHERE egyenleg < "
                             + NUMTEXT(*bound) + " LIMIT " + std::to_string(kRareBalance) + ") AS f");
            r.rareBalance = !few.NETERR() && few.GETROW(1).num("n") < kRareBalance;
        }
    }
    return r;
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
    if (!searchStatement(s))
        return std::nullopt;
    const Resolved resolved = resolve(s);
    const auto st = searchStatement(s, resolved);
    if (resolved.limitName) {
        const std::string bound = sqlQuote(*resolved.limitName);
        if (st->byName && st->orphanFrom.empty()) {
            // Rows come in name order: a limit's worth up to the limit-th matching name are
            // the first rows. Fewer (the other conditions left some out): every matching name.
            Result below = SQL(st->text(" AND subs.name <= " + bound + " AND subs.id IN (" + *resolved.nameHolders
                                        + " AND g0.name <= " + bound + ")"));
            if (below.NETERR() || below.LASTREC() >= s.limit)
                return below;
        }
        return SQL(st->text(" AND subs.id IN (" + *resolved.nameHolders + ")"));
    }
    if (!st->bounded)
        return SQL(st->text());
    // The rows come in name order, so every row of the result has a name no greater than the
    // limit-th name: reading only those spares sorting the whole register on every keystroke.
    // When fewer rows qualify, their subscribers are the whole result: the search reads them
    // by id instead of scanning the names a second time (a rare name typed in full).
    Result bound = SQL(st->nameBound());
    if (bound.NETERR())
        return bound;
    if (bound.LASTREC() < s.limit && st->orphanFrom.empty())
        return SQL(st->text(" AND (subs.id IN (" + idsOf(bound) + ") OR subs.name IS NULL)"));
    const std::string name = rtrim(bound.GETROW(bound.LASTREC()).FIELDGET(2).str());
    return SQL(st->text(" AND (subs.name <= " + sqlQuote(name) + " OR subs.name IS NULL)"));
}

}  // namespace kelvos
