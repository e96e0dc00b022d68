// Look-ups of subscribers, locations, products and devices against the real server.
#include "data/bproci.h"
#include "data/sqlfunc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

// Counts calls to the logout hook. It is a plain global, so each test that reads it resets it
// first.
int g_logouts = 0;
void countLogout()
{
    ++g_logouts;
}

// Each test gets a new database through the db member. SetUp fills one city, two streets,
// subscriber 123 and three locations. Locations 41 and 40 are inserted in that order for
// subscriber 123, and 50 belongs to subscriber 124.
struct Lookups : ::testing::Test {
    kelvos::test::FreshDatabase db;
    void SetUp() override
    {
        run("INSERT INTO cities SET id=7, name='Szeged', irsz='6720'");
        run("INSERT INTO streets SET id=3, name='Kárász utca', kozterulet_neve='Kárász', kozterulet_tipusa='utca'");
        run("INSERT INTO streets SET id=4, name='Tisza Lajos körút', kozterulet_neve='Tisza Lajos', "
            "kozterulet_tipusa='körút'");
        // The doubled quote in 'O''Brien' is stored as a single quote, so the look-ups must return
        // "O'Brien" intact.
        run("INSERT INTO subs SET id=123, name='O''Brien Kft.', name2='Kiss Éva', city_id=7, street_id=3, "
            "kerulet='', hazszam='5', epulet='B', lepcsohaz='2', szint='3', ajto='12', hrsz='1234/5', hsz='5. B 2/3/12', "
            "tipus='Cég', fizmod='Átutalás', tel='+3662123456', bankszla='11773016-00000000', adoszam='12345678-2-06'");
        run("INSERT INTO provlocations SET id=41, sub_id=123, city_id=7, street_id=4, hsz='10'");
        run("INSERT INTO provlocations SET id=40, sub_id=123, city_id=7, street_id=3, hsz='5'");
        run("INSERT INTO provlocations SET id=50, sub_id=124, city_id=7, street_id=3, hsz='7'");
    }
    // Clears the hook so that a later test does not count logouts into this fixture's counter.
    void TearDown() override { setLogoutHook(nullptr); }
    // ASSERT_FALSE in a static helper only stops this helper on failure. The statement is streamed
    // so a failed insert names itself.
    static void run(const std::string &statement) { ASSERT_FALSE(SQL(statement).NETERR()) << statement; }
};

}  // namespace

TEST_F(Lookups, SubscriberData)
{
    // The 14 fields are: postcode and city, street and house text, id, both names, postcode, city,
    // street, house text, type, payment mode, phone, bank account and tax number.
    const std::vector<std::string> expected = {"6720 Szeged",  "Kárász utca 5. B 2/3/12", "123",         "O'Brien Kft.",
                                               "Kiss Éva",     "6720",                    "Szeged",      "Kárász utca",
                                               "5. B 2/3/12",  "Cég",                     "Átutalás",    "+3662123456",
                                               "11773016-00000000", "12345678-2-06"};
    EXPECT_EQ(UGYFELADAT("123"), expected);
    // Spaces around the id are trimmed before the look-up.
    EXPECT_EQ(UGYFELADAT(" 123 "), expected);
    // Every unusable id returns 14 empty strings rather than an empty vector. This covers an empty
    // id, an id with extra text after the digits, and an unknown number.
    const std::vector<std::string> none(14);
    EXPECT_EQ(UGYFELADAT(""), none);
    EXPECT_EQ(UGYFELADAT("123 OR 1=1"), none);
    EXPECT_EQ(UGYFELADAT("999"), none);
}

TEST_F(Lookups, InvoiceAddress)
{
    // Field 5 is the empty district. The street name and the street type come separately here, and
    // the house parts follow one by one.
    const std::vector<std::string> expected = {"123",  "O'Brien Kft.", "Kiss Éva", "6720", "",    "Szeged", "Kárász",
                                               "utca", "5. B 2/3/12",  "5",        "B",    "2",   "3",      "12",
                                               "1234/5"};
    EXPECT_EQ(ELOFIZETOCIM("123"), expected);
    // A non-numeric id yields 15 empty strings.
    EXPECT_EQ(ELOFIZETOCIM("12a"), std::vector<std::string>(15));
}

TEST_F(Lookups, RecordTextAndLocations)
{
    EXPECT_EQ(GETSUBRECORD("123"), "O'Brien Kft. • Szeged, Kárász utca 5. B 2/3/12");

    const Locations locations = HELYFELGYUJT("123");
    // The ids come back sorted, 40 before 41, although 41 was inserted first. Each address is at
    // the same index as its id.
    EXPECT_EQ(locations.ids, (std::vector<std::string>{"40", "41"}));
    EXPECT_EQ(locations.addresses, (std::vector<std::string>{"Szeged, Kárász utca 5", "Szeged, Tisza Lajos körút 10"}));
    EXPECT_EQ(HELYKOD("123"), (std::vector<std::string>{"40", "41"}));
    // Subscriber 125 has no locations, and "0x1" is not taken as a number, so both look-ups come
    // back empty.
    EXPECT_TRUE(HELYKOD("125").empty());
    EXPECT_TRUE(HELYFELGYUJT("0x1").ids.empty());
}

TEST_F(Lookups, FailedLocationStatementLogsOut)
{
    g_logouts = 0;
    setLogoutHook(&countLogout);
    // Dropping the table makes the location query fail. The expected outcome is an empty result,
    // one message carrying the prefix and the server's error text, and one logout.
    run("DROP TABLE provlocations");
    const Locations locations = HELYFELGYUJT("123");
    EXPECT_TRUE(locations.ids.empty());
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_TRUE(scripted().messages.front().startsWith("DijFel Szolg hely SQL hiba: "));
    EXPECT_TRUE(scripted().messages.front().contains("provlocations"));
    EXPECT_EQ(g_logouts, 1);
}

TEST_F(Lookups, ProductsDevicesAndColumns)
{
    run("INSERT INTO products SET Id=1, Csoport=9, Nev='Digitális alap', ext_package='PKG01'");
    run("INSERT INTO products SET Id=2, Csoport=9, Nev='Digitális régi', ext_package='  '");
    run("INSERT INTO products SET Id=3, Csoport=1, Nev='Analóg', ext_package='PKG02'");
    // Only product 1 counts: it is in group 9 with a non-blank package code. Product 2's code is
    // only spaces, product 3 is in another group, and 99 does not exist.
    EXPECT_TRUE(HADIGICSOMAG(1));
    EXPECT_FALSE(HADIGICSOMAG(2));
    EXPECT_FALSE(HADIGICSOMAG(3));
    EXPECT_FALSE(HADIGICSOMAG(99));

    run("INSERT INTO digits SET digit_type_id=4, serial='SN''01'");
    // The serial contains a quote, and the look-up still finds its type. An unknown serial gives
    // 0.
    EXPECT_EQ(DIGIT_CSOPORT("SN'01"), 4);
    EXPECT_EQ(DIGIT_CSOPORT("SN02"), 0);

    const std::vector<std::string> names = TABLETOARRAY("cities", "name");
    EXPECT_NE(std::find(names.begin(), names.end(), "Szeged"), names.end());
    // A column argument that is not a plain column name yields an empty list.
    EXPECT_TRUE(TABLETOARRAY("cities", "name FROM subs --").empty());
}
