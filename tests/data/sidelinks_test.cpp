// The external, ticketing and channels connections.
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::scripted;

namespace {
// LDEV switches to the test login values. The production socket points nowhere, so a connection
// that still used it would fail.
void pointTicketingAt(const std::string &database)
{
    G.LDEV = true;
    G.CTICKETINGTESTSERVER = kelvos::test::serverSocket();
    G.CTICKETINGTESTDATABASE = database;
    G.CTICKETINGTESTLOGINUSER = "root";
    G.CTICKETINGSERVER = "/nonexistent.sock";  // the production login must not be used in test mode
}
}  // namespace

TEST(SideLinks, TicketingUsesTheTestLoginAndAFreshConnectionPerStatement)
{
    kelvos::test::FreshDatabase db;  // creates the ticketing database as well
    pointTicketingAt("ticketing_dev");
    G.AUSER.login = "clerk";
    ASSERT_TRUE(SQL_TICKET_CONNECT());
    SQL_TICKET_DATABASE_CONNECT();
    // @username is expected to hold the login of the current user. Connection ids that differ
    // between two statements show that each statement runs on its own connection.
    Result a = SQL_TICKET("SELECT DATABASE(), CONNECTION_ID(), @username");
    Result b = SQL_TICKET("SELECT CONNECTION_ID()");
    ASSERT_FALSE(a.NETERR());
    EXPECT_EQ(a.GETROW(1).FIELDGET(1).trimmed(), "ticketing_dev");
    EXPECT_EQ(a.GETROW(1).FIELDGET(3).trimmed(), "clerk");
    EXPECT_NE(a.GETROW(1).FIELDGET(2).num(), b.GETROW(1).FIELDGET(1).num());
    // Logging out leaves the ticketing connection pointer null.
    SQL_TICKET_LOGOUT();
    EXPECT_EQ(G.OTICKETSERVER, nullptr);
}

TEST(SideLinks, MissingTicketingDatabaseIsOnlyLogged)
{
    pointTicketingAt("no_such_ticketing");
    // A missing ticketing database returns a network error flag but shows no message.
    Result r = SQL_TICKET("SELECT 1 FROM tickets");
    EXPECT_TRUE(r.NETERR());
    EXPECT_TRUE(scripted().messages.isEmpty());
}

TEST(SideLinks, ExternalDatabaseTakesItsLoginValuesAtConnect)
{
    kelvos::test::FreshDatabase db;
    G.CEXTLOGINSERVER = kelvos::test::serverSocket();
    G.CEXTLOGINDATABASE = "kelvos_external";
    G.CEXTLOGINUSER = "root";
    // Connecting copies the login database name into G.CEXTDATABASE, and the database connect then
    // selects it.
    ASSERT_TRUE(SQL_EXT_CONNECT());
    EXPECT_EQ(G.CEXTDATABASE, "kelvos_external");
    SQL_EXT_DATABASE_CONNECT();
    EXPECT_EQ(SQL_EXT("SELECT DATABASE()").GETROW(1).FIELDGET(1).trimmed(), "kelvos_external");

    // A database that does not exist shows a message and leaves no external connection object.
    G.CEXTLOGINDATABASE = "nowhere";
    ASSERT_TRUE(SQL_EXT_CONNECT());
    SQL_EXT_DATABASE_CONNECT();
    EXPECT_TRUE(scripted().messages.contains("Adatbázis nowhere nem létezik!"));
    EXPECT_EQ(G.OEXTSERVER, nullptr);
}
