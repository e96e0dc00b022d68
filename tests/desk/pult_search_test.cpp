// The desk's search: the filters, the boxes, the payer code, the limit and
// the texts the clerk types, against the real server.
#include "data/bproci.h"
#include "platform/text.h"
#include "tests/desk/pult_fixture.h"

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Seven subscribers; the filters each pick their own few.
struct DeskData {
    // Fields are in name order, which is also the order the searches return these subscribers:
    // Fekete, Kiss, Kovács, Molnár, Nagy, Szabó, Tóth.
    long long fekete, kiss, kovacs, molnar, nagy, szabo, toth;
};

DeskData fillDesk()
{
    const long long mohacs = PultTest::city("Mohács"), boly = PultTest::city("Bóly");
    const long long kossuth = PultTest::street("Kossuth utca"), petofi = PultTest::street("Petőfi tér");
    DeskData d;
    // Subscribers created without a state count as 'A': filter 2 finds Fekete, Kovács and Molnár.
    // Nagy is 'S', Szabó 'M', Tóth 'L' and Kiss 'U'. Szabó and Tóth are also the only ones with a
    // 'Kézi' or 'Időszakos' billing cycle.
    d.kovacs = PultTest::sub("Kovács Anna", mohacs, kossuth, "12");
    d.nagy = PultTest::sub("Nagy Béla", boly, petofi, "3", "S");
    d.szabo = PultTest::sub("Szabó Csaba", mohacs, petofi, "5/A", "M", "Kézi");
    d.toth = PultTest::sub("Tóth Dóra", boly, kossuth, "7", "L", "Időszakos");
    d.kiss = PultTest::sub("Kiss Elemér", mohacs, kossuth, "120", "U");
    d.molnar = PultTest::sub("Molnár Ferenc", mohacs, kossuth, "1");
    d.fekete = PultTest::sub("Fekete Gábor", boly, kossuth, "14");
    const auto id = [](long long n) { return std::to_string(n); };

    // Molnár's phone status is a single space, yet filter 7 (status = '') finds him. The
    // comparison therefore ignores the trailing space.
    PultTest::insert("INSERT INTO phones (telszam, sub_id, status) VALUES ('69123456', " + id(d.kovacs) + ", '1'), "
                     "('69555444', " + id(d.molnar) + ", ' ')");
    // Only this product has Itj '64.20.18', the code filter 8 looks for.
    const long long internet = PultTest::insert("INSERT INTO products (Nev, Itj, Ft) VALUES ('Internet 100', '64.20.18', 5000)");
    const long long ktv = PultTest::insert("INSERT INTO products (Nev, Itj, Ft) VALUES ('KTV alap', '', 3000)");
    const long long kovacsHely = PultTest::insert("INSERT INTO provlocations (sub_id, city_id, street_id, hsz) VALUES ("
                                                  + id(d.kovacs) + ", " + id(mohacs) + ", " + id(kossuth) + ", '12')");
    // Molnár's location is in Bóly at number 9, unlike his own address. This is how filter 12 with
    // house number "9" finds him by the location.
    const long long molnarHely = PultTest::insert("INSERT INTO provlocations (sub_id, city_id, street_id, hsz) VALUES ("
                                                  + id(d.molnar) + ", " + id(boly) + ", " + id(petofi) + ", '9')");
    PultTest::insert("INSERT INTO provlocations (sub_id, city_id, street_id, hsz) VALUES (" + id(d.nagy) + ", "
                     + id(boly) + ", " + id(petofi) + ", '3')");
    // Molnár's fee has eft 0 and Kovács's has 2500, both ending far in the future. Filter 14 (eft
    // > 0) therefore finds only Kovács, and filter 8 only Molnár.
    PultTest::insert("INSERT INTO rates (provlocation_id, product_id, sub_id, eft, kezdete, lej) VALUES ("
                     + id(molnarHely) + ", " + id(internet) + ", " + id(d.molnar) + ", 0, '2020-01-01', '2050-01-02'), ("
                     + id(kovacsHely) + ", " + id(ktv) + ", " + id(d.kovacs) + ", 2500, '2020-01-01', '2050-01-02')");
    // Molnár's event is unresolved (ELHAR NULL) for filter 10. Nagy's is 'Minőségi' for filter 11.
    PultTest::insert("INSERT INTO events (sub_id, DATUM, PANASZ, PANASZKAT, ELHAR) VALUES (" + id(d.molnar)
                     + ", '2024-03-01', 'Nincs internet', 'Műszaki', NULL), (" + id(d.nagy)
                     + ", '2024-02-01', 'Rossz kép', 'Minőségi', '2024-02-02')");
    // Only Molnár's campaign is unprocessed, so filter 13 finds only him.
    PultTest::insert("INSERT INTO campaigns (campaign_id, sub_id, processed) VALUES ('2024-05', " + id(d.molnar)
                     + ", 0), ('2024-04', " + id(d.kovacs) + ", 1)");
    // Balances: Kovács -2000, Nagy +500 (opening), Molnár 0 (the only invoice is voided).
    PultTest::insert("INSERT INTO invoices (sub_id, biz, jel, db, ft, storno) VALUES (" + id(d.kovacs)
                     + ", '463001', 'S', 1, 5000, ' '), (" + id(d.kovacs) + ", '800001', 'B', 1, 3000, ' '), ("
                     + id(d.molnar) + ", '463002', 'S', 1, 10000, 'F')");
    // Nagy's opening balance gives him +500. Kovács's is 3000 (B) + 0 − 1×5000 (S) = −2000.
    SQL("UPDATE subs SET nyitoft=500 WHERE id=" + id(d.nagy));
    return d;
}

QStringList idList(std::initializer_list<long long> ids)
{
    QStringList out;
    for (long long id : ids)
        out << QString::number(id);
    return out;
}

// PULTGRID_SQL gives no statement when the search would not run. The marker returned then can
// never equal an expected id list.
QStringList searchIds(const PultSearch &search)
{
    const auto statement = PULTGRID_SQL(search);
    if (!statement)
        return {"(nem keres)"};
    Result r = SQL(*statement);
    EXPECT_FALSE(r.NETERR()) << *statement << ": " << r.errorText();
    QStringList out;
    // Result rows are numbered from 1 to LASTREC; only the Pkod column is read.
    for (long n = 1; n <= r.LASTREC(); ++n)
        out << QString::fromStdString(NUMTEXT(r.GETROW(n).num("Pkod")));
    return out;
}

PultSearch withFilter(int filter, const QString &kieg = {}, const QString &state = {})
{
    PultSearch s;
    s.filter = filter;
    s.kieg = kieg;
    s.state = state;
    return s;
}

}  // namespace

TEST_F(PultTest, EachFilterFindsItsSubscribers)
{
    const DeskData d = fillDesk();
    const QStringList everybody = idList({d.fekete, d.kiss, d.kovacs, d.molnar, d.nagy, d.szabo, d.toth});
    const struct {
        PultSearch search;
        QStringList expected;
    } cases[] = {
        {withFilter(1), everybody},
        {withFilter(2), idList({d.fekete, d.kovacs, d.molnar})},
        {withFilter(3), idList({d.nagy})},
        {withFilter(4), idList({d.szabo})},
        {withFilter(5), idList({d.toth})},
        {withFilter(6), idList({d.kovacs, d.molnar})},
        {withFilter(6, "555"), idList({d.molnar})},
        {withFilter(7), idList({d.molnar})},
        {withFilter(8), idList({d.molnar})},
        {withFilter(8, "Internet"), idList({d.molnar})},
        {withFilter(9), everybody},
        {withFilter(9, "0"), idList({d.kovacs})},
        {withFilter(9, "-2000"), {}},
        {withFilter(9, "-1999,5"), idList({d.kovacs})},
        {withFilter(10), idList({d.molnar})},
        {withFilter(11), idList({d.nagy})},
        {withFilter(11, "kép"), idList({d.nagy})},
        {withFilter(11, "hang"), {}},
        {withFilter(12), idList({d.kovacs, d.molnar, d.nagy})},
        {withFilter(13), idList({d.molnar})},
        {withFilter(14), idList({d.kovacs})},
        {withFilter(15), idList({d.fekete})},
        {withFilter(15, {}, "U"), idList({d.kiss})},
        {withFilter(16), idList({d.kiss})},
        {withFilter(17), idList({d.szabo})},
        {withFilter(18), idList({d.toth})},
        // sKieg does not narrow the filters that do not use it.
        {withFilter(2, "xyz"), idList({d.fekete, d.kovacs, d.molnar})},
    };
    for (const auto &c : cases) {
        QStringList found = searchIds(c.search);
        if (c.search.filter == 13 || c.search.filter == 15)
            found.sort();  // these two filters have no order of their own
        EXPECT_EQ(found, c.expected) << "filter " << c.search.filter << " sKieg '" << c.search.kieg.toStdString()
                                     << "'";
    }
}

TEST_F(PultTest, BoxesNarrowTheSearch)
{
    const DeskData d = fillDesk();
    // Starts from a default PultSearch, so each call changes only what its setter sets.
    const auto search = [](auto set) {
        PultSearch s;
        set(s);
        return searchIds(s);
    };
    EXPECT_EQ(search([](PultSearch &s) { s.state = "S"; }), idList({d.nagy}));
    EXPECT_EQ(search([&](PultSearch &s) { s.id = QString::number(d.toth); }), idList({d.toth}));
    // "ó" also matches plain "o" (Kovács, Molnár, Fekete Gábor). Nagy Béla and Kiss Elemér have
    // neither, so they are left out.
    EXPECT_EQ(search([](PultSearch &s) { s.name = "ó"; }), idList({d.fekete, d.kovacs, d.molnar, d.szabo, d.toth}));
    EXPECT_EQ(search([](PultSearch &s) { s.varos = "bóly"; }), idList({d.fekete, d.nagy, d.toth}));
    EXPECT_EQ(search([](PultSearch &s) { s.utca = "petőfi"; }), idList({d.nagy, d.szabo}));
    // The house number is a prefix: "12" finds 12 and 120, not 1.
    EXPECT_EQ(search([](PultSearch &s) { s.hsz = " 12 "; }), idList({d.kiss, d.kovacs}));
    // Under "Szolg hely szerint" the house number is the location's.
    EXPECT_EQ(search([](PultSearch &s) {
                  s.filter = 12;
                  s.hsz = "9";
              }),
              idList({d.molnar}));
    EXPECT_EQ(search([](PultSearch &s) {
                  s.filter = 12;
                  s.name = "a";
              }),
              idList({d.kovacs, d.molnar, d.nagy}));
    // A limit of 2 keeps the first two in name order.
    EXPECT_EQ(search([](PultSearch &s) { s.limit = 2; }), idList({d.fekete, d.kiss}));
}

TEST_F(PultTest, SearchesThatDoNotRun)
{
    // A zero limit, a non-numeric sId, and a sKieg that is not a number under filter 9 all make
    // PULTGRID_SQL return nothing. The same holds for "-" without filter 9.
    for (const PultSearch &s : {[] { PultSearch s; s.limit = 0; return s; }(),
                                 [] { PultSearch s; s.kieg = "-"; return s; }(),
                                 [] { PultSearch s; s.filter = 9; s.kieg = "-"; return s; }(),
                                 [] { PultSearch s; s.filter = 9; s.kieg = "1000 OR 1=1"; return s; }(),
                                 [] { PultSearch s; s.filter = 9; s.kieg = "sok"; return s; }(),
                                 [] { PultSearch s; s.id = "12 OR 1=1"; return s; }(),
                                 [] { PultSearch s; s.id = "12a"; return s; }()})
        EXPECT_FALSE(PULTGRID_SQL(s).has_value()) << "sId '" << s.id.toStdString() << "' sKieg '"
                                                  << s.kieg.toStdString() << "' limit " << s.limit;
}

TEST_F(PultTest, TypedTextIsSearchedLiterally)
{
    const long long c = city("Pécs"), s = street("Fő utca");
    // "1000 Net Kft." and "KisXBolt Kft." exist so that reading % or _ as LIKE wildcards would
    // wrongly add them to the "100%", "Kis_", "%" and "_" cases.
    const long long obrien = sub("O'Brien Kft.", c, s, "1");
    const long long percent = sub("100% Net Bt.", c, s, "2");
    const long long thousand = sub("1000 Net Kft.", c, s, "3");
    const long long underscore = sub("Kis_Bolt Kft.", c, s, "4");
    const long long kisx = sub("KisXBolt Kft.", c, s, "5");
    const long long backslash = sub("Back\\slash Zrt.", c, s, "6/B");
    const long long quote = sub("Idéző \"Jel\" Bt.", c, s, "7");
    const struct {
        QString name;
        QString hsz;
        QStringList expected;
    } cases[] = {
        {"O'Brien", {}, idList({obrien})},
        {"100%", {}, idList({percent})},
        {"Kis_", {}, idList({underscore})},
        {"\\", {}, idList({backslash})},
        {"\"Jel\"", {}, idList({quote})},
        {"' OR '1'='1", {}, {}},
        {"%", {}, idList({percent})},
        {"_", {}, idList({underscore})},
        {{}, "6/", idList({backslash})},
        {{}, "%", {}},
        {{}, "_", {}},
    };
    // Quotes, backslashes, % and _ in the name and house-number boxes are matched as literal
    // characters. Text shaped like an SQL condition finds no row.
    for (const auto &tc : cases) {
        PultSearch search;
        search.name = tc.name;
        search.hsz = tc.hsz;
        EXPECT_EQ(searchIds(search), tc.expected) << "sName '" << tc.name.toStdString() << "' sHsz '"
                                                  << tc.hsz.toStdString() << "'";
    }
    (void)thousand;
    (void)kisx;
    // The same texts in the other boxes never break the statement.
    for (const char *text : {"O'Brien", "\\", "100%", "'; DROP TABLE subs; --"}) {
        PultSearch search;
        search.state = text;
        search.varos = text;
        search.utca = text;
        search.kieg = text;
        search.filter = 6;
        EXPECT_EQ(searchIds(search), QStringList()) << text;
    }
    // All seven subscribers remain after the SQL-like texts.
    EXPECT_EQ(number("SELECT COUNT(*) FROM subs"), 7);
}

TEST_F(PultTest, AccentedLettersFollowHungarianRules)
{
    const long long c = city("Mohács"), s = street("Fő utca");
    const long long kovacs = sub("Kovács Anna", c, s, "1");
    const long long kovacsNoAccent = sub("Kovacs Andor", c, s, "2");
    const long long szoke = sub("Szőke Péter", c, s, "3");
    sub("Szoke Pál", c, s, "4");
    const long long urge = sub("ÜRGE ÜZEM Kft.", c, s, "5");
    const struct {
        QString name;
        QStringList expected;
    } cases[] = {
        {"KOVÁCS", idList({kovacsNoAccent, kovacs})},  // case and acute accents do not count
        {"szőke", idList({szoke})},                   // ő is a letter of its own
        {"ürge üz", idList({urge})},
        {"ács", idList({kovacsNoAccent, kovacs})},
    };
    for (const auto &tc : cases) {
        PultSearch search;
        search.name = tc.name;
        EXPECT_EQ(searchIds(search), tc.expected) << tc.name.toStdString();
    }
    PultSearch byCity;
    byCity.varos = "MOHÁCS";
    // Case and accents do not count in the city box either: "MOHÁCS" finds all five.
    EXPECT_EQ(searchIds(byCity).size(), 5);
}

namespace {

// Quotes the text wrapped in % signs. With leading false it is a prefix match, e.g. "12" → '12%'.
std::string like(const QString &text, bool leading = true)
{
    return sqlQuote((leading ? "%" : "") + text.toStdString() + "%");
}

// The search statement exactly as the desk's filter list describes it, without
// any of the forms that make it fast: the reference the desk's rows must equal.
std::string describedStatement(const PultSearch &s)
{
    const int f = s.filter;
    // Filters 12 and 13 read rows from the locations and take the house number from the location.
    const bool locations = f == 12 || f == 13;
    // Under filter 11 the Status column carries the event's date instead of the subscriber's
    // state.
    std::string status = f == 11 ? "events.DATUM" : "subs.AKTIV";
    std::string hsz = locations ? "provs.HSZ" : "subs.HSZ";
    // sKieg shows the pay mode and delivery only when payModes is set. Otherwise a filter below
    // may replace it.
    std::string kieg = s.payModes ? "CONCAT(FIZMOD, ', ', szla_kezbesites)" : "''";
    std::string from = "from subs INNER join cities on subs.city_id = cities.id "
                       "INNER join streets ON subs.street_id = streets.id ";
    // "1=1" lets every condition below start with AND.
    std::string where = "where 1=1 ";
    if (!s.state.trimmed().isEmpty())
        where += " AND subs.AKTIV = " + sqlQuote(s.state.trimmed().toStdString());
    if (!s.id.trimmed().isEmpty())
        where += " AND subs.Id = " + sqlQuote(s.id.trimmed().toStdString());
    // Name, city and street are not trimmed, but state, id and house number are.
    if (!s.name.isEmpty())
        where += " AND subs.Name LIKE " + like(s.name);
    if (!s.varos.isEmpty())
        where += " AND cities.name LIKE " + like(s.varos);
    if (!s.utca.isEmpty())
        where += " AND streets.name LIKE " + like(s.utca);
    if (!s.hsz.trimmed().isEmpty())
        where += " AND " + hsz + " LIKE " + like(s.hsz.trimmed(), false);
    std::string order = " ORDER BY subs.name, cities.name, streets.name, subs.HSZ ";
    std::string group;
    bool kiegApplies = false;
    switch (f) {
    case 2: where += " AND subs.AKTIV = 'A'"; break;
    case 3: where += " AND subs.AKTIV = 'S'"; break;
    case 4: where += " AND subs.AKTIV = 'M'"; break;
    case 5: where += " AND subs.AKTIV = 'L'"; break;
    // Both phone filters keep only subscribers with a non-empty number. Filter 7 also needs an
    // empty status. A subscriber with several phones gives one row each.
    case 6:
    case 7:
        from += "INNER join phones ON subs.id = phones.sub_id ";
        where += "AND phones.telszam >''";
        if (f == 7)
            where += " AND phones.status =''";
        kieg = "phones.telszam";
        kiegApplies = true;
        break;
    case 8:
        from += "INNER join rates ON subs.id = rates.sub_id INNER join products ON rates.product_id = products.Id ";
        where += " AND products.itj='64.20.18'";
        kieg = "products.nev";
        kiegApplies = true;
        break;
    case 9:
        // Balance = paid (jel 'B') + opening − billed (jel 'S', db×ft), skipping voided ('F')
        // invoices. Kovács: 3000 + 0 − 5000 = −2000.
        kieg = "(IFNULL((SELECT SUM(ft) FROM invoices WHERE invoices.sub_id = subs.id AND jel = 'B' AND storno <> 'F'), 0)"
               " + subs.nyitoft - IFNULL((SELECT SUM(db * ft) FROM invoices WHERE invoices.sub_id = subs.id"
               " AND jel = 'S' AND storno <> 'F'), 0))";
        break;
    case 10:
    case 11:
        from += "INNER join events ON events.sub_id = subs.id ";
        where += f == 10 ? " and events.elhar is null " : " and events.panaszkat = 'Minőségi'";
        kieg = f == 10 ? "events.DATUM" : "events.panasz";
        // Filter 10 lists the oldest events first, filter 11 the newest first. Both then sort by
        // name and address.
        order = f == 10 ? " ORDER BY events.datum, subs.name, cities.name, streets.name, subs.HSZ "
                        : " ORDER BY events.datum desc, subs.name, cities.name, streets.name, subs.HSZ ";
        kiegApplies = true;
        break;
    case 12:
    case 13:
        // The LEFT join keeps locations whose subscriber is missing, with empty subscriber
        // columns.
        from = "from provlocations AS provs LEFT join subs ON provs.sub_id = subs.id "
               "INNER join cities ON provs.city_id = cities.id INNER join streets ON provs.street_id = streets.id ";
        // Filter 13 keeps only unprocessed campaigns and has no ORDER BY, so its row order is not
        // fixed.
        if (f == 13) {
            from += "LEFT join campaigns ON campaigns.sub_id = subs.id ";
            where += " AND campaigns.id IS NOT NULL AND campaigns.processed=0 ";
            kieg = "campaigns.campaign_id";
            order = " ";
        }
        break;
    case 14:
        from += "INNER join rates ON subs.id = rates.sub_id ";
        where += " AND rates.eft>0 AND rates.lej>=(DATE_ADD(CURDATE(), INTERVAL -1 MONTH)) ";
        // GROUP BY gives one row per subscriber however many of his fees match.
        group = " GROUP BY subs.id ";
        kieg = "'egyedi ár'";
        kiegApplies = true;
        break;
    case 15:
        // LEFT joins keep subscribers whose city or street row is missing. Without a state box
        // only 'A' subscribers are kept, while a state such as 'U' replaces that.
        from = "from subs LEFT join cities on subs.city_id = cities.id LEFT join streets ON subs.street_id = streets.id ";
        where += " AND F_hany_aktiv_dijtetele_van_subnak(subs.id)=0 ";
        if (s.state.trimmed().isEmpty())
            where += " AND subs.AKTIV = 'A'";
        order = " ";
        kiegApplies = true;
        break;
    case 16: where += " AND subs.AKTIV = 'U'"; break;
    case 17: where += " AND subs.billing_cycle = 'Kézi'"; break;
    case 18: where += " AND subs.billing_cycle = 'Időszakos'"; break;
    default: break;
    }
    std::string having;
    // Filter 9 compares the balance numerically after turning a comma into a point, e.g. "-1999,5"
    // → "HAVING kieg < -1999.5". Other filters match sKieg with LIKE only if they set kiegApplies;
    // the rest ignore it.
    if (!s.kieg.isEmpty() && f == 9)
        having = " HAVING kieg < " + QString(s.kieg).replace(',', '.').toStdString();
    else if (!s.kieg.isEmpty() && kiegApplies)
        having = " HAVING kieg LIKE " + like(s.kieg);
    // Every filter yields the same eight columns, so rows of any filter can be compared cell by
    // cell.
    return "Select " + status + " as Status, subs.id as Pkod, subs.name as Nev, cities.name as Varos, "
           "streets.name as Utca, " + hsz + " as Hsz, " + kieg + " as kieg, subs.billing_cycle as billing_cycle "
           + from + where + group + having + order + " limit " + std::to_string(s.limit);
}

// Each row becomes its trimmed cells joined by '|', so whole rows compare as single strings.
QStringList rowsOf(Result r)
{
    EXPECT_FALSE(r.NETERR()) << r.errorText();
    QStringList out;
    for (long n = 1; n <= r.LASTREC(); ++n) {
        QStringList cells;
        for (const Value &v : r.GETROW(n).AROW())
            cells << QString::fromStdString(trim(AUTOCONVERT(v)));
        out << cells.join('|');
    }
    return out;
}

}  // namespace

// Every filter with the boxes, the limits and sKieg gives the rows of the
// described statement in its order: the desk's statements (and the look-ups
// before them) only change how the rows are found.
TEST_F(PultTest, TheSearchReturnsTheRowsOfTheDescribedStatement)
{
    const DeskData d = fillDesk();
    // Namesakes in other places tie with the subscribers at every limit; a location without a subscriber
    // sorts first; fee items that ended, start later or end today; balances of every sign.
    const long long pecs = city("Pécs"), fo = street("Fő utca");
    // These namesakes in Pécs sort together with the originals, so a limit can cut between rows
    // with equal names.
    for (const char *name : {"Kovács Anna", "Molnár Ferenc", "Fekete Gábor", "Kiss Elemér"})
        sub(name, pecs, fo, "2");
    const std::string pecsId = std::to_string(pecs), foId = std::to_string(fo), ajka = std::to_string(city("Ajka"));
    // Without a subscriber: none given, and one whose subscriber is gone.
    insert("INSERT INTO provlocations (sub_id, city_id, street_id, hsz) VALUES (0, " + pecsId + ", " + foId + ", '8'), "
           "(987654, " + ajka + ", " + foId + ", '9')");
    insert("INSERT INTO phones (telszam, sub_id, status) SELECT '69777888', id, '1' FROM subs WHERE city_id=" + pecsId);
    insert("INSERT INTO provlocations (sub_id, city_id, street_id, hsz) SELECT id, city_id, street_id, '4' FROM subs"
           " WHERE city_id=" + pecsId);
    // The start and end dates depend on the location id. For example, id 7 started and ended one
    // day ago, and id 8 started two days ago and ends today. This covers fees that ended, start
    // later or end today.
    insert("INSERT INTO rates (provlocation_id, product_id, sub_id, eft, kezdete, lej) SELECT p.id, 1, p.sub_id, 10,"
           " CURDATE() - INTERVAL p.id % 3 DAY, CURDATE() - INTERVAL p.id % 2 DAY FROM provlocations p"
           " WHERE p.hsz = '4'");
    // db 1.5 and ft id×10.25 give the Pécs subscribers fractional negative balances.
    insert("INSERT INTO invoices (sub_id, biz, jel, db, ft, storno) SELECT id, '463100', 'S', 1.5, id * 10.25, ' '"
           " FROM subs WHERE city_id=" + pecsId);
    SQL("UPDATE subs SET nyitoft = -100 WHERE id = " + std::to_string(d.toth));

    struct Boxes {
        const char *state, *name, *varos, *utca, *hsz;
    };
    const Boxes boxes[] = {{"", "", "", "", ""}, {"", "", "é", "", ""}, {"", "", "", "u", "1"},
                           {"A", "a", "", "", ""}, {"", "", "cs", "Kossuth", ""}, {"", "", "nincs ilyen", "", ""}};
    // 18 filters × 4 limits × 4 sKieg values × 6 box sets make 1728 searches.
    for (int filter = 1; filter <= 18; ++filter) {
        for (int limit : {1, 2, 5, 300}) {
            for (const char *kieg : {"", "0", "9", "-99"}) {
                for (const Boxes &b : boxes) {
                    PultSearch s;
                    s.filter = filter;
                    s.limit = limit;
                    s.kieg = kieg;
                    s.state = b.state;
                    s.name = b.name;
                    s.varos = b.varos;
                    s.utca = b.utca;
                    s.hsz = b.hsz;
                    // payModes is set only at limit 5, so the pay-mode column is checked under
                    // every filter without multiplying the cases.
                    s.payModes = limit == 5;
                    const auto statement = PULTGRID_SQL(s);
                    ASSERT_TRUE(statement.has_value());
                    const auto found = PULTGRID_SELECT(s);
                    ASSERT_TRUE(found.has_value());
                    // The rows of PULTGRID_SELECT and of the single statement from PULTGRID_SQL
                    // must both equal the described statement's rows.
                    QStringList rows = rowsOf(*found), single = rowsOf(SQL(*statement));
                    const std::string described = describedStatement(s);
                    QStringList expected = rowsOf(SQL(described));
                    const auto where = [&] {
                        return "filter " + std::to_string(filter) + " limit " + std::to_string(limit) + " sKieg '"
                               + kieg + "' boxes '" + b.state + "|" + b.name + "|" + b.varos + "|" + b.utca + "|"
                               + b.hsz + "'\n" + described;
                    };
                    // Filters 13 and 15 have no order of their own. The test checks only the row
                    // count, and that each row appears in the described result at limit 300.
                    if (filter == 13 || filter == 15) {
                        // No order of their own: the same number of rows, each one the described query can give.
                        PultSearch all = s;
                        all.limit = 300;
                        const QStringList every = rowsOf(SQL(describedStatement(all)));
                        EXPECT_EQ(rows.size(), expected.size()) << where();
                        for (const QString &row : rows)
                            EXPECT_TRUE(every.contains(row)) << row.toStdString() << "\n" << where();
                        continue;
                    }
                    EXPECT_EQ(rows, expected) << where();
                    EXPECT_EQ(single, expected) << where();
                }
            }
        }
    }
}

// The name and house-number boxes first read the few subscribers that can match (by the pieces
// of the names, by the house-number index); the rows stay those of LIKE on every name, for
// letters the collation treats alike, letters it contracts, and texts of every length.
TEST_F(PultTest, NamePiecesAndHouseNumbersKeepTheRowsOfLike)
{
    const long long c = city("Pécs"), s = street("Fő utca");
    const char *const names[] = {"Kovács Anna",  "KOVACS ANNA",  "kovácsné",    "Szőke Ödön",   "Szöke Odon",
                                 "Straße Kft.",  "Strasse Bt.",  "Csécsi Cs",   "cScS",         "Ab",
                                 "A  B  C",      "O'Neill Ágnes", "100% _Net_", "Lőrincz Ilona", "Katona Ilona"};
    // House numbers are 10 + n×7, i.e. 10, 17, …, 108. The prefix "1" matches 10, 17 and 108; "3"
    // matches 31 and 38; and "94" matches only 94.
    for (int n = 0; n < int(std::size(names)); ++n)
        sub(names[n], c, s, std::to_string(10 + n * 7));
    // After the rename, the name pieces must follow the new name: "ndor" finds it and "KOVACS
    // ANNA" no longer does.
    SQL("UPDATE subs SET name = 'Kovács Andor' WHERE name = 'KOVACS ANNA'");  // the pieces follow the new name
    // A deleted subscriber must not come back through the name pieces: "Ab" must give the same
    // rows as LIKE.
    SQL("DELETE FROM subs WHERE name = 'Ab'");
    // Under filter 12 only subscribers with a location give rows: the first names in order have none.
    insert("INSERT INTO provlocations (sub_id, city_id, street_id, hsz) SELECT id, city_id, street_id, '1' FROM subs "
           "WHERE name IN ('kovácsné', 'Szöke Odon', 'Katona Ilona')");
    const char *const texts[] = {"Kov",   "ovács a", "KOVÁCS", "ács",  "ő",    "szoke", "SZŐKE", "öd",     "ße",
                                 "sse",   "ss",      "csi",    "CSCS", "cs c", "  B",  "A  B",  "o'nei",
                                 "ilona", "ndor",    "nna",    "Ab",   "xyz",  "a"};
    for (const char *text : texts) {
        for (int filter : {1, 12}) {
            for (int limit : {1, 2, 300}) {
                PultSearch search;
                search.name = QString::fromUtf8(text);
                search.filter = filter;
                search.limit = limit;
                const auto found = PULTGRID_SELECT(search);
                ASSERT_TRUE(found.has_value());
                // The rows must equal those of plain LIKE in the described statement, for both
                // filters and each limit.
                EXPECT_EQ(rowsOf(*found), rowsOf(SQL(describedStatement(search))))
                    << "'" << text << "' filter " << filter << " limit " << limit;
            }
        }
    }
    for (const char *hsz : {"1", "17", "3", "94", "x"}) {
        PultSearch search;
        search.hsz = hsz;
        const auto found = PULTGRID_SELECT(search);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(rowsOf(*found), rowsOf(SQL(describedStatement(search)))) << hsz;
    }
}
