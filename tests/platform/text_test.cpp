// Text helpers: trimming, padding, the comparison rule, code page and case.
#include "platform/text.h"

#include <gtest/gtest.h>

using namespace kelvos;

TEST(Text, TrimPadAndCharacters)
{
    EXPECT_EQ(trim("  a b \t\r\n"), "a b");
    // padRight counts characters, not bytes, so "ő" is one character and gets two blanks; a longer
    // string is returned uncut.
    EXPECT_EQ(padRight("ő", 3), "ő  ");
    EXPECT_EQ(padRight("abcd", 2), "abcd");
    EXPECT_EQ(utf8Length("árvíz"), 5u);
    EXPECT_EQ(utf8Left("árvíz", 2), "ár");
    // Positions are 0-based characters, so index 5 of "árvíztűrő" is "t".
    EXPECT_EQ(utf8Mid("árvíztűrő", 5, 3), "tűr");
}

TEST(Text, ComparisonIgnoresOnlyTrailingBlanks)
{
    EXPECT_TRUE(sameText("ABC  ", "ABC"));
    EXPECT_FALSE(sameText("ABC", "AB"));
    // Only trailing blanks are ignored: a leading blank makes two texts differ, and an all-blank
    // text equals the empty one.
    EXPECT_FALSE(sameText(" ABC", "ABC"));
    EXPECT_TRUE(sameText("   ", ""));
    EXPECT_TRUE(isBlank("   "));
    EXPECT_FALSE(isBlank(" x "));
}

TEST(Text, Cp1250RoundTripAndHungarianCase)
{
    const std::string hu = "Árvíztűrő tükörfúrógép ŐŰőű €";
    const std::string cp = toCp1250(hu);
    // One byte per character, € included.
    EXPECT_EQ(cp.size(), utf8Length(hu));
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC1);                       // Á
    EXPECT_EQ(static_cast<unsigned char>(toCp1250("ő")[0]), 0xF5);
    EXPECT_EQ(static_cast<unsigned char>(toCp1250("Ű")[0]), 0xDB);
    EXPECT_EQ(fromCp1250(cp), hu);
    // A character outside code page 1250 becomes "?".
    EXPECT_EQ(toCp1250("漢"), "?");
    EXPECT_EQ(huUpper("árvíztűrő tükörfúrógép"), "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP");
    EXPECT_EQ(huLower("ŐŰÁ"), "őűá");
}
