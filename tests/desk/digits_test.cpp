// The device register: the 300-row list, its filters, the form that stays
// open for the next new device, picking a serial number.
#include "data/globals.h"
#include "desk/digits.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test starts on a fresh database with 305 Kaon devices, S1 to S305, and two Conax devices:
// C-1 free and C-2 placed at location 4. Known counts then check the 300-row cap and the filters.
struct Devices : ::testing::Test {
    FreshDatabase db;
    void SetUp() override
    {
        G.DIGITTYPE = {"SMART", "BOX_PAIR", "CAM_PAIR"};
        SQL("INSERT INTO digit_types (id, name, type) VALUES (1, 'Kaon', 'BOX_PAIR'), (2, 'Conax', 'CAM_PAIR')");
        SQL("INSERT INTO cities SET id=1, name='Mohács'");
        SQL("INSERT INTO streets SET id=1, name='Kossuth utca'");
        // Location 4 gets a city, a street and house number 12, so C-2's place reads "Mohács
        // Kossuth utca 12".
        SQL("INSERT INTO provlocations SET id=4, city_id=1, street_id=1, hsz='12'");
        // 305 rows, more than the 300 the list shows, so the cap can be seen.
        SQL("INSERT INTO digits (digit_type_id, serial) SELECT 1, CONCAT('S', seq) FROM seq_1_to_305");
        // Provlocation_id 0 and no ch_date mark C-1 as free. C-2 is placed, and its ch_date shows
        // in column 6.
        SQL("INSERT INTO digits (digit_type_id, serial, provlocation_id, ch_date) VALUES "
            "(2, 'C-1', 0, NULL), (2, 'C-2', 4, '2024-03-05')");
    }
    // Reads the hit counter under the list.
    static QString found(QDialog &win) { return control<QLabel>(win, "Label_Talalat")->text(); }
};

}  // namespace

TEST_F(Devices, ListsAtMost300AndFiltersBySerialKindAndPlace)
{
    scripted().modals.push_back([](QDialog &win) {
        EXPECT_EQ(win.windowTitle(), "Digitális eszköz nyilvántartás (Max 300 tétel listázva)");
        QTableWidget *g = grid(win);
        EXPECT_EQ(control<QComboBox>(win, "ListDigitType")->currentText(), "Összes");
        // The list is capped at 300 although the table holds 307 devices.
        EXPECT_EQ(g->rowCount(), 300);
        EXPECT_EQ(found(win), "Találat: 300");

        auto *search = control<QLineEdit>(win, "cSearch");
        // S10 matches S10 and S100 to S109 anywhere in the serial: 11 rows.
        search->setText("S10");  // anywhere in the serial, refilled on every change
        EXPECT_EQ(g->rowCount(), 11);
        EXPECT_EQ(found(win), "Találat: 11");
        // The search text is not trimmed, so a leading blank matches no serial.
        search->setText(" S10");  // as typed, the blank included
        EXPECT_EQ(g->rowCount(), 0);
        search->setText("C-");
        // The free-only box starts checked, so placed C-2 is left out.
        EXPECT_EQ(column(g, 3), QStringList({"C-1"}));  // free ones only
        // Unchecking it lists placed devices too.
        control<QCheckBox>(win, "checkBox_Szabad")->setChecked(false);
        EXPECT_EQ(column(g, 3), QStringList({"C-1", "C-2"}));
        // Row 1 is C-2: the place joins city, street and house number, column 2 shows the type
        // name, and the date is shown as yyyy.MM.dd.
        EXPECT_EQ(g->item(1, 1)->text(), "Mohács Kossuth utca 12");
        EXPECT_EQ(g->item(1, 2)->text(), "Conax");
        EXPECT_EQ(g->item(1, 6)->text(), "2024.03.05");
        // Loading the list shows the wait message.
        EXPECT_TRUE(scripted().log.contains("wait:Adatok betöltése..."));
        return 0;
    });
    // In UJ mode the passed kind is not preselected, and Összes stays.
    DIGITS("UJ", "CAM_PAIR");
}

TEST_F(Devices, KindFromTheCaller)
{
    // Each case gives mode, kind passed in, kind shown, and rows expected. Empty mode with a
    // listed kind preselects it and lists only the free Conax. An unlisted kind leaves the box
    // empty and lists every kind, capped at 300. UJ mode ignores the kind.
    const std::vector<std::tuple<QString, QString, QString, int>> cases = {
        {"", "CAM_PAIR", "CAM_PAIR", 1},  // the free Conax only
        {"", "WEBKOD", "", 300},          // not a listed kind: every kind
        {"UJ", "CAM_PAIR", "Összes", 300},
    };
    for (const auto &[mode, kind, shown, rows] : cases) {
        // Captures by reference; the script runs inside DIGITS within the same iteration, so the
        // bound names are still alive.
        scripted().modals.push_back([&](QDialog &win) {
            EXPECT_EQ(control<QComboBox>(win, "ListDigitType")->currentText(), shown) << kind.toStdString();
            EXPECT_EQ(grid(win)->rowCount(), rows) << kind.toStdString();
            return 0;
        });
        DIGITS(mode, kind);
    }
}

TEST_F(Devices, NewDeviceFormStaysOpenForTheNextOne)
{
    // The new-device form prefills T8 with today in yyyy.MM.dd form.
    const QString today = QDate::currentDate().toString("yyyy.MM.dd");
    scripted().modals.push_back([&today](QDialog &win) {
        // Pushed from inside the outer script, so it is the next modal and runs when Bt_1 opens
        // the new-device form.
        scripted().modals.push_back([&today](QDialog &form) {
            EXPECT_EQ(form.objectName(), "Form2");
            EXPECT_EQ(control<QLineEdit>(form, "T8")->text(), today);
            click(form, "Bt_Mentem");
            // The missing type is reported before the missing serial.
            EXPECT_EQ(scripted().messages.last(), "Adjál meg típust!");
            // Queued before Bt_Tipus, which opens the type register; picking Conax and Bt_8 fills
            // T3.
            scripted().modals.push_back([](QDialog &box) {  // the box type register
                EXPECT_EQ(box.objectName(), "Box");
                selectRowWith(grid(box), 1, "Conax");
                click(box, "Bt_8");
                return 0;
            });
            click(form, "Bt_Tipus");
            EXPECT_EQ(control<QLineEdit>(form, "T3")->text(), "Conax");
            click(form, "Bt_Mentem");
            EXPECT_EQ(scripted().messages.last(), "Adjál meg szériaszámot!");
            // A refused save for a missing serial moves focus to T4.
            EXPECT_EQ(form.focusWidget(), control<QLineEdit>(form, "T4"));

            control<QLineEdit>(form, "T4")->setText("N-1");
            control<QLineEdit>(form, "T5")->setText("00:11:22:33:44:55");
            // A good save empties T4 to T7 but keeps the type and the date, so the next device
            // needs only its own fields.
            click(form, "Bt_Mentem");
            for (const char *emptied : {"T4", "T5", "T6", "T7"})
                EXPECT_EQ(control<QLineEdit>(form, emptied)->text(), "") << emptied;
            EXPECT_EQ(control<QLineEdit>(form, "T3")->text(), "Conax");
            EXPECT_EQ(control<QLineEdit>(form, "T8")->text(), today);
            control<QLineEdit>(form, "T4")->setText("N-2");
            // N-2 is saved with the same kept type, then Bt_Megsem closes the form.
            click(form, "Bt_Mentem");
            click(form, "Bt_Megsem");
            return 0;
        });
        click(win, "Bt_1");
        control<QLineEdit>(win, "cSearch")->setText("N-");
        EXPECT_EQ(column(grid(win), 3), QStringList({"N-1", "N-2"}));
        // Bt_8 without a selected row is refused. After N-2 is selected, it returns that serial as
        // DIGITS' result.
        click(win, "Bt_8");
        EXPECT_EQ(scripted().messages.last(), "Válassz terméket");
        selectRowWith(grid(win), 3, "N-2");
        click(win, "Bt_8");
        return 0;
    });
    EXPECT_EQ(DIGITS("UJ", ""), "N-2");
    // Both new devices are stored as type 2, bought today, free, and without a ch_date.
    EXPECT_EQ(number("SELECT COUNT(*) FROM digits WHERE serial IN ('N-1', 'N-2') AND digit_type_id=2 "
                     "AND buy_date=CURDATE() AND ch_date IS NULL AND provlocation_id=0"),
              2);
    // The MAC typed into T5 is stored in l_mac.
    EXPECT_EQ(text("SELECT l_mac FROM digits WHERE serial='N-1'"), "00:11:22:33:44:55");
}

TEST_F(Devices, EditKeepsTheTypeUnlessAnotherIsPicked)
{
    scripted().modals.push_back([](QDialog &win) {
        control<QLineEdit>(win, "cSearch")->setText("S305");
        QTableWidget *g = grid(win);
        // With nothing selected, Bt_2 refuses to open the edit form.
        g->clearSelection();
        click(win, "Bt_2");
        EXPECT_EQ(scripted().messages.last(), "Válassz sort");
        selectRow(g, 0);
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Módosít");
            // The edit form shows the stored type, which is kept unless another is picked.
            EXPECT_EQ(control<QLineEdit>(form, "T3")->text(), "Kaon");
            control<QLineEdit>(form, "T4")->setText("S305-B");
            control<QLineEdit>(form, "T7")->setText("2024.05.06");
            click(form, "Bt_Mentem");
            return 0;
        });
        click(win, "Bt_2");
        return 0;
    });
    DIGITS("UJ", "");
    // The type id stays 1, and the date typed as 2024.05.06 is stored as a date.
    EXPECT_EQ(number("SELECT COUNT(*) FROM digits WHERE serial='S305-B' AND digit_type_id=1 AND ch_date='2024-05-06'"),
              1);
}

TEST_F(Devices, FailedSaveIsReportedAndTheFormKeepsItsEntries)
{
    scripted().modals.push_back([](QDialog &win) {
        control<QLineEdit>(win, "cSearch")->setText("S305");
        selectRow(grid(win), 0);
        scripted().modals.push_back([](QDialog &form) {
            // Month 13 does not exist, so the save fails.
            control<QLineEdit>(form, "T7")->setText("2024.13.45");  // no such day
            click(form, "Bt_Mentem");
            // The failure is shown as the first message.
            EXPECT_TRUE(scripted().messages.value(0).startsWith("Mentési hiba")) << scripted().messages.join("|").toStdString();
            // The failed save leaves the typed entries in place.
            EXPECT_EQ(control<QLineEdit>(form, "T7")->text(), "2024.13.45");
            click(form, "Bt_Megsem");
            return 0;
        });
        click(win, "Bt_2");
        return 0;
    });
    DIGITS("UJ", "");
    // The row stays unchanged.
    EXPECT_EQ(number("SELECT COUNT(*) FROM digits WHERE serial='S305' AND ch_date IS NULL"), 1);
}
