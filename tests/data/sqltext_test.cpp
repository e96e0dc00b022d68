// Conversions, pictures, statement builders and statement splitting.
#include "data/globals.h"
#include "data/sqlfunc.h"

#include <gtest/gtest.h>

using namespace kelvos;

TEST(SqlText, PictureAndHuWin)
{
    // Each case pairs a number with the 11-character text HU_WIN gives for it.
    struct Case {
        double n;
        const char *expected;
    } cases[] = {
        {0, "          0"},  {1234, "      1 234"}, {999999999, "999 999 999"}, {-1234, "     -1 234"},
        {12.5, "         13"}, {1000000000, "***********"}, {-0.4, "          0"},
    };
    // 12.5 rounds up to 13, and -0.4 becomes 0 with no minus sign. 1000000000 would need 13
    // characters, "1 000 000 000", more than the width of 11, so it becomes eleven stars.
    for (const Case &c : cases)
        EXPECT_EQ(HU_WIN(Value(c.n)), c.expected) << c.n;
    // The result is right-aligned in the picture's width of 15.
    EXPECT_EQ(PICTURE(1234567, "999 999 999 999"), "      1 234 567");
    // Text is trimmed, nil gives an empty text, and a date is written with dots.
    EXPECT_EQ(HU_WIN(Value("  szöveg  ")), "szöveg");
    EXPECT_EQ(HU_WIN(Value()), "");
    EXPECT_EQ(HU_WIN(Value(QDate(2020, 6, 9))), "2020.06.09");
}

TEST(SqlText, AutoconvertAndItemchar)
{
    EXPECT_EQ(AUTOCONVERT(Value(QDate(2020, 6, 9))), "2020.06.09");
    // A whole number drops its decimals, while 12.25 keeps both.
    EXPECT_EQ(AUTOCONVERT(Value(12.0)), "12");
    EXPECT_EQ(AUTOCONVERT(Value(12.25)), "12.25");
    EXPECT_EQ(AUTOCONVERT(Value(" x ")), " x ");
    EXPECT_EQ(AUTOCONVERT(Value::logical(true)), ".T.");
    EXPECT_EQ(AUTOCONVERT(Value::logical(false)), ".F.");
    EXPECT_EQ(AUTOCONVERT(Value()), "");
    EXPECT_EQ(ITEMCHAR({Value(1), Value("a")}), (std::vector<std::string>{"1", "a"}));
    // UTF8 trims the surrounding spaces and keeps the accented letters.
    EXPECT_EQ(UTF8("  árvíztűrő  "), "árvíztűrő");
    // DATETIME gives 19 characters with a dash at index 4.
    EXPECT_EQ(DATETIME().size(), 19u);
    EXPECT_EQ(DATETIME()[4], '-');
}

TEST(SqlText, SqlbeBuildsInsertsAndUpdates)
{
    // The trailing space of "x " is trimmed, and the number 5 is quoted too. Assignments are
    // joined by commas with no spaces.
    EXPECT_EQ(SQLBE_TEXT("INS", "t", {{"a", Value("x ")}, {"b", Value(5)}}), "INSERT INTO t SET a='x',b='5'");
    // An empty date becomes NULL unquoted, true becomes 'I', the quote is escaped with a
    // backslash, and a lower-case where is appended.
    EXPECT_EQ(SQLBE_TEXT("UPD", "t",
                         {{"d", Value(QDate(2020, 6, 9))}, {"e", Value(QDate())}, {"f", Value::logical(true)},
                          {"g", Value("O'Brien")}},
                         "id=3"),
              "UPDATE t SET d='2020.06.09',e=NULL,f='I',g='O\\'Brien' where id=3");
}

TEST(SqlText, QuotingEscapesEverythingThatCouldEndTheLiteral)
{
    // The '\0' is appended on its own because a C string literal would end there. Each breaking
    // character gets a backslash form: CR becomes \r, LF \n, \x1a \Z and NUL \0.
    EXPECT_EQ(sqlEscape(std::string("a'b\"c\\d\r\n\x1a") + '\0'), "a\\'b\\\"c\\\\d\\r\\n\\Z\\0");
    EXPECT_EQ(sqlQuote("x"), "'x'");
    EXPECT_EQ(sqlDate(QDate()), "NULL");
}

TEST(SqlText, StatementKindsAndSplitting)
{
    // Leading spaces, comments and parentheses are looked past. SELECT and SET count as read-only,
    // while INSERT, DELETE and CALL do not.
    EXPECT_TRUE(isReadOnlyStatement("  select 1"));
    EXPECT_TRUE(isReadOnlyStatement("/* x */ (SELECT 1) UNION (SELECT 2)"));
    EXPECT_TRUE(isReadOnlyStatement("SET @username='a'"));
    EXPECT_FALSE(isReadOnlyStatement("INSERT INTO t SET a=1"));
    EXPECT_FALSE(isReadOnlyStatement("-- comment\nDELETE FROM t"));
    EXPECT_FALSE(isReadOnlyStatement("CALL P_ft_status()"));

    EXPECT_EQ(splitStatements("SELECT 1"), std::vector<std::string>{"SELECT 1"});
    // A trailing semicolon leaves no empty statement.
    EXPECT_EQ(splitStatements("SELECT 1;"), std::vector<std::string>{"SELECT 1"});
    // Semicolons inside single or double quotes, or after --, stay in their statement, and the
    // final newline is dropped.
    EXPECT_EQ(splitStatements("INSERT INTO t SET a='x;y'; UPDATE t SET b=\"1;\" -- c;d\n"),
              (std::vector<std::string>{"INSERT INTO t SET a='x;y'", "UPDATE t SET b=\"1;\" -- c;d"}));
    // The backslash-escaped quote does not end the literal, so the semicolon after it stays
    // inside.
    EXPECT_EQ(splitStatements("SELECT 'it\\'s;'; SELECT 2"),
              (std::vector<std::string>{"SELECT 'it\\'s;'", "SELECT 2"}));
}
