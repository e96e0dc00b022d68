// The recipe editor of promotional packages: components and discounts,
// saving in one transaction, the printed recipe.
#include "data/connection.h"
#include "desk/akciorecept.h"
#include "platform/print_printers.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/print_readback.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test gets its own database with these rows. Products 10 and 11 are group-8 packages,
// product 4 has status 0, and 999 is an ordinary product. Package 10 starts with components 1 and
// 2, and package 11 with component 1. This lets the tests check that saving one package leaves the
// other alone.
struct Recipes : ::testing::Test {
    FreshDatabase db;
    void SetUp() override
    {
        SQL("INSERT INTO products (Id, Csoport, Nev, Ft, Status) VALUES (1, 1, 'Alap TV', 2500, 1), "
            "(2, 2, 'Internet 100', 5990, 1), (3, 4, 'Telefon', 1990, 1), (4, 1, 'Régi TV', 2000, 0), "
            "(10, 8, 'Duo akció', 7000, 1), (11, 8, 'Trió akció', 9000, 1), (999, 6, 'Zavaros', 100, 1)");
        SQL("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES "
            "(10, 1, -500, -700, -900), (10, 2, -300, 0, 0), (11, 1, -100, -100, -100)");
    }
    // Lists a package's components in id order, each as cikk/akcios/duo/trio, joined by commas.
    // Package 10 before any edit gives '1/-500/-700/-900,2/-300/0/0'.
    static std::string recipe(int package)
    {
        return text("SELECT GROUP_CONCAT(CONCAT_WS('/', cikk, akcios_kedv, duo_kedv, trio_kedv) ORDER BY id) "
                    "FROM akcios WHERE focikk="
                    + std::to_string(package));
    }
    // Sends one key press per character instead of calling setText, so the line edit's own key
    // handling runs; typing 'tel' shows 'TEL'.
    static void typeInto(QLineEdit *box, const QString &typed)
    {
        for (QChar c : typed) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &key);
        }
    }
    // Finds the first row whose text in the column matches. If there is none, the ASSERT returns
    // from this helper only. Otherwise it emits cellDoubleClicked directly, as a real double click
    // would.
    static void doubleClick(QTableWidget *g, int column, const QString &text)
    {
        const int row = int(kelvos::test::column(g, column).indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString();
        emit g->cellDoubleClicked(row, column);
    }
};

}  // namespace

TEST_F(Recipes, ComponentsAndDiscountsAreEditedAndSaved)
{
    // This true answers the delete confirmation asked inside the window.
    scripted().answers.push_back(true);
    scripted().modals.push_back([](QDialog &win) {
        EXPECT_EQ(win.objectName(), "Form_Recept");
        EXPECT_EQ(win.windowTitle(), "Duo akció Receptje");
        QTableWidget *recipe = grid(win, "Grid_Recept");
        QTableWidget *products = grid(win, "Grid_Cikk");
        EXPECT_EQ(column(recipe, 1), QStringList({"Alap TV", "Internet 100"}));
        // Column 5 is the trio discount: -900 for Alap TV and 0 for Internet 100.
        EXPECT_EQ(column(recipe, 5), QStringList({"-900", "0"}));
        // Neither packages nor inactive products can be components.
        EXPECT_EQ(column(products, 1), QStringList({"Alap TV", "Internet 100", "Telefon", "Zavaros"}));

        auto *filter = control<QLineEdit>(win, "cSearch");
        typeInto(filter, "tel");
        EXPECT_EQ(filter->text(), "TEL");
        pressEnter(filter);
        EXPECT_EQ(column(products, 1), QStringList({"Telefon"}));
        doubleClick(products, 1, "Telefon");
        // Adding the same product twice gives two rows; each new row starts with 0 discounts.
        doubleClick(products, 1, "Telefon");  // the same product twice
        EXPECT_EQ(column(recipe, 0), QStringList({"1", "2", "3", "3"}));
        EXPECT_EQ(column(recipe, 3).last(), "0");

        // Only the discounts are editable, as whole numbers of up to 6 digits.
        EXPECT_FALSE(recipe->item(0, 1)->flags() & Qt::ItemIsEditable);
        // '-1500' is accepted. 'abc' is not a number, and '1234567' has seven digits, so both
        // cells fall back to their previous values.
        recipe->item(0, 3)->setText("-1500");
        recipe->item(0, 4)->setText("abc");
        recipe->item(0, 5)->setText("1234567");
        EXPECT_EQ(recipe->item(0, 3)->text(), "-1500");
        EXPECT_EQ(recipe->item(0, 4)->text(), "-700");
        EXPECT_EQ(recipe->item(0, 5)->text(), "-900");

        recipe->clearSelection();
        click(win, "Bt_Torol");
        EXPECT_EQ(scripted().messages.last(), "Válassz tételt a recept táblában");
        selectRow(recipe, 1);
        // The delete asks with the product name; after it, the current row moves to 0.
        click(win, "Bt_Torol");
        EXPECT_EQ(column(recipe, 1), QStringList({"Alap TV", "Telefon", "Telefon"}));
        EXPECT_EQ(recipe->currentRow(), 0);
        click(win, "Bt_Ment");
        return 0;
    });
    AKCIORECEPT("10", "Duo akció");
    EXPECT_TRUE(scripted().log.contains("ask:Biztosan törlöd?\nNév : Internet 100"));
    // Package 10 now holds the edited first row and both Telefon rows, while package 11 is
    // unchanged.
    EXPECT_EQ(recipe(10), "1/-1500/-700/-900,3/0/0/0,3/0/0/0");
    EXPECT_EQ(recipe(11), "1/-100/-100/-100");
}

TEST_F(Recipes, EmptyGridDeletesEveryComponent)
{
    scripted().answers = {true, true};
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *recipe = grid(win, "Grid_Recept");
        for (int i = 0; i < 2; ++i) {
            // Row 0 is selected each time because the remaining row moves up after a delete.
            selectRow(recipe, 0);
            click(win, "Bt_Torol");
        }
        EXPECT_EQ(recipe->rowCount(), 0);
        click(win, "Bt_Ment");
        return 0;
    });
    AKCIORECEPT("10", "Duo akció");
    // Saving an empty grid removes every package-10 component but none of package 11's.
    EXPECT_EQ(number("SELECT COUNT(*) FROM akcios WHERE focikk=10"), 0);
    EXPECT_EQ(recipe(11), "1/-100/-100/-100");
}

// The insert of product 999 fails once (as a lock wait would); the shared
// query function then resends it on a new connection. Nothing of the half
// save may stay, and the user is told.
TEST_F(Recipes, FailedSaveChangesNothingAndSaysSo)
{
    // A separate root connection creates the trigger and its counter, outside the code being
    // tested.
    auto admin = Connection::open(serverSocket(), "root", "", db.name());
    // The counter is an Aria table, which is not transactional, so its increment is not undone
    // when the failing insert is rolled back. Only the first insert of 999 sees n = 1.
    admin->run("CREATE TABLE failures (n INT) ENGINE=Aria");
    admin->run("INSERT INTO failures VALUES (0)");
    admin->run("CREATE TRIGGER akcios_fails_once BEFORE INSERT ON akcios FOR EACH ROW "
               "IF NEW.cikk = 999 THEN UPDATE failures SET n = n + 1; "
               "IF (SELECT n FROM failures) = 1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'zárolási hiba'; "
               "END IF; END IF");
    // Stops the test if the trigger could not be created.
    ASSERT_FALSE(admin->errorFlag()) << admin->errorText();

    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *recipe = grid(win, "Grid_Recept");
        doubleClick(grid(win, "Grid_Cikk"), 1, "Zavaros");
        doubleClick(grid(win, "Grid_Cikk"), 1, "Telefon");
        click(win, "Bt_Ment");
        EXPECT_TRUE(scripted().messages.value(0).startsWith("A recept mentése nem sikerült, a tárolt recept nem változott."))
            << scripted().messages.join("|").toStdString();
        // After the refusal, closing with Bt_Kilep is what returns control to AKCIORECEPT.
        EXPECT_EQ(recipe->rowCount(), 4);  // the window stays open with the edited recipe
        click(win, "Bt_Kilep");
        return 0;
    });
    AKCIORECEPT("10", "Duo akció");
    EXPECT_EQ(recipe(10), "1/-500/-700/-900,2/-300/0/0");
    // The stored recipe and the total row count must match the fixture exactly, so no row of the
    // retried save remains.
    EXPECT_EQ(number("SELECT COUNT(*) FROM akcios"), 3);
}

TEST_F(Recipes, PrintsTheRecipePageByPage)
{
    // Adds products 101 to 148 priced 1001 to 1048 and puts them all in package 10, which then has
    // 50 components. seq_1_to_48 is a MariaDB sequence table.
    SQL("INSERT INTO products (Id, Csoport, Nev, Ft) SELECT 100 + seq, 1, CONCAT('Termék ', seq), 1000 + seq "
        "FROM seq_1_to_48");
    SQL("INSERT INTO akcios (focikk, cikk) SELECT 10, 100 + seq FROM seq_1_to_48");
    QTemporaryDir folder;
    print::setPdfFolder(folder.path());

    // win.close() asks this question, and the false answer keeps the window open for printing.
    scripted().answers.push_back(false);  // "Biztosan bezárod?"
    scripted().modals.push_back([](QDialog &win) {
        win.close();
        // Modal handlers run in the order they are pushed: first the printer chooser, set to PDF
        // and accepted, then the preview window.
        scripted().modals.push_back([](QDialog &printers) {
            control<QComboBox>(printers, "Nyomtval")->setCurrentText("PDF");
            return int(QDialog::Accepted);
        });
        scripted().modals.push_back([](QDialog &preview) {
            EXPECT_EQ(preview.objectName(), "PrintPreview");
            return 0;
        });
        click(win, "Bt_Nyomtat");
        click(win, "Bt_Kilep");
        return 0;
    });
    AKCIORECEPT("10", "Duo akció");
    // The empty folder resets PDF output so later tests are not affected.
    print::setPdfFolder(QString());
    EXPECT_TRUE(scripted().log.contains("ask:Biztosan bezárod?"));

    const QStringList pdfs = QDir(folder.path()).entryList({"Recept*.pdf"});
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = folder.filePath(pdfs.first());
    EXPECT_TRUE(scripted().messages.contains("A fájl elkészült: " + pdf));
    EXPECT_EQ(pdfPages(pdf), 2);  // 44 lines fit from 40 mm to 260 mm
    const QString all = pdfText(pdf);
    for (const char *expected : {"RECEPT", "Duo akció", "1. Oldal", "2. Oldal", "Alapcsomagok"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected;
    // The first column is the product id: Alap TV has id 1, and 'Termék 48' has id 148. Amounts
    // are grouped with a space: 1048 prints as '1 048'.
    for (const char *line : {"^1\\s+Alap TV\\s+2 500$", "^148\\s+Termék 48\\s+1 048$"})  // amounts as shown
        EXPECT_TRUE(all.contains(QRegularExpression(QString::fromUtf8(line), QRegularExpression::MultilineOption)))
            << line;
    EXPECT_FALSE(all.contains("-900"));  // discounts are not printed

    const std::vector<Word> words = pdfWords(pdf);
    const Word name = findWord(words, "Internet");
    EXPECT_NEAR(name.left, 80, 1);
    // '048' is the second word of '1 048', the last line, which must fall on page 2.
    EXPECT_EQ(findWord(words, "048").page, 2);
}
