// The desk's maintained values (subs_desk_state) against their reference:
// the balance against F_Egyenleg after every kind of change of the ledger and
// the subscribers, the fee-item date against F_hany_aktiv_dijtetele_van_subnak,
// and kelvos-admin's check-balances and refresh-desk.
#include "admin/balances.h"
#include "admin/demo.h"
#include "data/connection.h"
#include "data/sqlfunc.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvos;

namespace {

struct DeskState : ::testing::Test {
    kelvos::test::FreshDatabase db;

    static void exec(const std::string &statement)
    {
        Result r = SQL(statement);
        ASSERT_FALSE(r.NETERR()) << r.errorText() << "\n" << statement;
    }
    static std::string text(const std::string &statement)
    {
        Result r = SQL(statement);
        EXPECT_FALSE(r.NETERR()) << r.errorText() << "\n" << statement;
        return r.GETROW(1).text("v");
    }
    // Subscribers whose maintained balance is not F_Egyenleg's, as "id:stored/reference" (empty: none).
    static std::string balanceMismatches()
    {
        return text("SELECT IFNULL(GROUP_CONCAT(CONCAT(s.id, ':', IFNULL(d.egyenleg, 'nincs'), '/', F_Egyenleg(s.id))"
                    " ORDER BY s.id), '') AS v FROM subs AS s LEFT JOIN subs_desk_state AS d ON d.sub_id = s.id"
                    " WHERE d.egyenleg IS NULL OR ROUND(d.egyenleg, 4) <> F_Egyenleg(s.id)");
    }
    // Subscribers the maintained date wrongly leaves out of "may have no fee item in force
    // today", or wrongly keeps in although the reference counts one until that day.
    static std::string feeItemMismatches()
    {
        return text("SELECT IFNULL(GROUP_CONCAT(s.id ORDER BY s.id), '') AS v FROM subs AS s"
                    " LEFT JOIN subs_desk_state AS d ON d.sub_id = s.id"
                    " WHERE d.sub_id IS NULL OR BINARY d.aktiv <> BINARY s.aktiv"
                    " OR (F_hany_aktiv_dijtetele_van_subnak(s.id) = 0 AND d.dijtetel_nelkul > CURDATE())");
    }
    // Locations listed as without a subscriber that have one, or missing from the list.
    static std::string orphanMismatches()
    {
        return text("SELECT IFNULL(GROUP_CONCAT(pl.id ORDER BY pl.id), '') AS v FROM provlocations AS pl"
                    " LEFT JOIN subs AS s ON s.id = pl.sub_id"
                    " LEFT JOIN desk_orphan_locations AS o ON o.provlocation_id = pl.id"
                    " WHERE (s.id IS NULL) <> (o.id IS NOT NULL)");
    }
    admin::BalanceCheck check(bool repair)
    {
        auto conn = Connection::open(test::serverSocket(), "root", "", db.name());
        return admin::checkBalances(*conn, repair);
    }
    void SetUp() override
    {
        exec("INSERT INTO subs (id, name, nyitoft, aktiv) VALUES (1, 'Kiss Anna', -5000, 'A'),"
             " (2, 'Nagy Béla', 0, 'A'), (3, 'Tóth Dóra', 250.5, 'S')");
    }
};

}  // namespace

// Every way a ledger row changes moves the balance exactly as F_Egyenleg sees it.
TEST_F(DeskState, EveryLedgerChangeKeepsTheBalanceOfFEgyenleg)
{
    const char *steps[] = {
        // invoice lines with fractions, payments, voided and other rows, lower-case codes
        "INSERT INTO invoices (id, sub_id, biz, jel, db, ft, storno) VALUES (1, 1, '500001', 'S', 2.5, 1000.3333, ' '),"
        " (2, 1, '800001', 'B', 1, 3000, ' '), (3, 1, '500002', 'S', 1, 9999, 'F'), (4, 2, '800002', 'b', 1, 700, ''),"
        " (5, 2, '500003', 's', 3, -120.5, ' '), (6, 2, '', 'Z', 1, 50000, ' '), (7, 3, '500004', 'S', 1, 100, 'f')",
        // copied from the ledger itself (a credit note copies its invoice's lines)
        "INSERT INTO invoices (sub_id, biz, jel, db, ft, storno) SELECT sub_id, '500005', jel, -db, ft, storno"
        " FROM invoices WHERE biz = '500001'",
        "UPDATE invoices SET storno = 'F' WHERE id = 2",                       // a payment voided
        "UPDATE invoices SET storno = ' ' WHERE id = 3",                       // an invoice revived
        "UPDATE invoices SET ft = ft * 2, db = db + 1 WHERE id IN (1, 5)",      // amounts changed
        "UPDATE invoices SET jel = 'B' WHERE id = 7",                          // a row changes kind
        "UPDATE invoices SET sub_id = 2 WHERE id = 1",                         // a row moved to another subscriber
        "UPDATE invoices SET sub_id = 99 WHERE id = 4",                        // ... to an unknown one
        "UPDATE invoices SET sub_id = 3 WHERE id = 4",                         // ... and back to a known one
        "UPDATE subs SET nyitoft = nyitoft + 1234.56 WHERE id IN (1, 3)",      // the year-end run's opening balance
        "UPDATE subs SET aktiv = 'M' WHERE id = 2",
        "DELETE FROM invoices WHERE id = 5",
        "DELETE FROM invoices WHERE biz = '500005'",
        "INSERT INTO invoices (sub_id, jel, db, ft) VALUES (4, 'B', 1, 55)",   // a payment before its subscriber
        "INSERT INTO subs (id, name, nyitoft) VALUES (4, 'Új Ügyfél', 10)",
        "UPDATE subs SET id = 5 WHERE id = 4",
        "DELETE FROM subs WHERE id = 3",
    };
    for (const char *step : steps) {
        exec(step);
        EXPECT_EQ(balanceMismatches(), "") << "after: " << step;
    }
    EXPECT_EQ(text("SELECT CAST(COUNT(*) AS CHAR) AS v FROM subs_desk_state WHERE sub_id = 3"), "0");
    const admin::BalanceCheck clean = check(false);
    EXPECT_EQ(clean.error, "");
    EXPECT_EQ(clean.subscribers, 3);
    EXPECT_TRUE(clean.differences.empty());
}

// check-balances finds a balance that went wrong (a row changed behind the
// triggers' back) and a missing row, reports them, and repairs them.
TEST_F(DeskState, CheckBalancesReportsAndRepairsDifferences)
{
    exec("INSERT INTO invoices (sub_id, jel, db, ft) VALUES (1, 'S', 1, 1500), (2, 'B', 1, 200.25)");
    exec("SET @kelvos_bulk_load = 1");
    exec("INSERT INTO invoices (sub_id, jel, db, ft) VALUES (1, 'B', 1, 800)");
    exec("SET @kelvos_bulk_load = NULL");
    exec("DELETE FROM subs_desk_state WHERE sub_id = 3");

    const admin::BalanceCheck found = check(false);
    ASSERT_EQ(found.error, "");
    ASSERT_EQ(found.differences.size(), 2u);
    EXPECT_EQ(found.differences[0].subId, 1);
    EXPECT_EQ(found.differences[0].stored, "-6500.0000000");
    EXPECT_EQ(found.differences[0].computed, "-5700.0000000");
    EXPECT_EQ(found.differences[1].subId, 3);
    EXPECT_EQ(found.differences[1].stored, "");
    EXPECT_EQ(check(false).differences.size(), 2u);  // a check alone changes nothing

    EXPECT_EQ(check(true).differences.size(), 2u);
    EXPECT_EQ(balanceMismatches(), "");
    EXPECT_TRUE(check(false).differences.empty());
    // The repaired rows keep being maintained.
    exec("INSERT INTO invoices (sub_id, jel, db, ft) VALUES (3, 'S', 2, 10)");
    EXPECT_EQ(balanceMismatches(), "");
}

// The fee-item date follows the fee items and the locations; a subscriber is
// a candidate of "Díjtétel nélküliek" whenever the reference counts 0.
TEST_F(DeskState, FeeItemDateFollowsFeeItemsAndLocations)
{
    const char *steps[] = {
        "INSERT INTO provlocations (id, sub_id) VALUES (10, 1), (11, 1), (20, 2)",
        "INSERT INTO rates (id, provlocation_id, sub_id, kezdete, lej) VALUES"
        " (1, 10, 1, CURDATE() - INTERVAL 1 YEAR, '2050-01-02'), (2, 11, 1, CURDATE(), CURDATE()),"
        " (3, 20, 2, CURDATE() + INTERVAL 1 DAY, '2050-01-02'), (4, 20, 2, NULL, '2050-01-02')",
        "UPDATE rates SET lej = CURDATE() - INTERVAL 1 DAY WHERE id = 1",   // ended yesterday
        "UPDATE rates SET kezdete = CURDATE() WHERE id = 3",                // starts today
        "UPDATE rates SET provlocation_id = 10 WHERE id = 3",               // moved to another location
        "INSERT INTO rates (provlocation_id, sub_id, kezdete, lej) SELECT 20, 2, kezdete, lej FROM rates WHERE id = 3",
        "DELETE FROM rates WHERE id = 2",
        "UPDATE provlocations SET sub_id = 3 WHERE id = 10",                // a location changes hands
        "DELETE FROM provlocations WHERE id = 20",
        "INSERT INTO provlocations (id, sub_id) VALUES (20, 1)",            // its fee items come back with it
        "UPDATE subs SET aktiv = 'L' WHERE id = 1",
        // locations that lose and regain their subscriber
        "INSERT INTO provlocations (id, sub_id) VALUES (30, 0), (31, 77)",
        "UPDATE provlocations SET sub_id = 77 WHERE id = 11",
        "INSERT INTO subs (id, name) VALUES (77, 'Később felvett')",
        "DELETE FROM subs WHERE id = 2",
        "UPDATE subs SET id = 78 WHERE id = 77",
        "UPDATE provlocations SET sub_id = 78 WHERE id = 30",
        "DELETE FROM provlocations WHERE id = 31",
    };
    for (const char *step : steps) {
        exec(step);
        EXPECT_EQ(feeItemMismatches(), "") << "after: " << step;
        EXPECT_EQ(orphanMismatches(), "") << "after: " << step;
    }
    EXPECT_EQ(text("SELECT GROUP_CONCAT(provlocation_id ORDER BY provlocation_id) AS v FROM desk_orphan_locations"),
              "11");
    // Subscriber 3 is covered until the item that ends last expires.
    EXPECT_EQ(text("SELECT CAST(dijtetel_nelkul AS CHAR) AS v FROM subs_desk_state WHERE sub_id = 3"), "2050-01-03");
}

// A day later the triggers have not run, but the date still says when to look
// again; refresh-desk recomputes the dates and the status copies.
TEST_F(DeskState, RefreshDeskRecomputesDatesStatusesAndMissingRows)
{
    exec("INSERT INTO provlocations (id, sub_id) VALUES (10, 1), (20, 2)");
    exec("INSERT INTO rates (provlocation_id, sub_id, kezdete, lej) VALUES (10, 1, CURDATE(), '2050-01-02'),"
         " (20, 2, CURDATE() + INTERVAL 1 DAY, '2050-01-02')");
    // What a day later looks like from the table: sub 2's item started, sub 1's row is stale.
    exec("UPDATE subs_desk_state SET dijtetel_nelkul = CURDATE() - INTERVAL 1 DAY, aktiv = 'X' WHERE sub_id = 1");
    exec("DELETE FROM subs_desk_state WHERE sub_id = 3");
    exec("INSERT INTO desk_orphan_locations (provlocation_id) VALUES (10)");
    exec("SET @kelvos_bulk_load = 1");
    exec("INSERT INTO provlocations (id, sub_id) VALUES (40, 0)");
    exec("SET @kelvos_bulk_load = NULL");
    ASSERT_NE(orphanMismatches(), "");
    auto conn = Connection::open(test::serverSocket(), "root", "", db.name());
    EXPECT_EQ(admin::refreshDesk(*conn), "");
    EXPECT_EQ(orphanMismatches(), "");
    EXPECT_EQ(text("SELECT GROUP_CONCAT(sub_id, aktiv, dijtetel_nelkul = CURDATE() ORDER BY sub_id) AS v"
                   " FROM subs_desk_state"),
              "1A0,2A1,3S1");
    EXPECT_EQ(feeItemMismatches(), "");
    EXPECT_EQ(balanceMismatches(), "");
}

// The demo loader writes its rows past the triggers and leaves every
// maintained value exact.
TEST(DeskStateDemo, DemoLeavesEveryBalanceExact)
{
    test::FreshDatabase db;
    admin::DemoOptions o;
    o.subscribers = 150;
    o.seed = 3;
    admin::DatabaseNames names;
    names.main = db.name();
    ASSERT_EQ(admin::loadDemo({test::serverSocket(), "root", ""}, names, o), "");
    auto conn = Connection::open(test::serverSocket(), "root", "", db.name());
    const admin::BalanceCheck c = admin::checkBalances(*conn, false);
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.subscribers, 150);
    EXPECT_TRUE(c.differences.empty()) << c.differences.size() << " differences, first sub "
                                       << (c.differences.empty() ? 0 : c.differences[0].subId);
    Result r = SQL("SELECT COUNT(*) FROM subs AS s LEFT JOIN subs_desk_state AS d ON d.sub_id = s.id WHERE d.sub_id IS NULL"
                   " OR ROUND(d.egyenleg, 4) <> F_Egyenleg(s.id) OR BINARY d.aktiv <> BINARY s.aktiv"
                   " OR (F_hany_aktiv_dijtetele_van_subnak(s.id) = 0 AND d.dijtetel_nelkul > CURDATE())");
    EXPECT_EQ(r.GETROW(1).FIELDGET(1).num(), 0);
    EXPECT_GT(SQL("SELECT COUNT(*) FROM subs_desk_state WHERE egyenleg < 0").GETROW(1).FIELDGET(1).num(), 0);
}

// The pieces of the names (subs_name_grams) follow every change of a name,
// and refresh-desk gives subscribers loaded past the triggers the same pieces
// the triggers write.
TEST_F(DeskState, NamePiecesFollowTheNamesAndRefreshDeskAddsMissingOnes)
{
    const auto pieces = [] {
        return text("SELECT IFNULL(GROUP_CONCAT(CONCAT(sub_id, ':', HEX(gram), ':', name) ORDER BY sub_id, gram), '') AS v"
                    " FROM subs_name_grams");
    };
    const auto count = [](int sub) {
        return text("SELECT CAST(COUNT(*) AS CHAR) AS v FROM subs_name_grams WHERE sub_id = " + std::to_string(sub));
    };
    EXPECT_EQ(count(1), "7");  // "Kiss Anna": kis, iss, "ss ", "s a", " an", ann, nna
    exec("UPDATE subs SET name = 'Kis' WHERE id = 1");
    EXPECT_EQ(count(1), "1");
    exec("UPDATE subs SET name = 'KIS' WHERE id = 1");  // the same piece under the collation, the new name
    EXPECT_EQ(count(1), "1");
    EXPECT_EQ(text("SELECT name AS v FROM subs_name_grams WHERE sub_id = 1"), "KIS");
    exec("UPDATE subs SET id = 11 WHERE id = 1");
    EXPECT_EQ(count(1), "0");
    EXPECT_EQ(count(11), "1");
    exec("DELETE FROM subs WHERE id = 2");
    EXPECT_EQ(count(2), "0");
    exec("INSERT INTO subs (id, name) VALUES (4, 'Öt Ödön Straße')");
    exec("DELETE FROM subs WHERE id = 11");
    const std::string byTriggers = pieces();

    exec("SET @kelvos_bulk_load = 1");
    exec("DELETE FROM subs_name_grams WHERE sub_id IN (3, 4)");
    exec("INSERT INTO subs_name_grams (gram, sub_id) VALUES ('x', 99)");  // of a subscriber that is gone
    exec("INSERT INTO subs (id, name) VALUES (5, 'Be')");
    exec("SET @kelvos_bulk_load = NULL");
    auto conn = Connection::open(test::serverSocket(), "root", "", db.name());
    EXPECT_EQ(admin::refreshDesk(*conn), "");
    EXPECT_EQ(pieces(), byTriggers);
}
