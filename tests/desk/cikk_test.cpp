// The product register: group codes over remembered filters, trimmed
// substring search, header sorting, the edit form.
#include "data/globals.h"
#include "desk/cikk.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test gets its own database and private preferences. The group list maps list position i to
// Csoport i+1: 'Akciós csomag' is group 8 and 'Digitális TV' group 9. Product 5 is inactive.
// Product 6's '%' checks that the search treats it as a plain character.
struct Products : ::testing::Test {
    FreshDatabase db;
    PrivatePreferences prefs;
    void SetUp() override
    {
        G.CIKKCSOP = {"Kábeltelevízió", "Internet", "Adatátvitel", "Telefon", "Egyszeri díjak", "Eszközök",
                      "Szerviz, kiszállás", "Akciós csomag", "Digitális TV", "Egyéb", "Kedvezmények"};
        G.MERTEKEGYSEG = {"Hó", "Db", "Perc"};
        SQL("INSERT INTO products (Id, Csoport, Nev, Itj, Ft, Status) VALUES "
            "(1, 1, 'Alap TV csomag', '64.20', 2500, 1), (2, 1, 'Bővített TV', '64.20', 4500, 1), "
            "(3, 2, 'Internet 100', '64.20', 5990, 1), (4, 8, 'Duo akció', '64.20', 7000, 1), "
            "(5, 8, 'Régi akció', '64.20', 6000, 0), (6, 8, '100% akció', '64.20', 1000, 1)");
        // Product 1 gets two fee rows and product 4 one; the grid's Darab column counts them.
        SQL("INSERT INTO rates (product_id) VALUES (1), (1), (4)");
    }
};

// Reads the stored preference under the same organisation and application names the register uses.
QVariant preference(const QString &key)
{
    return QSettings(QStringLiteral("Kelvos"), QStringLiteral("Kelvos")).value(key);
}

}  // namespace

// The remembered group 2 is ignored because the 'AKC' code chooses 'Akciós csomag'. With the
// status box ticked, only active group-8 products show, sorted by group and then name.
TEST_F(Products, GroupCodeOverridesTheRememberedGroup)
{
    QSettings(QStringLiteral("Kelvos"), QStringLiteral("Kelvos")).setValue("Cikk_List_SelectGroupFilter", 2);
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        EXPECT_EQ(win.windowTitle(), "Termékek - Növekvő rendezés: Csoport+Név szerint");
        EXPECT_EQ(control<QComboBox>(win, "List_SelectGroupFilter")->currentText(), "Akciós csomag");
        EXPECT_TRUE(control<QCheckBox>(win, "checkBox_Status")->isChecked());
        EXPECT_EQ(column(g, 2), QStringList({"100% akció", "Duo akció"}));  // active group 8 only
        EXPECT_EQ(column(g, 1), QStringList({"Akciós csomag", "Akciós csomag"}));
        EXPECT_EQ(column(g, 6), QStringList({"1 000", "7 000"}));  // "B Ft": prices as money
        EXPECT_EQ(g->item(1, 8)->text(), "1");  // Darab: fee items of the product
        EXPECT_EQ(g->currentRow(), 0);
        control<QCheckBox>(win, "checkBox_Status")->setChecked(false);
        EXPECT_EQ(column(g, 2), QStringList({"100% akció", "Duo akció", "Régi akció"}));
        return 0;
    });
    CIKK("AKC");
    // The group chosen by the code is remembered for later openings.
    EXPECT_EQ(preference("Cikk_List_SelectGroupFilter").toInt(), 9);
}

TEST_F(Products, SearchTrimsSortsByHeaderAndRemembers)
{
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        auto *search = control<QLineEdit>(win, "cSearch");
        search->setText("  tv ");  // trimmed, anywhere in the name, refilled on every change
        EXPECT_EQ(column(g, 2), QStringList({"Alap TV csomag", "Bővített TV"}));
        // '100%' matches only '100% akció'. If '%' were a wildcard, 'Internet 100' would match as
        // well.
        search->setText("100%");
        EXPECT_EQ(column(g, 2), QStringList({"100% akció"}));
        search->clear();
        emit g->horizontalHeader()->sectionClicked(6);  // "B Ft"
        EXPECT_EQ(win.windowTitle(), "Termékek - Növekvő rendezés: Ft szerint");
        // Sorted by price, without inactive product 5: 1000, 2500, 4500, 5990, 7000.
        EXPECT_EQ(column(g, 0), QStringList({"6", "1", "2", "3", "4"}));
        search->setText("TV");
        return 0;
    });
    CIKK("ALL");
    EXPECT_EQ(preference("Cikk_cSearch").toString(), "TV");
    EXPECT_EQ(preference("Cikk_SQL_ORDER_BY").toInt(), 7);

    // Reopened without a code: search, group and sort come back; "X" resets the filters.
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        EXPECT_EQ(control<QLineEdit>(win, "cSearch")->text(), "TV");
        EXPECT_EQ(win.windowTitle(), "Termékek - Növekvő rendezés: Ft szerint");
        EXPECT_EQ(column(g, 2), QStringList({"Alap TV csomag", "Bővített TV"}));
        click(win, "Bt_Reset");
        EXPECT_EQ(control<QLineEdit>(win, "cSearch")->text(), "");
        // After the reset, all five active products show again.
        EXPECT_EQ(g->rowCount(), 5);
        return 0;
    });
    CIKK();
    EXPECT_EQ(preference("Cikk_cSearch").toString(), "");
    EXPECT_EQ(preference("Cikk_List_SelectGroupFilter").toInt(), 1);
}

// Empty group, count '1' and the first unit 'Hó' are the new form's defaults. Saving without an
// ITJ number is refused and puts the focus on T4.
TEST_F(Products, FormSavesANewProductAndPickReturnsAllCells)
{
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Új tétel");
            EXPECT_EQ(control<QComboBox>(form, "T2")->currentIndex(), -1);
            EXPECT_EQ(control<QLineEdit>(form, "T11")->text(), "1");
            EXPECT_EQ(control<QComboBox>(form, "T6")->currentText(), "Hó");
            control<QComboBox>(form, "T2")->setCurrentIndex(8);  // Digitális TV
            control<QLineEdit>(form, "T3")->setText(" HD csomag ");
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "Adjon meg ITJ/Szj számot!");
            EXPECT_EQ(form.focusWidget(), control<QLineEdit>(form, "T4"));
            control<QLineEdit>(form, "T4")->setText("64.20");
            control<QLineEdit>(form, "T5")->setText("27");
            // The comma is accepted as a decimal sign: '1500,5' is stored as 1500.5 and shown back
            // as '1500.5'.
            control<QLineEdit>(form, "T7")->setText("1500,5");
            control<QLineEdit>(form, "T16")->setText("0");
            control<QLineEdit>(form, "T17")->setText("12");
            control<QComboBox>(form, "ComboNav1")->setCurrentText("PRODUCT");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_1");
        EXPECT_EQ(g->currentRow(), 0);
        EXPECT_TRUE(selectRowWith(g, 2, "HD csomag"));

        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Módosít");
            EXPECT_EQ(control<QComboBox>(form, "T2")->currentText(), "Digitális TV");
            EXPECT_EQ(control<QLineEdit>(form, "T7")->text(), "1500.5");
            EXPECT_EQ(control<QLineEdit>(form, "T16")->text(), "0");  // stored as NULL
            EXPECT_EQ(control<QComboBox>(form, "ComboNav1")->currentText(), "PRODUCT");
            control<QLineEdit>(form, "T16")->setText("42");
            click(form, "Bt_Ok");
            return 0;
        });
        const int row = g->currentRow();
        click(win, "Bt_2");
        // After the edit the same row is selected, and its column 12 shows the new channel package
        // 42.
        EXPECT_EQ(g->currentRow(), row);  // the same position after an edit
        EXPECT_EQ(g->item(row, 12)->text(), "42");
        // Bt_8 picks the selected product, and CIKK returns its fourteen cells: the id first, the
        // group name and product name next, the Nav indicator last.
        click(win, "Bt_8");
        return 0;
    });
    const QStringList picked = CIKK("DIGI");
    ASSERT_EQ(picked.size(), 14);
    EXPECT_EQ(picked[2], "HD csomag");
    EXPECT_EQ(picked[1], "Digitális TV");
    EXPECT_EQ(picked[13], "PRODUCT");
    const std::string id = picked[0].toStdString();
    // One query checks every saved column. Index 8 gave Csoport 9, the status defaulted to 1, T17
    // went to jellemzo_akcio_honap and T16 to channels_package_id.
    EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE Id=" + id
                     + " AND Csoport=9 AND Afa=27 AND Ft=1500.5 AND Status=1 AND Me='Hó' AND jellemzo_akcio_honap=12 "
                       "AND channels_package_id=42 AND NavLineNatureIndicator='PRODUCT'"),
              1);
}

// A package id of 7 edited to '0' must leave channels_package_id NULL, the same way a new product
// stores 0.
TEST_F(Products, ZeroChannelPackageIsStoredAsNull)
{
    SQL("UPDATE products SET channels_package_id=7 WHERE Id=3");
    scripted().modals.push_back([](QDialog &win) {
        selectRowWith(grid(win), 0, "3");
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(control<QLineEdit>(form, "T16")->text(), "7");
            control<QLineEdit>(form, "T16")->setText("0");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_2");
        return 0;
    });
    CIKK("INT");
    EXPECT_EQ(number("SELECT COUNT(*) FROM products WHERE Id=3 AND channels_package_id IS NULL"), 1);
}
