// The shared register window on the bank register, searches, deletions the
// references forbid, and the settlement, street, box type and street type registers.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/registers.h"
#include "platform/print_printers.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/print_readback.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test gets a fresh database and private preferences. The banks helper inserts one row per
// name through sqlQuote, so names containing quotes or backslashes are stored exactly as written.
struct Registers : ::testing::Test {
    FreshDatabase db;
    PrivatePreferences prefs;
    void SetUp() override
    {
        G.CIKKCSOP = {"Kábeltelevízió", "Internet", "Adatátvitel", "Telefon", "Egyszeri díjak", "Eszközök",
                      "Szerviz, kiszállás", "Akciós csomag", "Digitális TV", "Egyéb", "Kedvezmények"};
        G.DIGITTYPE = {"SMART", "BOX_PAIR", "CAM_PAIR", "SMART_PAIR", "WEBKOD", "BOX"};
    }
    static void banks(const QStringList &names)
    {
        for (const QString &name : names)
            SQL("INSERT INTO banks SET Name=" + sqlQuote(name.toStdString()));
    }
};

}  // namespace

TEST_F(Registers, BankGridFillsByPrefixAsTypedAndRefillsOnEnter)
{
    banks({"OTP Bank", "OTPBank", "Erste", "K&H Bank", "Budapest Bank"});
    scripted().modals.push_back([](QDialog &win) {
        EXPECT_EQ(win.objectName(), "Bank");
        EXPECT_EQ(win.windowTitle(), "Pénzintézetek");
        QTableWidget *g = grid(win);
        EXPECT_EQ(g->horizontalHeaderItem(3)->text(), "Ugiro kód");
        EXPECT_EQ(g->columnWidth(1), 230);
        // Rows come sorted by name, not in insertion order.
        EXPECT_EQ(column(g, 1), QStringList({"Budapest Bank", "Erste", "K&H Bank", "OTP Bank", "OTPBank"}));
        EXPECT_EQ(g->item(1, 0)->text(), "          3");  // Erste's id in a field of 11 characters
        EXPECT_TRUE(g->item(1, 0)->textAlignment() & Qt::AlignRight);

        auto *search = control<QLineEdit>(win, "cSearch");
        search->setText("otp ");  // the trailing blank is part of the prefix
        EXPECT_EQ(g->rowCount(), 5);  // refilled on Enter only
        pressEnter(search);
        // "otp " matches case-insensitively, and its trailing blank excludes "OTPBank", whose
        // fourth character is not a blank.
        EXPECT_EQ(column(g, 1), QStringList({"OTP Bank"}));
        search->clear();
        // An empty search confirmed with Enter brings back all five rows.
        pressEnter(search);
        EXPECT_EQ(g->rowCount(), 5);
        click(win, "Bt_4");
        return 0;
    });
    // Closing with Bt_4 picks nothing and returns id "0" and an empty name.
    EXPECT_EQ(BANK(), QStringList({"0", ""}));
}

TEST_F(Registers, BankNewEditAndPickThroughTheForm)
{
    banks({"Erste"});
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.objectName(), "Form1");
            EXPECT_EQ(form.windowTitle(), "Új tétel");
            // The id field is disabled because the id is assigned on save.
            EXPECT_FALSE(control<QLineEdit>(form, "p_Id")->isEnabled());
            auto *name = control<QLineEdit>(form, "p_BankNev");
            EXPECT_EQ(name->maxLength(), 30);
            // Enter on an empty name keeps the focus there; once a name is given, Enter moves on
            // to p_BankSzla.
            pressEnter(name);  // an empty name keeps the focus
            EXPECT_EQ(form.focusWidget(), name);
            // The padded values are stored trimmed: the edit form later shows the account without
            // blanks, and the final count matches the exact strings.
            name->setText("  Gránit Bank ");
            pressEnter(name);
            EXPECT_EQ(form.focusWidget(), control<QLineEdit>(form, "p_BankSzla"));
            control<QLineEdit>(form, "p_BankSzla")->setText(" 12100011-11409520 ");
            control<QLineEdit>(form, "p_BankUgiro")->setText("A1234");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_1");
        // After a new row, the search box holds the first letter of its name, so the grid lists
        // only names starting with "G".
        EXPECT_EQ(control<QLineEdit>(win, "cSearch")->text(), "G");
        EXPECT_EQ(column(g, 1), QStringList({"Gránit Bank"}));

        selectRow(g, 0);
        // Trimmed because the grid pads the id to a fixed width.
        const QString id = g->item(0, 0)->text().trimmed();
        scripted().modals.push_back([id](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Módosít");
            EXPECT_EQ(control<QLineEdit>(form, "p_Id")->text(), id);
            EXPECT_EQ(control<QLineEdit>(form, "p_BankSzla")->text(), "12100011-11409520");
            control<QLineEdit>(form, "p_BankNev")->setText("Gránit Bank Zrt.");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_2");

        // Bt_8 with nothing selected only warns; with a row selected it closes the window and
        // returns that row's id and name.
        g->clearSelection();
        click(win, "Bt_8");
        EXPECT_EQ(scripted().messages.last(), "Válassz bankot");
        selectRowWith(g, 1, "Gránit Bank Zrt.");
        click(win, "Bt_8");
        return 0;
    });
    const QStringList picked = BANK();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[1], "Gránit Bank Zrt.");
    EXPECT_EQ(number("SELECT COUNT(*) FROM banks WHERE Id=" + picked[0].toStdString()
                     + " AND Name='Gránit Bank Zrt.' AND Bankszla='12100011-11409520' AND BankUgiro='A1234'"),
              1);
    // Two banks, Erste and the new one, so the edit updated the row rather than inserting another.
    EXPECT_EQ(number("SELECT COUNT(*) FROM banks"), 2);
}

TEST_F(Registers, BankGridShowsAtMostAThousandRows)
{
    // The seq_1_to_1005 sequence table yields 1005 rows, five more than the grid's cap.
    SQL("INSERT INTO banks (Name) SELECT CONCAT('Bank ', seq) FROM seq_1_to_1005");
    scripted().modals.push_back([](QDialog &win) {
        EXPECT_EQ(grid(win)->rowCount(), 1000);
        return 0;
    });
    BANK();
}

TEST_F(Registers, BankListPrintsUnderTheWindowTitle)
{
    banks({"Erste", "OTP Bank"});
    QTemporaryDir folder;
    // PDFs land in the temporary folder; the empty string restores the default afterwards.
    print::setPdfFolder(folder.path());
    scripted().modals.push_back([](QDialog &win) {
        scripted().modals.push_back([](QDialog &printers) {
            // The printer picker selects "PDF" and accepts.
            control<QComboBox>(printers, "Nyomtval")->setCurrentText("PDF");
            return int(QDialog::Accepted);
        });
        click(win, "Bt_7");
        return 0;
    });
    BANK();
    print::setPdfFolder(QString());
    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"});
    ASSERT_EQ(pdfs.size(), 1);
    const QString printed = pdfText(folder.filePath(pdfs.first()));
    for (const char *expected : {"Pénzintézetek", "Ugiro kód", "Erste", "OTP Bank"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(Registers, SearchTextIsMatchedLiterally)
{
    banks({"O'Brien Bank", "100% Bank", "1000 Bank", "A_B Bank", "AXB Bank", "C\\D Bank", "CD Bank"});
    // Each typed prefix with the rows it must match. % and _ match only themselves, a quote or
    // backslash does not break the query, and injection-shaped text matches nothing.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"O'", {"O'Brien Bank"}},
        {"100%", {"100% Bank"}},
        {"%", {}},
        {"A_", {"A_B Bank"}},
        {"C\\", {"C\\D Bank"}},
        {"x' OR '1'='1", {}},
        {"'; DELETE FROM banks; --", {}},
    };
    scripted().modals.push_back([&cases](QDialog &win) {
        auto *search = control<QLineEdit>(win, "cSearch");
        for (const auto &[typed, expected] : cases) {
            search->setText(typed);
            pressEnter(search);
            EXPECT_EQ(column(grid(win), 1), expected) << typed.toStdString();
        }
        return 0;
    });
    BANK();
    // Still seven rows, so the DELETE-shaped text removed nothing, and no error message was
    // raised.
    EXPECT_EQ(number("SELECT COUNT(*) FROM banks"), 7);
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join("|").toStdString();
}

TEST_F(Registers, AccentedLettersFollowTheHungarianCollation)
{
    // Names are spliced into the statement unquoted-safe only because none of them contains a
    // quote.
    for (const char *name : {"Öcsény", "Ocsa", "Ócsa", "ábrahámhegy", "Abaliget", "Ürög", "Udvar"})
        SQL(std::string("INSERT INTO cities SET name='") + name + "'");
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"ö", {"Öcsény"}},                     // ö is a letter of its own
        {"o", {"Ocsa", "Ócsa"}},               // ó is o with an accent
        {"Á", {"Abaliget", "ábrahámhegy"}},    // case and the acute accent do not count
        {"ü", {"Ürög"}},
    };
    scripted().modals.push_back([&cases](QDialog &win) {
        EXPECT_EQ(win.objectName(), "Falu");
        auto *search = control<QLineEdit>(win, "cSearch");
        for (const auto &[typed, expected] : cases) {
            search->setText(typed);
            pressEnter(search);
            EXPECT_EQ(column(grid(win), 1), expected) << typed.toStdString();
        }
        return 0;
    });
    TELEPULES();
}

// Each register refuses to delete a row that other rows refer to, says why
// and deletes nothing; the street type register is driven by its "Töröl" column.
TEST_F(Registers, ReferencedRowsAreNotDeleted)
{
    // Builds references: city 7 is used by two subscribers and location 9; street 5 by location 9;
    // bank 4 by two subscribers; product 11 by a rate and a package row; box type 2 by device 6;
    // device 6 by location 9; phone 8 by subscriber 1; the street type by street 5.
    SQL("INSERT INTO cities SET id=7, name='Mohács', irsz='7700'");
    SQL("INSERT INTO koztertip SET ktid=3, ktnev='utca'");
    SQL("INSERT INTO streets SET id=5, name='Kossuth utca', kozterulet_neve='Kossuth', kozterulet_tipusa='utca'");
    SQL("INSERT INTO banks SET Id=4, Name='OTP'");
    SQL("INSERT INTO subs (name, city_id, street_id, bank_id) VALUES ('Kiss', 7, 0, 4), ('Nagy', 7, 0, 4)");
    SQL("INSERT INTO provlocations SET id=9, sub_id=1, city_id=7, street_id=5");
    SQL("INSERT INTO products SET Id=11, Csoport=1, Nev='Alap TV', Itj='64.20'");
    SQL("INSERT INTO rates SET provlocation_id=9, product_id=11, sub_id=1");
    SQL("INSERT INTO akcios SET focikk=30, cikk=11");
    SQL("INSERT INTO digit_types SET id=2, name='Kaon', type='BOX'");
    SQL("INSERT INTO digits SET id=6, digit_type_id=2, serial='SN-6', provlocation_id=9");
    SQL("INSERT INTO phones SET id=8, telszam='69555010', sub_id=1");

    struct Case {
        std::function<void()> open;
        QString idText;   // what the row shows in its id column
        // Column 0 for all registers except street types, whose id sits in column 1 while column 0
        // shows "Választ".
        int idColumn;
        QString message;
        std::string stillThere;
    };
    const std::vector<Case> cases = {
        {[] { TELEPULES(); }, "7", 0, "Nem törölhető: 2 előfizető, 1 szolgáltatási hely hivatkozik rá.",
         "SELECT COUNT(*) FROM cities WHERE id=7"},
        {[] { UTCA(); }, "5", 0, "Nem törölhető: 1 szolgáltatási hely hivatkozik rá.",
         "SELECT COUNT(*) FROM streets WHERE id=5"},
        {[] { BANK(); }, "4", 0, "Nem törölhető: 2 előfizető hivatkozik rá.", "SELECT COUNT(*) FROM banks WHERE Id=4"},
        {[] { CIKK("ALL"); }, "11", 0, "Nem törölhető: 1 díjtétel, 1 akciós csomag receptsora hivatkozik rá.",
         "SELECT COUNT(*) FROM products WHERE Id=11"},
        {[] { BOX(); }, "2", 0, "Nem törölhető: 1 eszköz hivatkozik rá.", "SELECT COUNT(*) FROM digit_types WHERE id=2"},
        {[] { DIGITS("UJ", ""); }, "6", 0, "Nem törölhető: 1 szolgáltatási hely hivatkozik rá.",
         "SELECT COUNT(*) FROM digits WHERE id=6"},
        {[] { TELSZAM(); }, "8", 0, "Nem törölhető: 1 előfizető hivatkozik rá.", "SELECT COUNT(*) FROM phones WHERE id=8"},
        {[] { KOZT_TIPUS(); }, "3", 1, "Nem törölhető: 1 utca hivatkozik rá.",
         "SELECT COUNT(*) FROM koztertip WHERE ktid=3"},
    };
    for (const Case &c : cases) {
        scripted().clear();
        scripted().modals.push_back([&c](QDialog &win) {
            // Only the device register has this box; unchecking it lists device 6, which is placed
            // at a location.
            if (auto *free = win.findChild<QCheckBox *>("checkBox_Szabad"))
                free->setChecked(false);  // the device is placed, not free
            QTableWidget *g = grid(win);
            EXPECT_TRUE(selectRowWith(g, c.idColumn, c.idText)) << win.objectName().toStdString();
            // The street type window deletes by a double click in column 3; the others use Bt_3.
            if (win.objectName() == "Form_TCsop")
                emit g->cellDoubleClicked(g->currentRow(), 3);
            else
                click(win, "Bt_3");
            return 0;
        });
        c.open();
        EXPECT_EQ(scripted().messages, QStringList({c.message}));
        // No question was asked: the refusal comes before the deletion question.
        EXPECT_FALSE(scripted().log.join("|").contains("ask:"));
        EXPECT_EQ(number(c.stillThere), 1) << c.stillThere;
    }
}

TEST_F(Registers, UnreferencedRowIsDeletedAfterTheQuestion)
{
    banks({"Erste", "OTP"});
    // The single yes is consumed by the deletion question for OTP.
    scripted().answers.push_back(true);
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        // Bt_3 with no selection only warns, so it uses up no answer.
        g->clearSelection();
        click(win, "Bt_3");
        EXPECT_EQ(scripted().messages.last(), "Válassz tételt!");
        selectRowWith(g, 1, "OTP");
        click(win, "Bt_3");
        EXPECT_EQ(column(g, 1), QStringList({"Erste"}));
        return 0;
    });
    BANK();
    // The question shows the id padded to 11 characters, as in the grid, followed by the name.
    EXPECT_TRUE(scripted().log.contains("ask:Törlöd:           2  OTP???")) << scripted().log.join("|").toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM banks"), 1);
}

TEST_F(Registers, SettlementNeedsADeliveryModeAndSelectsTheSavedRow)
{
    SQL("INSERT INTO cities SET name='Bóly', irsz='7754'");
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        scripted().modals.push_back([](QDialog &form) {
            // Without a delivery mode Ok is refused and the focus goes to T5. The "Tv" picker,
            // opened by Bt_Kezbesites, then fills T5 with Posta.
            control<QLineEdit>(form, "T2")->setText(" Mohács ");
            control<QLineEdit>(form, "T3")->setText("7700");
            control<QLineEdit>(form, "T4")->setText("69");
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "Kérlek válassz jellemző kézbesítési módot!");
            EXPECT_EQ(form.focusWidget(), control<QLineEdit>(form, "T5"));
            scripted().modals.push_back([](QDialog &picker) {
                EXPECT_EQ(picker.objectName(), "Tv");
                selectRowWith(grid(picker), 0, "Posta");
                click(picker, "Valaszt");
                return int(QDialog::Accepted);
            });
            click(form, "Bt_Kezbesites");
            EXPECT_EQ(control<QLineEdit>(form, "T5")->text(), "Posta");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_1");
        // After saving, the new row is made current, so Bt_8 picks it.
        const int row = g->currentRow();
        EXPECT_EQ(g->item(row, 1)->text(), "Mohács");
        click(win, "Bt_8");
        return 0;
    });
    const QStringList picked = TELEPULES();
    // A settlement pick returns three items: id, name and postcode.
    ASSERT_EQ(picked.size(), 3);
    EXPECT_EQ(picked.mid(1), QStringList({"Mohács", "7700"}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM cities WHERE id=" + picked[0].toStdString()
                     + " AND name='Mohács' AND irsz='7700' AND Phone_area='69' AND delivery='Posta'"),
              1);
}

TEST_F(Registers, StreetIsSavedWithItsTypeInTheName)
{
    SQL("INSERT INTO koztertip (ktnev) VALUES ('út'), ('utca'), ('tér')");
    scripted().modals.push_back([](QDialog &win) {
        scripted().modals.push_back([](QDialog &form) {
            auto *type = control<QComboBox>(form, "c_Ktip");
            // The combo lists types in table order, so "út" comes first.
            EXPECT_EQ(type->currentText(), "út");  // the first in table order
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "A nevet ki kell tölteni!");
            // "Kossuth " is trimmed and stored in kozterulet_neve, while name gets the type
            // appended as "Kossuth utca". The pick returns the bare name.
            control<QLineEdit>(form, "p_Utcanev")->setText("Kossuth ");
            type->setCurrentText("utca");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_1");
        // After saving, the search box holds the first letter of the new street.
        EXPECT_EQ(control<QLineEdit>(win, "cSearch")->text(), "K");
        selectRowWith(grid(win), 1, "Kossuth");
        scripted().modals.push_back([](QDialog &form) {
            // The edit form restores the stored type rather than the combo's first entry.
            EXPECT_EQ(control<QComboBox>(form, "c_Ktip")->currentText(), "utca");  // the stored type
            click(form, "Bt_Megsem");
            return 0;
        });
        click(win, "Bt_2");
        click(win, "Bt_8");
        return 0;
    });
    const QStringList picked = UTCA();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[1], "Kossuth");
    EXPECT_EQ(number("SELECT COUNT(*) FROM streets WHERE id=" + picked[0].toStdString()
                     + " AND name='Kossuth utca' AND kozterulet_neve='Kossuth' AND kozterulet_tipusa='utca'"),
              1);
}

TEST_F(Registers, BoxTypeStoresConnectorFlags)
{
    scripted().modals.push_back([](QDialog &win) {
        EXPECT_EQ(grid(win)->columnCount(), 10);
        // Unlike the bank register, picking with no selection says nothing.
        click(win, "Bt_8");  // nothing selected: nothing happens, nothing said
        EXPECT_TRUE(scripted().messages.isEmpty());
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Új téBox");
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "Adjál meg Boxefonszámot!");
            control<QLineEdit>(form, "T2")->setText("Kaon HD");
            // C2 and C5 are ticked. The stored flags in the order rca, hdmi, scart, usb, disk,
            // docsis, lan come out as 0100100, so C2 maps to hdmi and C5 to disk.
            control<QComboBox>(form, "T3")->setCurrentText("BOX_PAIR");
            control<QCheckBox>(form, "C2")->setChecked(true);
            control<QCheckBox>(form, "C5")->setChecked(true);
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_1");
        QTableWidget *g = grid(win);
        EXPECT_EQ(column(g, 1), QStringList({"Kaon HD"}));
        EXPECT_EQ(g->item(0, 4)->text(), "1");  // HDMI
        selectRow(g, 0);
        click(win, "Bt_8");
        return 0;
    });
    const QStringList picked = BOX();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[1], "Kaon HD");
    EXPECT_EQ(text("SELECT CONCAT(type, rca, hdmi, scart, usb, disk, docsis, lan) FROM digit_types WHERE id="
                   + picked[0].toStdString()),
              "BOX_PAIR0100100");
}

TEST_F(Registers, StreetTypeWindowActsByTheClickedColumn)
{
    SQL("INSERT INTO koztertip (ktnev) VALUES ('utca'), ('tér'), ('köz')");
    scripted().answers.push_back(true);
    scripted().modals.push_back([](QDialog &win) {
        QTableWidget *g = grid(win);
        // Rows appear in table order, each with a red "Választ" in column 0.
        EXPECT_EQ(column(g, 2), QStringList({"utca", "tér", "köz"}));
        EXPECT_EQ(column(g, 0), QStringList({"Választ", "Választ", "Választ"}));
        EXPECT_EQ(g->currentRow(), 2);  // the last row when no id is given
        EXPECT_EQ(g->item(0, 0)->foreground().color(), QColor(Qt::red));

        control<QLineEdit>(win, "cSearch")->setText("t");  // anywhere in the name, refilled on change
        EXPECT_EQ(column(g, 2), QStringList({"utca", "tér"}));
        control<QLineEdit>(win, "cSearch")->clear();

        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Módosít");
            auto *name = control<QLineEdit>(form, "T2");
            EXPECT_EQ(name->text(), "utca");
            name->clear();
            click(form, "Bt_Ok");
            EXPECT_EQ(scripted().messages.last(), "A név nem lehet üres!");
            name->setText("utcája");
            click(form, "Bt_Ok");
            return 0;
        });
        // The clicked column chooses the action: column 2 edits, column 3 deletes after a
        // question, column 0 picks and closes.
        emit g->cellDoubleClicked(0, 2);
        EXPECT_EQ(g->currentRow(), 0);  // the edited row
        EXPECT_EQ(g->item(0, 2)->text(), "utcája");

        // The deletion uses the queued yes; afterwards the row before the deleted one becomes
        // current.
        emit g->cellDoubleClicked(2, 3);  // "Töröl" on köz
        EXPECT_EQ(column(g, 2), QStringList({"utcája", "tér"}));
        EXPECT_EQ(g->currentRow(), 1);

        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Új tétel");
            control<QLineEdit>(form, "T2")->setText("sor");
            click(form, "Bt_Ok");
            return 0;
        });
        click(win, "Bt_Uj");
        EXPECT_EQ(g->currentRow(), 2);  // the new, last row
        EXPECT_EQ(g->item(2, 2)->text(), "sor");

        // Picking tér closes the window and returns its id and name.
        emit g->cellDoubleClicked(1, 0);  // "Választ" on tér
        return 0;
    });
    const QStringList picked = KOZT_TIPUS();
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked[1], "tér");
    EXPECT_TRUE(scripted().log.contains("ask:Törlöd: köz"));
    // The final table in ktid order shows the edit, the deletion and the new row.
    EXPECT_EQ(text("SELECT GROUP_CONCAT(ktnev ORDER BY ktid) FROM koztertip"), "utcája,tér,sor");
}
