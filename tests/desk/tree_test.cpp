// The desk's services tree: the lines of one rich subscriber written out by
// hand, the ended items behind "Lejárt díjtételek mutatása", which locations
// are listed, the telephone package warnings, the tree on the desk with its
// double click, and the tree and the account of every demo subscriber.
#include "admin/demo.h"
#include "desk/folyoszla.h"
#include "desk/tree.h"
#include "desk/treeline.h"
#include "tests/desk/demo_desk_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>

#include <cstdio>
#include <map>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Formats today shifted by `offset` days the way the tree prints dates, so expected lines match on
// any day the test runs; for example, day(-1) is yesterday's "yyyy.MM.dd".
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString("yyyy.MM.dd");
}
// Applies the same shift, but as an SQL date literal for statements; an item with lej=sqlDay(-1)
// ended yesterday.
std::string sqlDay(int offset)
{
    return sqlDate(QDate::currentDate().addDays(offset));
}

class Tree : public SzolgTest {
protected:
    // Copies city_id and street_id from the subscriber's own row, so every location of a
    // subscriber shares its street and only the house number and oszlop differ. That is why the
    // headings read "Mohács, Kossuth utca 3".
    static long long place(long long subId, const std::string &name, const std::string &hsz, const std::string &oszlop)
    {
        return insert("INSERT INTO provlocations (sub_id, provname, city_id, street_id, hsz, oszlop) SELECT id, "
                      + sqlQuote(name) + ", city_id, street_id, " + sqlQuote(hsz) + ", " + sqlQuote(oszlop)
                      + " FROM subs WHERE id=" + std::to_string(subId));
    }
    // A fee item from `offsetFrom` days from today until `lej` (a statement literal).
    static long long item(long long locationId, long long productId, int offsetFrom, const std::string &lej,
                          const std::string &more = "")
    {
        // The item's sub_id is read from its location by a subquery, so an item's subscriber
        // matches its location. `more` is appended as is after lej, so it must start with ", ", as
        // in ", db=2".
        return insert("INSERT INTO rates SET provlocation_id=" + std::to_string(locationId) + ", product_id="
                      + std::to_string(productId) + ", sub_id=(SELECT sub_id FROM provlocations WHERE id="
                      + std::to_string(locationId) + "), kezdete=" + sqlDay(offsetFrom) + ", lej=" + lej
                      + more);
    }
    static long long goods(const std::string &name, int group, const std::string &itj, int ft,
                           const std::string &package = "")
    {
        // An empty `package` is stored as an empty string, not NULL; only the telephone products
        // below set one.
        return insert("INSERT INTO products (Csoport, Nev, Itj, Ft, ext_package) VALUES (" + std::to_string(group)
                      + ", " + sqlQuote(name) + ", " + sqlQuote(itj) + ", " + std::to_string(ft) + ", "
                      + sqlQuote(package) + ")");
    }
    static long long device(long long locationId, const std::string &typeName, const std::string &type,
                            const std::string &serial, const std::string &more)
    {
        // Each call inserts a new digit_types row, even for a repeated name, so the two "Webes
        // kód" devices get different type ids. The name and type come out as "Webes kód (WEBKOD)".
        const long long typeId = insert("INSERT INTO digit_types (name, type) VALUES (" + sqlQuote(typeName) + ", "
                                        + sqlQuote(type) + ")");
        return insert("INSERT INTO digits SET digit_type_id=" + std::to_string(typeId) + ", serial=" + sqlQuote(serial)
                      + ", provlocation_id=" + std::to_string(locationId)
                      + ", sub_id=(SELECT sub_id FROM provlocations WHERE id=" + std::to_string(locationId) + ")" + more);
    }

    // The tree as the command prints it: two blanks per level.
    static QStringList lines(long long subId, bool expired = false)
    {
        // The empty-error check runs on every call, so a failed statement in the tree shows up in
        // each test that reads lines.
        const DeskTree tree = buildDeskTree(std::to_string(subId), expired);
        EXPECT_EQ(tree.error, "");
        QStringList out;
        for (const TreeNode &node : tree.nodes)
            out << QString(node.level * 2, ' ') + node.text;
        return out;
    }
    static QString heading(long long id, const QString &rest)
    {
        // The id is left-aligned in a field 10 wide by arg(id, -10). For example, id 7 becomes "7"
        // followed by nine blanks, then " Cím: ". The two leading blanks are level 1.
        return QString("  H %1 Cím: %2").arg(id, -10).arg(rest);
    }
};

// An end date far ahead, so items using it stay in force and print as 2050.01.02.
const std::string kOpen = "'2050-01-02'";
// The group header at level 2 (four blanks). It repeats under each location that has items.
const QString kItems = "    •Dijcsomag(ok)   Csomag név                      Db    Ára    Kezdet    Hűség Lejárat Státus";

}  // namespace

TEST_F(Tree, RichSubscriberLineByLine)
{
    // The cottage is recorded before the empty plot and the home before both are
    // used, but its loyalty item sorts first in the statement: locations go by id.
    const long long cottage = place(kovacs, "Nyaraló", "3", "O5");
    const long long plot = place(kovacs, "Telek", "9", "");
    const long long basic = goods("Alapcsomag", 1, "61.10", 3000);
    const long long promo = goods("Akciós duó csomag nevű, harminc karakternél hosszabb", 8, "61.20", 9999);
    const long long loyal = goods("Hűség net", 2, "64.20", 4000);
    // Ties the promotional package to the basic product with a -500 discount; c2's printed price
    // is derived from this row and c1's quantity.
    insert("INSERT INTO akcios (focikk, cikk, akcios_kedv) VALUES (" + std::to_string(promo) + ", "
           + std::to_string(basic) + ", -500)");

    // Starts 400 days ago with db=2, so the line shows "2x".
    const long long c1 = item(hely, basic, -400, kOpen, ", db=2");
    const long long c2 = item(hely, promo, -30, kOpen);
    // Starts in 20 days but is still listed. eft=1500 replaces the product's 9999, and the state
    // text closes the line.
    const long long c3 = item(hely, promo, 20, kOpen, ", eft=1500, state='Jövő hó'");
    item(hely, basic, -400, sqlDay(-1));  // ended yesterday
    // The 24-month loyalty prints as "24hó", and huseg_lej appears in brackets before the state.
    const long long c4 = item(cottage, loyal, -10, kOpen, ", huseg=24, huseg_lej='2026-05-31', state='Aktív'");
    const long long p1 = phone(hely, "72123456");
    // The expected limits are 1.27 times the stored ones: 1000 gives 1270 and 2000 gives 2540.
    SQL("UPDATE phones SET beszerelve=" + sqlDay(-100) + ", telkonyv='I', ftlimit=1000, ftlimit_fix=2000 WHERE id="
        + std::to_string(p1));
    phone(hely, "72999999", " ");  // passive: listed only with the ended items
    // The line letter follows the device: SMART is shown as B, unsold WEBKOD and ROUTER as K, and
    // the router with sold=1 as E under its own group.
    const long long b1 = device(hely, "Smart kártya", "SMART", "SC-1", ", ch_date='2024-02-03'");
    const long long k1 = device(hely, "Webes kód", "WEBKOD", "W-1", ", start_date='2024-01-01'");
    // The C++ escapes send \r\n to the server, and the tree prints that line break as "; ", giving
    // "első; második".
    const long long k2 = device(hely, "Webes kód", "WEBKOD", "W-2",
                                ", start_date='2024-01-01', end_date='2024-06-30', comment='első\\r\\nmásodik'");
    const long long k3 = device(hely, "Router", "ROUTER", "R-1", ", ch_date='2024-03-04'");
    const long long e1 = device(hely, "Router", "ROUTER", "R-2", ", sold=1, comment='megvette'");
    (void)plot;

    const QString limits = "   Telk. Eseti:  1270 Ft, Fix:   2540 Ft Akt.";
    // The B line is padded to 6+2+10+1+55 = 74 columns, the same width as the K and E lines, so
    // the date or status starts in one column for every device.
    const QStringList expected{
        "Szolgáltatási helyek",
        heading(hely, "Kovács Anna; Mohács, Kossuth utca 12 "),
        kItems,  // in the statement's order: by tariff number, descending
        // The promotional package at the price of the database function (2 x 3000 - 500), then at its own price.
        QString("      C %1 Akciós duó csomag nevű, harmin   1x   5500Ft %2 0hó  2050.01.02 ")
            .arg(c2, -10).arg(day(-30)),
        QString("      C %1 Akciós duó csomag nevű, harmin   1x   1500Ft %2 0hó  2050.01.02 Jövő hó")
            .arg(c3, -10).arg(day(20)),
        QString("      C %1 Alapcsomag                       2x   3000Ft %2 0hó  2050.01.02 ")
            .arg(c1, -10).arg(day(-400)),
        "    •Telefon(ok)",
        QString("      P %1 72123456      Kezdet: %2").arg(p1, -10).arg(day(-100)) + limits,
        "    •Digitális TV",
        QString("      B %1 Smart kártya (SMART) :SC-1").arg(b1, -10).leftJustified(6 + 2 + 10 + 1 + 55)
            + "2024.02.03",
        "    •Kihelyezett eszközök",
        QString("      K %1 Webes kód (WEBKOD) :W-1").arg(k1, -10).leftJustified(74) + " [Aktív]  [2024.01.01]; Megj:",
        QString("      K %1 Webes kód (WEBKOD) :W-2").arg(k2, -10).leftJustified(74)
            + " [Lejárt] [2024.01.01 -> 2024.06.30]; Megj:első; második",
        QString("      K %1 Router (ROUTER) :R-1").arg(k3, -10).leftJustified(74) + "2024.03.04[]; Megj:",
        "    •Értékesített eszközök",
        QString("      E %1 Router (ROUTER) :R-2").arg(e1, -10).leftJustified(74) + "; Megj:megvette",
        heading(cottage, "Nyaraló; Mohács, Kossuth utca 3 O5"),
        kItems,
        QString("      C %1 Hűség net                        1x   4000Ft %2 24hó  2050.01.02  [Hűség: 2026.05.31]  Aktív")
            .arg(c4, -10).arg(day(-10)),
    };
    // Comparing the joined text makes a failure print both whole trees instead of one differing
    // index.
    EXPECT_EQ(lines(kovacs).join('\n').toStdString(), expected.join('\n').toStdString());

    const DeskTree tree = buildDeskTree(std::to_string(kovacs), false);
    // p1 is an active number, but no telephone package exists at the location, so the warning
    // names the missing package. Every warning ends with a blank.
    EXPECT_EQ(tree.warning, "Aktív telefon számhoz nincs tel. díjtétel! ");

    // With the ended items: the item that ended yesterday and the passive number join their groups.
    const QStringList all = lines(kovacs, true);
    // Exactly two more lines: the item that ended yesterday and the passive number.
    EXPECT_EQ(all.size(), expected.size() + 2);
    EXPECT_EQ(all.filter(day(-1)).size(), 1);
    EXPECT_EQ(all.filter("72999999").size(), 1);
    EXPECT_TRUE(all.filter("72999999").first().endsWith(" Pasz."));
    EXPECT_TRUE(all.filter("Telek").isEmpty()) << "an empty location beside ones with items is not listed";
}

TEST_F(Tree, WhichLocationsAreListed)
{
    const long long product = goods("Alapcsomag", 1, "61.10", 3000);

    // Only items that ended yesterday: the root alone, the location with them when asked.
    item(hely, product, -400, sqlDay(-1));
    EXPECT_EQ(lines(kovacs), QStringList{"Szolgáltatási helyek"});
    // Only the first three lines are compared; the ended item's own line is not checked here.
    EXPECT_EQ(lines(kovacs, true).mid(0, 3),
              (QStringList{"Szolgáltatási helyek", heading(hely, "Kovács Anna; Mohács, Kossuth utca 12 "), kItems}));

    // A new subscriber without any fee item: every location, by id, without groups.
    const long long fresh = sub("Új Ödön", mohacs, kossuth, "5", "U");
    const long long second = place(fresh, "Bolt", "7", "");
    const long long first = place(fresh, "Lakás", "5", "");  // recorded later, so listed second
    // A location with no items at all shows a bare heading. Both flags give the same list, because
    // nothing is hidden.
    const QStringList expected{"Szolgáltatási helyek", heading(second, "Bolt; Mohács, Kossuth utca 7 "),
                               heading(first, "Lakás; Mohács, Kossuth utca 5 ")};
    EXPECT_EQ(lines(fresh), expected);
    EXPECT_EQ(lines(fresh, true), expected);

    // A subscriber without locations: the root alone.
    EXPECT_EQ(lines(sub("Hely Nélkül", mohacs, kossuth, "1")), QStringList{"Szolgáltatási helyek"});
}

TEST_F(Tree, TelephonePackageWarnings)
{
    // Both products share group 4 and itj 64.20.16 but differ in ext_package. The "two packages"
    // case relies on that difference.
    const long long small = goods("NETFONE kicsi", 4, "64.20.16", 1000, "NF-S");
    const long long big = goods("NETFONE nagy", 4, "64.20.16", 2000, "NF-L");
    // Each case gets its own subscriber and location, named after the case, so rows from earlier
    // cases cannot change a later warning.
    const struct {
        const char *name;
        std::function<void(long long location)> setUp;
        const char *warning;
    } cases[] = {
        {"number with its package", [&](long long l) { phone(l, "72111111"); item(l, small, -5, kOpen); }, ""},
        {"package without number", [&](long long l) { item(l, small, -5, kOpen); },
         "Aktív tel. díjtétel, hiányzó aktív telefonszám! "},
        {"package not yet in force", [&](long long l) { phone(l, "72111111"); item(l, small, 5, kOpen); },
         "Aktív telefon számhoz nincs tel. díjtétel! "},
        {"two packages", [&](long long l) {
             // Two different packages in force at one location give the "Eltérő NETFONE" warning,
             // even though the number is present.
             phone(l, "72111111");
             item(l, small, -5, kOpen);
             item(l, big, -5, kOpen);
         },
         "Eltérő NETFONE díjcsomagok! "},
        {"passive number, ended package", [&](long long l) {
             // A passive number with a package that ended yesterday raises neither warning.
             phone(l, "72111111", " ");
             item(l, small, -50, sqlDay(-1));
         }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const long long subId = sub(c.name, mohacs, kossuth, "1");
        c.setUp(place(subId, c.name, "1", ""));
        // An empty expected string means the case must produce no warning at all.
        EXPECT_EQ(buildDeskTree(std::to_string(subId), false).warning, c.warning);
    }
}

TEST_F(Tree, AFailingLocationStatementLeavesTheRootAndTheError)
{
    // Renaming rates makes the tree's statement fail. The table is renamed back at once so later
    // steps and tests find it.
    SQL("RENAME TABLE rates TO rates_away");
    const DeskTree tree = buildDeskTree(std::to_string(kovacs), false);
    SQL("RENAME TABLE rates_away TO rates");
    EXPECT_NE(tree.error, "");
    // ASSERT, so nodes[0] is not read from an empty vector.
    ASSERT_EQ(tree.nodes.size(), 1);
    EXPECT_EQ(tree.nodes[0].text, "Szolgáltatási helyek");
}

TEST_F(Tree, DeskPageShowsTheTreeExpandedWithItsWarningAndOpensTheRowsForm)
{
    const long long product = goods("Alapcsomag", 1, "61.10", 3000);
    const long long rate = item(hely, product, -10, kOpen);
    phone(hely, "72123456");
    page(2);
    // After page(2), the desk's Tree1 must hold exactly one top-level item, the root.
    QTreeWidget *tree = pultControls()->Tree1;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QStringList shown;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Any item with a parent gets two blanks whatever its depth. `shown` is therefore compared
        // with lines() only by count.
        shown << QString((*it)->parent() ? 2 : 0, ' ') + (*it)->text(0);
        // Every item with children must be expanded, and every item must carry an icon.
        EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded()) << (*it)->text(0).toStdString();
        EXPECT_FALSE((*it)->icon(0).isNull());
    }
    EXPECT_EQ(shown.size(), lines(kovacs).size());
    // The product is group 1, not a telephone package, so the active number still warns.
    EXPECT_EQ(ctl<QLabel>("Label_Warning")->text(), "Aktív telefon számhoz nincs tel. díjtétel! ");

    // The box lists the ended items at once.
    item(hely, product, -400, sqlDay(-1));
    // Ticking the box rebuilds the tree with ended items, so the count must grow by exactly
    // yesterday's item.
    ctl<QCheckBox>("CheckBox_LejartDijtetelek")->setChecked(true);
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    EXPECT_EQ(count, shown.size() + 1);

    // A double click on a fee item opens its form with the item's id.
    const QList<QTreeWidgetItem *> found = tree->findItems(QString("C %1").arg(rate), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentItem(found[0]);
    // The handler rejects the WDij dialog when it opens. The check below then requires that no
    // modal is left open.
    onWindow("WDij", [](QDialog &w) { w.reject(); });
    emit tree->itemDoubleClicked(found[0], 0);
    EXPECT_TRUE(scripted().modals.empty());
}

namespace {

// The tree and the account on the demo's data, the way `./kelvos run` shows them.
class DemoPages : public DemoDeskTest {
protected:
    void SetUp() override { openDeskOnDemo(150, 11); }
    // Turns number()'s result into a whole count for comparing with line tallies and sizes.
    static long long count(const std::string &statement) { return (long long)number(statement); }
};

}  // namespace

// Every demo subscriber's tree names only its own rows, one line each, and
// lists every fee item in force, active number and placed device; its
// account has one row per document and the balance of the ledger.
TEST_F(DemoPages, EveryLineNamesTheSubscribersOwnRow)
{
    // Maps each line letter to the table its id must come from. B, K and E all come from digits.
    const char *const owner[][2] = {{"H", "provlocations"}, {"C", "rates"}, {"P", "phones"}, {"B", "digits"},
                                    {"K", "digits"},        {"E", "digits"}};
    Result subs = SQL("SELECT id FROM subs ORDER BY id");
    // At least 101 subscribers, so the loop cannot pass with almost nothing to check.
    ASSERT_GT(subs.LASTREC(), 100);
    int warned = 0;
    for (long i = 1; i <= subs.LASTREC(); ++i) {
        const std::string id = NUMTEXT(subs.GETROW(i).num("id"));
        SCOPED_TRACE(id);
        const DeskTree tree = buildDeskTree(id, false);
        ASSERT_EQ(tree.error, "");
        // Counts subscribers with any warning. The count is only printed, not asserted.
        warned += !tree.warning.isEmpty();
        std::map<char, int> lines;
        for (const TreeNode &node : tree.nodes) {
            // Only level 1 (location headings) and level 3 (item lines) carry row ids. The root
            // and the group headers are skipped.
            if (node.level != 1 && node.level != 3)
                continue;
            const TreeLine line = parseTreeLine(node.text);
            ASSERT_GT(line.id, 0) << node.text.toStdString();
            ++lines[line.kind.toLatin1()];
            // A C line is checked through provlocations, because a rate belongs to the subscriber
            // through its location. The other tables are checked by their own sub_id. A count of
            // exactly 1 means the row exists and is this subscriber's.
            for (const auto &[kind, table] : owner)
                if (line.kind == QChar(kind[0]))
                    EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table + " t"
                                    + (line.kind == 'C' ? " JOIN provlocations p ON p.id=t.provlocation_id WHERE p.sub_id="
                                                        : " WHERE t.sub_id=")
                                    + id + " AND t.id=" + std::to_string(line.id)),
                              1)
                        << node.text.toStdString();
        }
        // lej>=CURDATE() counts items ending today as still in force.
        EXPECT_EQ(lines['C'], count("SELECT count(*) FROM rates r JOIN provlocations p ON p.id=r.provlocation_id "
                                    "WHERE p.sub_id=" + id + " AND r.lej>=CURDATE()"));
        EXPECT_EQ(lines['P'], count("SELECT count(*) FROM phones WHERE status=1 AND sub_id=" + id));
        // All device lines together must equal the subscriber's digits at any of its locations.
        EXPECT_EQ(lines['B'] + lines['K'] + lines['E'],
                  count("SELECT count(*) FROM digits d JOIN provlocations p ON p.id=d.provlocation_id WHERE d.sub_id=" + id));

        const AccountView account = buildAccount(id, true, PaymentOrder::Date);
        ASSERT_EQ(account.error, "");
        // Each document counts once by distinct biz, from the live and the archive invoices added
        // together.
        EXPECT_EQ(account.invoices.size(), count("SELECT count(DISTINCT biz) FROM invoices WHERE jel='S' AND sub_id=" + id)
                                               + count("SELECT count(DISTINCT biz) FROM invoices_archive WHERE jel='S' "
                                                       "AND sub_id=" + id));
    }
    std::printf("demo: %lld subscribers, %d with a telephone warning\n", (long long)subs.LASTREC(), warned);

    // On the desk: the busiest subscriber's pages 2 and 3 fill without a message.
    const std::string busiest = text("SELECT sub_id FROM invoices WHERE jel='S' GROUP BY sub_id "
                                     "ORDER BY count(DISTINCT biz) DESC, sub_id LIMIT 1");
    PULTGOTOSUB(QString::fromStdString(busiest));
    // Messages are cleared first, so the check at the end sees only what pages 2 and 3 raised.
    scripted().clear();
    page(2);
    EXPECT_EQ(pultControls()->Tree1->topLevelItem(0)->childCount() > 0, true);
    page(3);
    EXPECT_GT(ctl<QTableWidget>("Grid_Szamla")->rowCount(), 0);
    // Fails only when L_Ir is empty and Label_Behajtas is hidden at the same time.
    EXPECT_FALSE(ctl<QLabel>("L_Ir")->text().isEmpty() && ctl<QLabel>("Label_Behajtas")->isHidden());
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('\n').toStdString();
}
