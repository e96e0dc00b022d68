// Creating databases from the db/ scripts.
#include "admin/dbinit.h"
#include "data/connection.h"
#include "data/sqlfunc.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

using namespace kelvos;

TEST(DbInit, ScriptsSplitAtDelimitersAndDatabaseMarkers)
{
    // The script holds a comment line, a statement with an inline comment that spans two lines, a
    // function body whose inner semicolons sit under a $$ delimiter, and a marker that opens a
    // second section.
    const std::string script =
        "-- a comment\n"
        "CREATE TABLE a (x INT);\n"
        "INSERT INTO a VALUES (1), -- first\n  (2);\n"
        "DELIMITER $$\n"
        "CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN 1;\nEND$$\n"
        "DELIMITER ;\n"
        "-- @database netphone\n"
        "CREATE TABLE sgnf (id INT);\n";
    const auto sections = admin::readScript(script);
    // The marker splits the script into two sections. The first one has three statements, because
    // the comment line and the DELIMITER lines do not become statements.
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].role, "main");
    ASSERT_EQ(sections[0].statements.size(), 3u);
    // The inline comment stays inside the statement; only the closing semicolon is removed.
    EXPECT_EQ(sections[0].statements[1], "INSERT INTO a VALUES (1), -- first\n  (2)");
    // The semicolon inside the body is kept, and the $$ delimiter is removed from the end.
    EXPECT_EQ(sections[0].statements[2], "CREATE FUNCTION f() RETURNS INT\nBEGIN\n  RETURN 1;\nEND");
    EXPECT_EQ(sections[1].role, "netphone");
    EXPECT_EQ(sections[1].statements, std::vector<std::string>{"CREATE TABLE sgnf (id INT)"});
}

TEST(DbInit, RefusesADatabaseThatHoldsTablesUnlessForced)
{
    kelvos::test::FreshDatabase db;
    SQL("CREATE TABLE precious (id INT)");
    admin::DatabaseNames names;
    names.main = db.name();
    const admin::ServerLogin login{kelvos::test::serverSocket(), "root", ""};

    // false means not forced. initDb returns the error text, and an empty string on success.
    const std::string refused = admin::initDb(login, names, false);
    EXPECT_NE(refused.find("már tartalmaz táblákat"), std::string::npos) << refused;
    EXPECT_EQ(SQL("SHOW TABLES LIKE 'precious'").LASTREC(), 1);  // nothing changed

    EXPECT_EQ(admin::initDb(login, names, true), "");
    // The test reconnects to the server and its database before checking the result of the forced
    // run.
    SQL_LOGOUT();
    SQL_CONNECT();
    SQL_DATABASE_CONNECT();
    EXPECT_EQ(SQL("SHOW TABLES LIKE 'precious'").LASTREC(), 0);
}

TEST(DbInit, ReportsAnUnreachableServer)
{
    // A socket path that does not exist and no database names: the connection error is returned as
    // text.
    const std::string error = admin::initDb({"/nonexistent.sock", "root", ""}, {}, false);
    EXPECT_NE(error.find("Nem sikerült csatlakozni"), std::string::npos);
}
