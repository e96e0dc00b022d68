// The telephone number register: trimmed searches, the number range
// generator, duplicate numbers on new and edited rows, picking free numbers.
#include "desk/telszam.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test gets a fresh database with one subscriber and three numbers: 69555010 is held by
// subscriber 1, while 69555011 and 72400100 have sub_id 0.
struct Phones : ::testing::Test {
    FreshDatabase db;
    void SetUp() override
    {
        SQL("INSERT INTO subs SET id=1, name='Kiss Anna'");
        SQL("INSERT INTO phones (id, telszam, szamhordoz, sub_id) VALUES "
            "(1, '69555010', 'N', 1), (2, '69555011', 'I', 0), (3, '72400100', 'N', 0)");
    }
    // Runs "Új Tartomány" with the two values; `dialog` sees the window after START.
    static void range(const QString &first, const QString &last, std::function<void(QDialog &)> after = {})
    {
        // The outer handler is the register window. It queues the range window's handler before
        // clicking "Tartomány", because that click opens the next modal window.
        scripted().modals.push_back([=](QDialog &win) {
            scripted().modals.push_back([=](QDialog &abTel) {
                EXPECT_EQ(abTel.objectName(), "AbTel");
                control<QLineEdit>(abTel, "T1")->setText(first);
                control<QLineEdit>(abTel, "T2")->setText(last);
                click(abTel, "Bt_Start");
                // Runs after START while the range window is still open, so messages shown for the
                // bounds can be checked there.
                if (after)
                    after(abTel);
                return 0;
            });
            click(win, "Bt_Tartomany");
            return 0;
        });
        // The handlers queued above are used in order while the register runs.
        TELSZAM();
    }
    // Counts rows matching a raw SQL condition; the default "1" counts every row.
    static double phones(const std::string &where = "1")
    {
        return number("SELECT COUNT(*) FROM phones WHERE " + where);
    }
};

}  // namespace

TEST_F(Phones, SearchesAreTrimmedAndHeldNumbersCannotBePicked)
{
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        EXPECT_EQ(column(g, 1), QStringList({"69555010", "69555011", "72400100"}));
        // Numbers that nobody holds show an empty name.
        EXPECT_EQ(column(g, 2), QStringList({"Kiss Anna", "", ""}));
        EXPECT_EQ(g->currentRow(), 0);  // the first row selected after filling
        auto *number = control<QLineEdit>(win, "cSearch1");
        // The surrounding spaces are trimmed, so the search matches 69555010 and 69555011 but not
        // 72400100.
        number->setText(" 6955501 ");
        pressEnter(number);
        EXPECT_EQ(column(g, 1), QStringList({"69555010", "69555011"}));
        number->clear();
        auto *name = control<QLineEdit>(win, "cSearch2");
        // The lowercase "kiss" with a trailing space still finds "Kiss Anna".
        name->setText("kiss ");
        pressEnter(name);
        EXPECT_EQ(column(g, 1), QStringList({"69555010"}));

        click(win, "Bt_8");  // held by Kiss Anna
        EXPECT_EQ(scripted().messages.last(), "Válassz mást, ez a szám nem szabad!");
        name->clear();
        // Searching with an empty name brings back the full list.
        pressEnter(name);
        selectRowWith(g, 1, "69555011");
        click(win, "Bt_8");
        return 0;
    });
    // The register returns the number that was picked.
    EXPECT_EQ(TELSZAM(), "69555011");
}

TEST_F(Phones, RangeAddsTheMissingNumbersOnly)
{
    // One number inside the range already exists. The range must add the other nine, all with
    // szamhordoz 'N', and leave 69555105 single.
    SQL("INSERT INTO phones SET telszam='69555105'");
    range("69555100", "69555109");
    EXPECT_EQ(scripted().messages, QStringList({"Feladat végrehajtva!"}));
    EXPECT_EQ(phones("telszam BETWEEN '69555100' AND '69555109'"), 10);
    EXPECT_EQ(phones("telszam BETWEEN '69555100' AND '69555109' AND szamhordoz='N'"), 10);
    EXPECT_EQ(phones("telszam='69555105'"), 1);

    scripted().clear();
    range("69555109", "69555100");  // start above end: nothing, but done
    EXPECT_EQ(scripted().messages, QStringList({"Feladat végrehajtva!"}));
    // The total is 3 from the fixture, plus 69555105, plus 9 added, which makes 13.
    EXPECT_EQ(phones(), 13);  // 3 + the existing one + 9 added
}

TEST_F(Phones, RangeChecksItsBoundsAndAsksBeforeALargeOne)
{
    range("", "69555100", [](QDialog &) {
        EXPECT_TRUE(scripted().log.contains("msg:HIBA:Töltse ki a kezdőértéket !"));
    });
    range("69555100", "", [](QDialog &) {
        EXPECT_TRUE(scripted().log.contains("msg:HIBA:Töltse ki a záróértéket !"));
    });
    // 600010000 − 600000000 + 1 = 10001 numbers, one over the limit.
    range("600000000", "600010000", [](QDialog &) {
        EXPECT_EQ(scripted().messages.last(), "Egyszerre legfeljebb 10000 szám adható hozzá!");
    });
    // The queued answer is consumed by the confirmation question; false declines it.
    scripted().answers.push_back(false);
    range("600000000", "600000150");
    // 600000150 − 600000000 + 1 = 151, so the question is asked and declining adds nothing.
    EXPECT_TRUE(scripted().log.contains("ask:A tartomány 151 számot tartalmaz. Folytatod?"));
    EXPECT_EQ(phones(), 3);

    scripted().answers.push_back(true);
    range("600000000", "600000150");
    EXPECT_EQ(phones("telszam LIKE '600000%'"), 151);
}

TEST_F(Phones, NumberAlreadyInUseIsRefusedOnNewAndEditedRows)
{
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        // On a new row, an empty number is refused, and so is 69555011, which belongs to another
        // row.
        scripted().modals.push_back([](QDialog &form) {
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "Adjál meg telefonszámot!");
            control<QLineEdit>(form, "T2")->setText("69555011");
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "A szám már létezik!");
            click(form, "Bt_Megsem");
            return 0;
        });
        click(win, "Bt_1");

        selectRowWith(g, 1, "72400100");
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Módosít");
            control<QLineEdit>(form, "T2")->setText("69555010");  // held by another row
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "A szám már létezik!");
            control<QLineEdit>(form, "T2")->setText("72400101");
            // A checked T3 is saved as szamhordoz 'I', as the final count shows.
            control<QCheckBox>(form, "T3")->setChecked(true);
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_2");
        // After the save, the search box takes the new number and the list narrows to it.
        EXPECT_EQ(control<QLineEdit>(win, "cSearch1")->text(), "72400101");
        EXPECT_EQ(column(g, 1), QStringList({"72400101"}));

        selectRow(g, 0);
        scripted().modals.push_back([](QDialog &form) {
            // Saving a row unchanged must not treat its own number as a duplicate.
            click(form, "Bt_Ok");  // its own number is no duplicate
            return 0;
        });
        click(win, "Bt_2");
        return 0;
    });
    TELSZAM();
    EXPECT_EQ(phones(), 3);
    EXPECT_EQ(phones("id=3 AND telszam='72400101' AND szamhordoz='I'"), 1);
    // Exactly three messages appear: the empty number and the two duplicates.
    EXPECT_EQ(scripted().messages.size(), 3);
}
