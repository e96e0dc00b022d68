// The generic table editor and grid row deletion.
#include "data/sqlbrowse.h"
#include "data/sqlfunc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QDialog>
#include <QLabel>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

// Each test gets a fresh database whose table bt holds three rows with ids 1, 2 and 3. The first
// row is fully filled. The second has an empty password, a zero limit and a NULL date. The third
// has only telszam set.
struct Browse : ::testing::Test {
    kelvos::test::FreshDatabase db;
    void SetUp() override
    {
        SQL("CREATE TABLE bt (id INT AUTO_INCREMENT PRIMARY KEY, telszam VARCHAR(9), jelszo VARCHAR(20), "
            "ftlimit DECIMAL(10,2), beszerelve DATE)");
        SQL("INSERT INTO bt SET telszam='12345678', jelszo='titok', ftlimit=5000, beszerelve='2020.01.02'");
        SQL("INSERT INTO bt SET telszam='22345678', jelszo='', ftlimit=0, beszerelve=NULL");
        SQL("INSERT INTO bt SET telszam='32345678'");
    }
    // The where text is pasted in unquoted, so callers write their own SQL literals, and
    // count("1") matches every row.
    static double count(const std::string &where)
    {
        return SQL("SELECT COUNT(*) FROM bt WHERE " + where).GETROW(1).FIELDGET(1).num();
    }
};

}  // namespace

TEST_F(Browse, ShowsRowsMasksSecretsAndStoresEdits)
{
    // The queued callback runs once SQL_BROWSE opens its modal dialog, and returning 0 closes it.
    // The checks after SQL_BROWSE then see only what the edits made the browser write to bt.
    scripted().modals.push_back([](QDialog &win) {
        auto *grid = win.findChild<QTableWidget *>("Grid_Data");
        EXPECT_EQ(win.windowTitle(), "Szerkeszt");
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(win.findChild<QLabel *>("Status_2")->text(), "Rekord: 3");
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "jelszo");
        // Column 2 is jelszo, and the stored 'titok' of the first row must not show as the cell's
        // text.
        EXPECT_NE(grid->item(0, 2)->text(), "titok");  // masked
        EXPECT_EQ(grid->item(0, 4)->text(), "2020.01.02");
        EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);

        grid->item(0, 1)->setText("O'Brien\\");       // text with quote and backslash
        grid->item(0, 3)->setText("");                // emptied number
        grid->item(0, 4)->setText("");                // emptied date
        // The password's real value is kept under Qt::UserRole, apart from the masked display
        // text.
        grid->item(1, 2)->setData(Qt::UserRole, "új'jelszó");  // what the password editor stores
        // Status_1 shows the statement just run for the edit, yet it must not contain the new
        // password.
        EXPECT_TRUE(win.findChild<QLabel *>("Status_1")->text().startsWith("UPDATE bt SET jelszo"));
        EXPECT_FALSE(win.findChild<QLabel *>("Status_1")->text().contains("új"));
        return 0;
    });
    SQL_BROWSE("bt");
    EXPECT_EQ(count("id=1 AND telszam='O\\'Brien\\\\' AND ftlimit IS NULL AND beszerelve IS NULL"), 1);
    EXPECT_EQ(count("id=2 AND jelszo='új\\'jelszó'"), 1);
}

TEST_F(Browse, DeleteAsksAndRemovesTheSelectedRow)
{
    scripted().modals.push_back([](QDialog &win) {
        auto *grid = win.findChild<QTableWidget *>("Grid_Data");
        // Nothing selected: told so, nothing deleted.
        grid->clearSelection();
        // With row -1 there is no current cell, so DELETE_RECORD finds no row to delete.
        grid->setCurrentCell(-1, -1);
        DELETE_RECORD("bt", &win, "Grid_Data", 2);
        EXPECT_EQ(scripted().messages.last(), "Válassz tételt!");

        grid->setCurrentCell(1, 0);
        grid->selectRow(1);
        // Each answer is taken by the next confirmation question. A false answer refuses the
        // delete, so all three rows stay.
        scripted().answers.push_back(false);
        DELETE_RECORD("bt", &win, "Grid_Data", 2);
        EXPECT_EQ(grid->rowCount(), 3);

        scripted().answers.push_back(true);
        DELETE_RECORD("bt", &win, "Grid_Data", 2);
        // Character columns come padded to their width, as the grid shows them.
        EXPECT_TRUE(scripted().log.contains("ask:Törlöd: 2  22345678 ???"));
        EXPECT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->currentRow(), 1);  // the row now at the same place
        // After id 2 is deleted, the row with id 3 moves up to index 1.
        EXPECT_EQ(grid->item(1, 0)->text(), "3");
        return 0;
    });
    SQL_BROWSE("bt");
    EXPECT_EQ(count("1"), 2);
    EXPECT_EQ(count("id=2"), 0);
}
