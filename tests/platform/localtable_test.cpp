// The local dBase table: raw bytes, deleted records and locks held by another program.
#include "platform/localtable.h"
#include "tests/support/other_program.h"
#include "tests/support/scripted_ui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::OtherProgram;
using kelvos::test::scripted;

namespace {

// Widths are in bytes, and values are padded with blanks to their field's width, so "1" reads back
// as "1    " in the five-byte ServerId.
const std::vector<DbfField> kFields = {{"ServerId", 5}, {"ServerNev", 15}, {"Server", 15}};

}  // namespace

TEST(LocalTable, KeepsRawBytesAndHidesNothingItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Server.Dbf");
    ASSERT_TRUE(dbfCreate(path, kFields));
    EXPECT_EQ(dbfFields(path).size(), 3u);
    // A value that begins and ends with blanks and holds a NUL byte survives as it is.
    const std::string tricky = std::string(" a\0b ", 5);
    // dbfAppend returns the new record's 1-based number, the same number that dbfWrite and
    // dbfDelete take.
    EXPECT_EQ(dbfAppend(path, {"1", "Localhost", tricky}), 1);
    EXPECT_EQ(dbfAppend(path, {"2", "Árvíztűrő", ""}), 2);
    auto records = dbfRead(path);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    // All five bytes survive, NUL and outer blanks included, and only blanks are added to reach
    // 15.
    EXPECT_EQ((*records)[0].fields[2], tricky + std::string(10, ' '));
    // "Árvíztűrő" has nine characters but takes 13 UTF-8 bytes, so two blanks bring it to 15.
    EXPECT_EQ((*records)[1].fields[1], "Árvíztűrő  ");  // widths count bytes

    // std::nullopt leaves a field unchanged, so only the second field of record 2 is replaced.
    EXPECT_TRUE(dbfWrite(path, 2, {std::nullopt, std::string("Teszt"), std::nullopt}));
    EXPECT_TRUE(dbfDelete(path, 1));
    records = dbfRead(path);
    // dbfRead still returns a deleted record, flagged instead of dropped.
    EXPECT_TRUE((*records)[0].deleted);
    EXPECT_EQ((*records)[1].fields[0], "2    ");
    EXPECT_EQ((*records)[1].fields[1], "Teszt          ");
    // A missing file gives an empty result, not an empty list.
    EXPECT_FALSE(dbfRead(dir.filePath("missing.dbf")));
}

TEST(LocalTable, LocksOfAnotherProgramAreAwaitedThenGivenUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Server.Dbf");
    ASSERT_TRUE(dbfCreate(path, kFields));
    ASSERT_EQ(dbfAppend(path, {"1", "Localhost", ""}), 1);
    ASSERT_EQ(dbfAppend(path, {"2", "Második", ""}), 2);
    // Under policy {3, 10} a write to a locked record waits three times, each wait logged as a
    // pause, and then gives up; the second number only shows up in the log text here.
    setLockPolicy({3, 10});
    {
        OtherProgram other(path, 1);
        ASSERT_TRUE(other.locked());
        EXPECT_FALSE(dbfWrite(path, 1, {std::nullopt, std::string("Más"), std::nullopt}));
        EXPECT_EQ(scripted().log.filter("pause:Dolgoznak: Server tételen Vár: ").size(), 3);
        // Other records stay writable.
        EXPECT_TRUE(dbfWrite(path, 2, {std::nullopt, std::string("Kettő"), std::nullopt}));
    }
    {
        OtherProgram other(path, 0);
        ASSERT_TRUE(other.locked());
        // While record number 0 is held, appending returns 0 and deleting fails, so that lock
        // covers the whole table and not just one record.
        EXPECT_EQ(dbfAppend(path, {"3", "Harmadik", ""}), 0);
        EXPECT_FALSE(dbfDelete(path, 1));
        EXPECT_TRUE(scripted().log.contains("pause:Dolgoznak: Server-on Vár: 3:10"));
    }
    auto records = dbfRead(path);
    ASSERT_EQ(records->size(), 2u);  // nothing written while locked
    EXPECT_EQ((*records)[0].fields[1].substr(0, 9), "Localhost");
    // "Kettő" has five characters but six bytes, hence the substring length of 6.
    EXPECT_EQ((*records)[1].fields[1].substr(0, 6), "Kettő");
    EXPECT_FALSE((*records)[0].deleted);
    setLockPolicy({});
}
