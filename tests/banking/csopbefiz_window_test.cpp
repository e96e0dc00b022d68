// The deposit window offscreen: the file list and its types, the import of
// the listed files, the archive's filters, and the subscriber mode.
#include "banking/csopbefiz.h"
#include "banking/refusalcodes.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "shell/rendszer.h"
#include "platform/paths.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Looks a widget up by object name and type. A missing widget is recorded as a non-fatal failure
// naming it, and the null pointer is returned as found.
template <typename W>
W *find(QDialog &d, const char *name)
{
    W *w = d.findChild<W *>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Collects the texts of one grid column, top row first. The tests compare these lists in order.
QStringList column(QTableWidget *g, int col)
{
    QStringList texts;
    for (int r = 0; r < g->rowCount(); ++r)
        texts << g->item(r, col)->text();
    return texts;
}

// Each test gets a fresh database and a temporary folder used both as home and as drive root.
// G.CSOPFIZ is loaded from the system texts before each test and cleared after it.
class DepositWindow : public ::testing::Test {
protected:
    FreshDatabase db;
    QTemporaryDir drive;
    // Read when the fixture is built, before SetUp replaces it, so TearDown can put the old home
    // back.
    QString previousHome = homeDir();

    void SetUp() override
    {
        setHomeDir(drive.path());
        qputenv("KELVOS_DRIVE_ROOT", drive.path().toUtf8());
        scripted().clear();
        // The payment types come from system texts group "1", key T_Bank; the window's type lists
        // build on them.
        G.CSOPFIZ = GETSYSTEMTEXTTOARRAY("1", "T_Bank");
    }
    void TearDown() override
    {
        setHomeDir(previousHome);
        qunsetenv("KELVOS_DRIVE_ROOT");
        G.CSOPFIZ.clear();
    }
    // Copies a fixture file from the source tree into a folder under the drive. A name, when
    // given, renames the copy.
    void place(const QString &folder, const QString &fixture, const QString &name = {})
    {
        QDir().mkpath(drive.filePath(folder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + fixture,
                                drive.filePath(folder + "/" + (name.isEmpty() ? fixture : name))));
    }
};

// Runs the archive search with the filters set by `set`; the listed deposit ids.
QStringList archiveSearch(QDialog &d, const std::function<void()> &set = {})
{
    // Empties every Edit_ filter except Edit_MaxRows, so each search starts from blank text
    // filters and keeps the row limit.
    for (QLineEdit *edit : d.findChildren<QLineEdit *>())
        if (edit->objectName().startsWith("Edit_") && edit->objectName() != "Edit_MaxRows")
            edit->clear();
    find<QComboBox>(d, "Combo_ArchivStatus")->setCurrentIndex(0);
    find<QCheckBox>(d, "Check_TrIdOnly")->setChecked(false);
    if (set)
        set();
    find<QPushButton>(d, "Button_ArchivSearch")->click();
    return column(find<QTableWidget>(d, "Grid_ArchivDeposits"), 0);
}

}  // namespace

// The waiting files decide the start tab and their types. Only typed files are imported; the type
// is cleared by hand for otp.STM. After the import the imported files leave the list and the
// window moves to the processing tab.
TEST_F(DepositWindow, ImportTabListsTypesAndImportsTheTypedFiles)
{
    place("Bank", "bolyi.stm");
    // The copy is renamed to valasz.142, and it is still typed as UGIRO BÓLY below.
    place("Ugiro", "valasz.FIN", "valasz.142");
    place("OTP/EXPORT", "otp.STM");
    bool ran = false;
    scripted().answers = {true};
    // The queued callback runs on the window once it is shown as a modal dialog, so the checks see
    // it live.
    scripted().modals.push_back([&](QDialog &d) {
        ran = true;
        auto *tabs = find<QTabWidget>(d, "Tab_Main");
        EXPECT_EQ(tabs->currentIndex(), int(kTabImport)) << "files are waiting";
        EXPECT_FALSE(find<QGroupBox>(d, "Frame_Parameters")->isVisibleTo(&d));
        auto *list = find<QTableWidget>(d, "Grid_FileList");
        EXPECT_EQ(column(list, 0), (QStringList{"bolyi.stm", "valasz.142", "otp.STM"})) << "the scan order";
        EXPECT_EQ(column(list, 1), (QStringList{"BÓLYI TKSZ", "UGIRO BÓLY", "OTP"}));
        EXPECT_EQ(list->item(0, 2)->text(), "2026.12.01.");
        EXPECT_TRUE(list->item(1, 0)->background().color().blue() > list->item(1, 0)->background().color().red())
            << "UGIRO BÓLY rows are tinted blue";

        // The type drop-down follows the row; "- Nincs -" with "Beállít" clears the type.
        auto *kinds = find<QComboBox>(d, "Combo_FizTip");
        // Selecting a row moves the type drop-down to that row's type.
        list->setCurrentCell(2, 0);
        EXPECT_EQ(kinds->currentText(), "OTP");
        kinds->setCurrentIndex(0);
        find<QPushButton>(d, "Button_SetType")->click();
        EXPECT_EQ(list->item(2, 1)->text(), "");
        list->setCurrentCell(1, 0);
        EXPECT_EQ(kinds->currentText(), "UGIRO BÓLY");

        find<QPushButton>(d, "Button_ImportCsv")->click();
        EXPECT_EQ(column(list, 0), QStringList{"otp.STM"}) << "the untyped file stays";
        EXPECT_EQ(tabs->currentIndex(), int(kTabProcessing));
        return 0;
    });
    CSOPBEFIZNEW();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(scripted().log.contains("ask:Indulhat a CSV fileok importálása?"));
    EXPECT_TRUE(scripted().messages.contains("Importálás befejezodött! Most átváltok FELDOLGOZÁS fülre!!!"));
    // Five deposits under bank_id 2 from bolyi.stm, at least one under 11 from the direct-debit
    // file, and none under 12, the OTP bank of the untyped otp.STM.
    EXPECT_EQ(SQL("SELECT COUNT(*) AS n FROM bank_deposits WHERE bank_id=2").GETROW(1).FIELDGET("n").integer(), 5);
    EXPECT_GT(SQL("SELECT COUNT(*) AS n FROM bank_deposits WHERE bank_id=11").GETROW(1).FIELDGET("n").integer(), 0);
    EXPECT_EQ(SQL("SELECT COUNT(*) AS n FROM bank_deposits WHERE bank_id=12").GETROW(1).FIELDGET("n").integer(), 0);
}

// Four OTP deposits are inserted into a fresh database, so their ids are 1 to 4. Amounts are 1000
// times the id and days are December 1 to 4; the WHERE id= updates rely on these ids. Deposit 2
// becomes a refused direct debit, deposit 3 a parked cheque.
TEST_F(DepositWindow, ArchiveFiltersLimitAndRenewal)
{
    for (int i = 1; i <= 4; ++i)
        SQL("INSERT INTO bank_deposits (bank_id, bank, csvrecord, amount, deposit_date, status) VALUES (12, 'OTP', "
            "'12100001TRX00000000000" + std::to_string(i) + "+0001 a_b', " + std::to_string(1000 * i)
            + ", '2026-12-0" + std::to_string(i) + "', 'new')");
    SQL("UPDATE bank_deposits SET status='ugerror-50' WHERE id=2");
    SQL("UPDATE bank_deposits SET status='pause', bank_id=14, bank='SÁRGA CSEKK' WHERE id=3");
    bool ran = false;
    scripted().modals.push_back([&](QDialog &d) {
        ran = true;
        find<QTabWidget>(d, "Tab_Main")->setCurrentIndex(kTabArchive);
        find<QDateEdit>(d, "Date_ArchivFrom")->setDate(QDate(2026, 12, 1));
        find<QDateEdit>(d, "Date_ArchivTo")->setDate(QDate(2026, 12, 31));
        EXPECT_EQ(archiveSearch(d), (QStringList{"4", "3", "2", "1"})) << "newest deposit first";
        EXPECT_EQ(find<QLabel>(d, "Label_ArchivRows")->text(), "4 sor");
        // With the end date moved to December 2, only deposits 2 and 1 remain.
        EXPECT_EQ(archiveSearch(d, [&] { find<QDateEdit>(d, "Date_ArchivTo")->setDate(QDate(2026, 12, 2)); }),
                  (QStringList{"2", "1"}));
        find<QDateEdit>(d, "Date_ArchivTo")->setDate(QDate(2026, 12, 31));

        // Typed text is text: % and _ match only themselves, a quote breaks nothing.
        const auto typed = [&](const char *field, const char *text) {
            return archiveSearch(d, [&] { find<QLineEdit>(d, field)->setText(QString::fromUtf8(text)); });
        };
        // Every csvrecord contains the literal "a_b", so all four match. "a%b" matches none, which
        // shows % and _ are searched as plain characters.
        EXPECT_EQ(typed("Edit_Transaction", "a_b").size(), 4);
        EXPECT_EQ(typed("Edit_Transaction", "a%b").size(), 0);
        EXPECT_EQ(typed("Edit_DepositId", "_").size(), 0);
        EXPECT_EQ(typed("Edit_Name", "x' OR '1'='1").size(), 0);
        // 3000 is 1000 times 3, so only deposit 3 matches.
        EXPECT_EQ(typed("Edit_Amount", "3000"), QStringList{"3"});
        // Text other than digits is refused with a message and gives no rows.
        EXPECT_TRUE(typed("Edit_Amount", "3000 OR 1=1").isEmpty());
        EXPECT_TRUE(scripted().messages.contains("Az összeg csak szám lehet!"));
        EXPECT_EQ(archiveSearch(d, [&] {
                      find<QLineEdit>(d, "Edit_Transaction")->setText("TRX000000000004");
                      find<QCheckBox>(d, "Check_TrIdOnly")->setChecked(true);
                  }),
                  QStringList{"4"});
        EXPECT_EQ(archiveSearch(d, [&] { find<QComboBox>(d, "Combo_ArchivBank")->setCurrentText("SÁRGA CSEKK"); }),
                  QStringList{"3"});
        find<QComboBox>(d, "Combo_ArchivBank")->setCurrentIndex(0);

        // A refused direct debit shows its refusal text.
        EXPECT_EQ(archiveSearch(d, [&] { find<QComboBox>(d, "Combo_ArchivStatus")->setCurrentText("Ugiro-HIBA"); }),
                  QStringList{"2"});
        auto *grid = find<QTableWidget>(d, "Grid_ArchivDeposits");
        grid->setCurrentCell(0, 0);
        EXPECT_EQ(find<QLabel>(d, "Label_ArchivRecord")->text(), "HIBA: " + QString::fromStdString(refusalText("50")));
        // The renew button stays hidden for a refused deposit; the next step shows it for a parked
        // one.
        EXPECT_FALSE(find<QPushButton>(d, "Button_RenewRecord")->isVisibleTo(&d));

        // A parked deposit is renewed to "new".
        archiveSearch(d, [&] { find<QComboBox>(d, "Combo_ArchivStatus")->setCurrentText("Későbbre halasztva"); });
        grid->setCurrentCell(0, 0);
        auto *renew = find<QPushButton>(d, "Button_RenewRecord");
        EXPECT_TRUE(renew->isVisibleTo(&d));
        // Renewing sets the parked deposit 3 back to "new" in the database.
        renew->click();
        EXPECT_EQ(SQL("SELECT status FROM bank_deposits WHERE id=3").GETROW(1).text("status"), "new");
        EXPECT_TRUE(scripted().messages.last().startsWith("Ha egy későbbi beazonosításra halasztott tételt"));

        // "Max sor.:" above 1000 lists 1000 and says so.
        auto *max = find<QLineEdit>(d, "Edit_MaxRows");
        max->setText("5000");
        // A limit above 1000 is written back as 1000, and a message says so.
        archiveSearch(d);
        EXPECT_EQ(max->text(), "1000");
        EXPECT_TRUE(scripted().messages.contains("Maximum 1000 rekord!"));
        max->setText("2");
        EXPECT_EQ(archiveSearch(d).size(), 2);
        return 0;
    });
    CSOPBEFIZNEW();
    ASSERT_TRUE(ran);
}

// Amounts are summed per day and source for the booked statuses only. On December 1 Bóly has 12345
// + 655 = 13 000. The 999 "new" row and the November 5 are left out. The month total is 13 000 + 1
// 000 + 2 000 000 = 2 014 000.
TEST_F(DepositWindow, MonthlySummarySumsTheBookedStatusesPerDayAndSource)
{
    SQL("INSERT INTO bank_deposits (bank_id, bank, amount, deposit_date, status) VALUES "
        "(2, 'BÓLYI TKSZ', 12345, '2026-12-01', 'identified'), (2, 'BÓLYI TKSZ', 655, '2026-12-01', 'manual'), "
        "(14, 'SÁRGA CSEKK', 1000, '2026-12-01', 'manual'), (2, 'BÓLYI TKSZ', 999, '2026-12-01', 'new'), "
        "(12, 'OTP', 2000000, '2026-12-31', 'ugiro_payed_but_payin'), (12, 'OTP', 5, '2026-11-30', 'identified')");
    bool ran = false;
    scripted().modals.push_back([&](QDialog &d) {
        ran = true;
        find<QSpinBox>(d, "Edit_Year")->setValue(2026);
        find<QComboBox>(d, "Combo_Month")->setCurrentText("December");
        find<QPushButton>(d, "Button_ListMonth")->click();
        auto *g = find<QTableWidget>(d, "Grid_CheckBankDeposits");
        // One row for each of December's 31 days plus the closing total row.
        EXPECT_EQ(g->rowCount(), 31 + 1);
        EXPECT_EQ(g->item(0, 0)->text(), "2026.12.01");
        EXPECT_EQ(g->item(0, 1)->text(), "Kedd");
        EXPECT_EQ(g->item(0, 2)->text(), "13 000 Ft") << "Bóly: the identified and the manual row";
        EXPECT_EQ(g->item(0, 9)->text(), "1 000 Ft") << "S.Csekk";
        EXPECT_EQ(g->item(30, 7)->text(), "2 000 000 Ft") << "OTP on the 31st";
        // Row 4 is December 5, a Saturday, and it is shaded unlike the Friday above it.
        EXPECT_EQ(g->item(4, 1)->text(), "Szombat");
        EXPECT_NE(g->item(4, 2)->background(), g->item(3, 2)->background()) << "weekends are shaded";
        EXPECT_EQ(g->item(31, 0)->text(), "Összesen");
        EXPECT_EQ(g->item(31, 2)->text(), "13 000 Ft");
        EXPECT_EQ(find<QLabel>(d, "Label_SumMonth")->text(), "2 014 000 Ft");
        find<QComboBox>(d, "Combo_Month")->setCurrentText("Február");
        find<QPushButton>(d, "Button_ListMonth")->click();
        // The grid is rebuilt for February 2026: 28 days plus the total row.
        EXPECT_EQ(g->rowCount(), 28 + 1);
        return 0;
    });
    CSOPBEFIZNEW();
    ASSERT_TRUE(ran);
}

// Opening with a subscriber starts on processing even when files wait. The other tabs are disabled
// and struck out, and the parameters frame, hidden in the normal mode, is shown.
TEST_F(DepositWindow, SubscriberModeOpensOnProcessingWithTheOtherTabsStruck)
{
    place("Bank", "bolyi.stm");
    bool ran = false;
    scripted().modals.push_back([&](QDialog &d) {
        ran = true;
        auto *tabs = find<QTabWidget>(d, "Tab_Main");
        EXPECT_EQ(tabs->currentIndex(), int(kTabProcessing)) << "waiting files do not matter here";
        EXPECT_FALSE(tabs->tabBar()->isEnabled());
        EXPECT_TRUE(tabs->tabBar()->font().strikeOut());
        EXPECT_TRUE(find<QGroupBox>(d, "Frame_Parameters")->isVisibleTo(&d));
        EXPECT_EQ(find<QComboBox>(d, "Combo_ArchivBank")->itemText(0), "--- Összes BANK ---");
        return 0;
    });
    CSOPBEFIZNEW(123);
    ASSERT_TRUE(ran);
}

// The busy flag is set by a scoped guard. The nested case checks that the inner guard's end does
// not clear the outer one's flag. Each refusal shows its message, and the idle check shows none,
// so exactly two messages remain.
TEST(DepositWindowBusy, SavingAndClosingAreRefusedWhileBusy)
{
    scripted().clear();
    CsopBefiz w;
    EXPECT_FALSE(refuseSaveWhileBusy(w));
    {
        const CsopBefizBusy outer(w);
        {
            const CsopBefizBusy inner(w);
        }
        EXPECT_TRUE(w.busy) << "an inner step does not clear the outer one's flag";
        EXPECT_TRUE(refuseSaveWhileBusy(w));
        EXPECT_TRUE(refuseCloseWhileBusy(w));
    }
    EXPECT_FALSE(w.busy);
    EXPECT_EQ(scripted().messages,
              (QStringList{"Háttér folyamat futása alatt nem indítható befizetés feldolgozása! Kérem várjon.",
                           "Háttér folyamat futása alatt nem léphet ki! Kérem várjon."}));
}
