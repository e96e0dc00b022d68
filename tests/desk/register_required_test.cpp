// No register saves a row with an emptied name, code or number: the form
// says which field is missing, keeps the focus there and writes nothing.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/registers.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test gets a fresh database and its own preferences folder. SetUp fills the lists and stores
// one row in every register table, so each register has an existing row to edit.
struct RequiredFields : ::testing::Test {
    FreshDatabase db;
    PrivatePreferences prefs;
    void SetUp() override
    {
        G.CIKKCSOP = {"Kábeltelevízió", "Internet"};
        G.DIGITTYPE = {"SMART", "BOX"};
        G.MERTEKEGYSEG = {"db", "hó"};
        SQL("INSERT INTO cities (name, irsz, Phone_area, delivery) VALUES ('Mohács', '7700', '69', 'Posta')");
        // Two subscribers point at city 1, so the settlement case reads "Mohács,Mohács" through
        // the join, proving both still see the unchanged name.
        SQL("INSERT INTO subs (name, city_id) VALUES ('Kovács Anna', 1), ('Nagy Béla', 1)");
        SQL("INSERT INTO koztertip (ktnev) VALUES ('utca')");
        SQL("INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) VALUES ('Kossuth utca', 'Kossuth', 'utca')");
        SQL("INSERT INTO banks (Name, Bankszla, BankUgiro) VALUES ('OTP Bank', '11700000', 'OTP')");
        SQL("INSERT INTO products (Csoport, Nev, Itj, Afa, Me, Ft, Status) VALUES (1, 'Alapcsomag', '61.10', 27, "
            "'hó', 2500, 1)");
        SQL("INSERT INTO digit_types (name, type) VALUES ('Set-top box', 'BOX')");
        SQL("INSERT INTO phones (telszam, szamhordoz) VALUES ('69123456', 'N')");
    }
};

// One register together with one of its required fields, the message the refusal must show, and
// the stored value that must survive.
struct Case {
    const char *register_;
    // Calls the register's entry function, which runs its window through the scripted modals
    // queue.
    std::function<void()> open;
    bool editByDoubleClick;  // the street type register edits on a double click, the others with "Szerkeszt"
    const char *field;
    const char *message;
    const char *stored;  // the statement that reads the field back
    const char *value;   // what it must still hold
};

}  // namespace

TEST_F(RequiredFields, EveryRegisterRefusesAnEmptiedRequiredField)
{
    const Case cases[] = {
        {"TELEPULES", [] { TELEPULES(); }, false, "T2", "A(z) Település neve mező nem lehet üres!",
         "SELECT GROUP_CONCAT(cities.name) FROM subs JOIN cities ON cities.id=subs.city_id", "Mohács,Mohács"},
        {"TELEPULES", [] { TELEPULES(); }, false, "T3", "A(z) Irányítószám mező nem lehet üres!",
         "SELECT irsz FROM cities", "7700"},
        {"UTCA", [] { UTCA(); }, false, "p_Utcanev", "A nevet ki kell tölteni!", "SELECT name FROM streets",
         "Kossuth utca"},
        {"KOZT_TIPUS", [] { KOZT_TIPUS(); }, true, "T2", "A név nem lehet üres!", "SELECT ktnev FROM koztertip",
         "utca"},
        {"BANK", [] { BANK(); }, false, "p_BankNev", "A(z) Bank neve mező nem lehet üres!", "SELECT Name FROM banks",
         "OTP Bank"},
        {"CIKK", [] { CIKK(); }, false, "T3", "A(z) Termék neve mező nem lehet üres!", "SELECT Nev FROM products",
         "Alapcsomag"},
        {"CIKK", [] { CIKK(); }, false, "T4", "Adjon meg ITJ/Szj számot!", "SELECT Itj FROM products", "61.10"},
        {"BOX", [] { BOX(); }, false, "T2", "Adjál meg Boxefonszámot!", "SELECT name FROM digit_types",
         "Set-top box"},
        {"TELSZAM", [] { TELSZAM(); }, false, "T2", "Adjál meg telefonszámot!", "SELECT telszam FROM phones",
         "69123456"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.register_) + " " + c.field);
        // Clears the scripted state, so messages and queued handlers from the previous case do not
        // count.
        scripted().clear();
        // The register window takes the first queued handler. That handler queues the edit-form
        // handler before opening the form, because the form opens modally from inside the window
        // and takes the next entry.
        scripted().modals.push_back([&c](QDialog &win) {
            scripted().modals.push_back([&c](QDialog &form) {
                EXPECT_EQ(form.windowTitle(), "Módosít");
                auto *field = control<QLineEdit>(form, c.field);
                EXPECT_FALSE(field->text().trimmed().isEmpty()) << "the row is shown as stored";
                // Only blanks: the check trims, so "  " counts as empty.
                field->setText("  ");
                click(form, "Bt_Ok");
                EXPECT_EQ(scripted().messages, QStringList{QString::fromUtf8(c.message)});
                EXPECT_EQ(form.focusWidget(), field);
                EXPECT_NE(form.result(), int(QDialog::Accepted)) << "the form stays open";
                return 0;
            });
            QTableWidget *g = grid(win);
            // The street type register opens its edit form on a double click in column 2; the
            // others need row 0 selected and Bt_2 pressed.
            if (c.editByDoubleClick) {
                g->setCurrentCell(0, 2);
                emit g->cellDoubleClicked(0, 2);
            } else {
                selectRow(g, 0);
                click(win, "Bt_2");
            }
            return 0;
        });
        c.open();
        // If the edit form never opened, its handler is still queued and this fails.
        EXPECT_TRUE(scripted().modals.empty()) << "the edit form did not open";
        // The stored value is unchanged, so the refused Ok wrote nothing.
        EXPECT_EQ(text(c.stored), c.value);
    }
}

// Enter in the form's last field presses "Ok": with the name missing it is
// refused like a click, with the name given the row is saved.
TEST_F(RequiredFields, EnterInTheLastFieldSavesThroughOk)
{
    scripted().modals.push_back([](QDialog &win) {
        scripted().modals.push_back([](QDialog &form) {
            auto *ugiro = control<QLineEdit>(form, "p_BankUgiro");
            ugiro->setText("K&H");
            // The first Enter, with the name empty, is refused with the message. After the name is
            // filled, the second Enter accepts the form, and returning form.result() passes that
            // acceptance back as the dialog's result.
            pressEnter(ugiro);
            EXPECT_EQ(scripted().messages, QStringList{"A(z) Bank neve mező nem lehet üres!"});
            control<QLineEdit>(form, "p_BankNev")->setText("K&H Bank");
            pressEnter(ugiro);
            EXPECT_EQ(form.result(), int(QDialog::Accepted));
            return form.result();
        });
        click(win, "Bt_1");
        return 0;
    });
    BANK();
    // The LIKE pattern selects only the new row and shows that the ampersand was stored literally
    // in both columns.
    EXPECT_EQ(text("SELECT CONCAT(Name, '/', BankUgiro) FROM banks WHERE Name LIKE 'K&%'"), "K&H Bank/K&H");
}
