// The desk window: start-up, the search as the clerk types, the colours,
// the rights and the buttons.
#include "data/bproci.h"
#include "platform/paths.h"
#include "shell/rendszer.h"
#include "shell/start.h"
#include "tests/desk/pult_fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>

#include <memory>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Holds the ids of the three subscribers made by threeSubscribers, in the order the desk grid
// lists them at start-up: Kovács, Nagy, Szabó.
struct Three {
    long long kovacs, nagy, szabo;
};

// Creates one city and one street, three subscribers on them, and a single invoice of 5000 for
// Kovács. Nagy and Szabó get the extra arguments "Időszakos" and "Kézi", which the billing-colour
// test later reads back as name suffixes.
Three threeSubscribers()
{
    // The city and street are made once and reused, so the three rows share one address and differ
    // only in house number.
    const long long c = PultTest::city("Mohács"), s = PultTest::street("Kossuth utca");
    Three t;
    t.kovacs = PultTest::sub("Kovács Anna", c, s, "12");
    t.nagy = PultTest::sub("Nagy Béla", c, s, "3", "A", "Időszakos");
    t.szabo = PultTest::sub("Szabó Csaba", c, s, "5", "A", "Kézi");
    // Only Kovács has an invoice. That is why the balance filter with bound 0 keeps Kovács alone,
    // showing -5 000, and why the invoice-number search for 463001 lands on Kovács.
    PultTest::insert("INSERT INTO invoices (sub_id, biz, jel, db, ft) VALUES (" + std::to_string(t.kovacs)
                     + ", '463001', 'S', 1, 5000)");
    return t;
}

// Formats a subscriber id as the grid's id column shows it, so it can be compared with the strings
// that ids() returns.
QString id(long long n)
{
    return QString::number(n);
}

// Uses isHidden rather than isVisible, so the result reflects a button hidden by the rights even
// when the desk window itself has not been shown on screen.
bool shown(const char *button)
{
    return !control<QPushButton>(*PULTABLAK(), button)->isHidden();
}

}  // namespace

// Runs the whole start-up once with LDEV set and once cleared. The NAV endpoint, the window title,
// the dev label and the drive folders must follow the flag, while everything else opens the same
// way.
TEST_F(PultTest, StartsUpForTheTestAndTheProductionEnvironment)
{
    const Three t = threeSubscribers();
    // Per case: the flag, the endpoint the title must end with, whether the Bank and OTP folders
    // must exist, and the dev label text, which is empty in production.
    const struct {
        bool ldev;
        QString endpoint;
        bool folders;
        QString devLabel;
    } cases[] = {
        {true, "http://127.0.0.1:18443", false,
         "* * * Teszt környezet! * * * Teszt környezet! * * * :: http://127.0.0.1:18443"},
        {false, "https://api.onlineszamla.nav.gov.hu", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ldev ? "test environment" : "production");
        // Set before SQLTOMBTOLT and BUILDFOABLAK, so both read this case's environment.
        G.LDEV = c.ldev;
        SQLTOMBTOLT("1");
        // Preset to 'bank' so the check that follows can prove that opening the desk resets it to
        // an empty value.
        SQL("SET @csoportos='bank'");
        // The main window is destroyed at the end of each iteration by unique_ptr, and the desk is
        // deleted by hand, so the second case builds both afresh.
        std::unique_ptr<QMainWindow> main(BUILDFOABLAK(false));
        ASSERT_NE(openDesk(), nullptr);
        EXPECT_EQ(PULTABLAK()->objectName(), "Pult");

        EXPECT_EQ(text("SELECT @csoportos"), "");
        EXPECT_EQ(G.TIPUSTOMB.value(0), "MAGÁNSZEMÉLY");
        EXPECT_EQ(G.CNAVENDPOINTURL, c.endpoint);
        EXPECT_EQ(G.CTICKETINGEDITDIR, "/ticketing/admin/tickets/edit/");
        EXPECT_EQ(main->windowTitle(), "Dox Kelvos 4.1          [ Kelvos Kábel Kft. ] Adatbázis: "
                                           + QString::fromStdString(db.name()) + " Felhasználó: pultos  - ["
                                           + QDir::toNativeSeparators(homeDir()) + "] ; NAV:" + c.endpoint);
        EXPECT_EQ(main->findChild<QLabel *>("DevLabel1")->text(), c.devLabel);
        // The drive folders are expected to exist only in the production case, where folders is
        // true.
        EXPECT_EQ(QFileInfo(drivePath("Bank\\kesz\\simplepay")).isDir(), c.folders);
        EXPECT_EQ(QFileInfo(drivePath("OTP\\EXPORT")).isDir(), c.folders);

        // The first subscriber is current; the recent list and the alert light are set.
        EXPECT_EQ(ids(), QStringList({id(t.kovacs), id(t.nagy), id(t.szabo)}));
        EXPECT_EQ(G.AKTPARTID, std::to_string(t.kovacs));
        // The counter reads as current row over row count, 1-based: the first of three rows gives
        // "1 / 3 sor".
        EXPECT_EQ(ctl<QLabel>("label_GridpartRecords")->text(), "1 / 3 sor");
        EXPECT_EQ(ctl<QLabel>("Label_BefizAzonosito")->text(), QString::fromStdString(SUBID2LUHN(t.kovacs)));
        EXPECT_EQ(scripted().indicators["image_alert"], false);
        EXPECT_TRUE(ctl<QTimer>("events")->isActive());
        // Intervals are in milliseconds: 10 s for events and 7.5 s for history.
        EXPECT_EQ(ctl<QTimer>("events")->interval(), 10000);
        EXPECT_EQ(ctl<QTimer>("history")->interval(), 7500);
        EXPECT_EQ(ctl<QComboBox>("combo_szur")->count(), 18);
        EXPECT_EQ(ctl<QSpinBox>("Tb_Limit")->value(), 300);
        // Collects the tab captions in their display order, so a reordered or renamed page fails
        // the comparison.
        QStringList pages;
        for (int i = 0; i < ctl<QTabWidget>("Tab_2")->count(); ++i)
            pages << ctl<QTabWidget>("Tab_2")->tabText(i);
        EXPECT_EQ(pages, QStringList({"Adatlap", "Szolgáltatások díjtételek", "Folyószámla", "Eseménynapló",
                                      "Hibajegyek", "ÚJ hibajegyek", "Dokumentumok"}));
        EXPECT_NE(G.OTICKETSERVER, nullptr);
        EXPECT_NE(G.OEXTSERVER, nullptr);
        // On failure, the joined texts print every unexpected message box the start-up raised.
        EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join("\n").toStdString();
        // Deleting the desk lets the next case's openDesk build a new one instead of reusing this
        // one.
        delete PULTABLAK();
    }
}

TEST_F(PultTest, AnUnresolvedAlertLightsThePictureAtOpening)
{
    threeSubscribers();
    // An error event that exists when the desk opens lights the alert picture; the start-up test
    // has no such row and expects it off.
    SQL("INSERT INTO system_events (modul, msg, type) VALUES ('DijMent', 'hiba', 'error')");
    openDesk();
    EXPECT_EQ(scripted().indicators["image_alert"], true);
}

TEST_F(PultTest, PayerCodeFindsItsSubscriberWhateverTheOtherBoxesHold)
{
    const Three t = threeSubscribers();
    openDesk();
    // A name and a filter are set first, so the payer-code search must be seen to clear both.
    type("sName", "Kovács");
    filter(2);
    ASSERT_EQ(ids(), QStringList({id(t.kovacs)}));

    // Surrounding blanks and a lower-case "ids" prefix are tolerated. The code alone selects
    // Szabó, empties sName, resets the filter to 0 and makes Szabó current.
    type("sId", " ids" + QString::fromStdString(SUBID2LUHN(t.szabo)) + " ");
    EXPECT_EQ(ids(), QStringList({id(t.szabo)}));
    EXPECT_EQ(ctl("sName")->text(), "");
    EXPECT_EQ(ctl<QComboBox>("combo_szur")->currentIndex(), 0);
    EXPECT_EQ(G.AKTPARTID, std::to_string(t.szabo));
    EXPECT_EQ(ctl<QLabel>("label_GridpartRecords")->text(), "1 / 1 sor");

    // Fewer or more characters: the grid stays as it was.
    for (const QString &code : {QString("IDS"), QString("IDS1000"),
                                "IDS" + QString::fromStdString(SUBID2LUHN(t.nagy)) + "1"}) {
        type("sId", code);
        // The grid still shows Szabó, so a code of the wrong length triggers no search at all
        // rather than an empty result.
        EXPECT_EQ(ids(), QStringList({id(t.szabo)})) << code.toStdString();
    }
}

TEST_F(PultTest, LimitZeroDashAndBalanceBounds)
{
    const Three t = threeSubscribers();
    openDesk();
    ctl<QSpinBox>("Tb_Limit")->setValue(0);
    type("sName", "zzz");
    EXPECT_EQ(ids().size(), 3);  // a limit of 0 searches nothing
    // Contrast with limit 0: with limit 1 the search runs and "zzz" matches nothing, so the grid
    // empties.
    ctl<QSpinBox>("Tb_Limit")->setValue(1);
    EXPECT_TRUE(ids().isEmpty());

    ctl<QSpinBox>("Tb_Limit")->setValue(300);
    type("sName", "");
    type("sKieg", "-");
    type("sName", "Kov");
    EXPECT_EQ(ids().size(), 3);  // "-" stops every search
    // Clearing the dash lets the already typed "Kov" search run, leaving Kovács alone.
    type("sKieg", "");
    EXPECT_EQ(ids(), QStringList({id(t.kovacs)}));

    type("sName", "");
    // Filter 9 treats sKieg as a balance bound. Only Kovács has an invoice, so only Kovács
    // qualifies with bound 0, and column 6 shows the balance with a space as thousands separator.
    filter(9);
    type("sKieg", "0");
    EXPECT_EQ(ids(), QStringList({id(t.kovacs)}));
    EXPECT_EQ(column(gridPart(), 6), QStringList({"-5 000"}));  // the balance shown as money
    type("sKieg", "nulla");
    EXPECT_EQ(ids(), QStringList({id(t.kovacs)}));  // not a number: no search
    // Even the non-numeric bound raises no message box.
    EXPECT_TRUE(scripted().messages.isEmpty());
}

TEST_F(PultTest, ManualAndPeriodicBillingAreNamedAndColoured)
{
    const Three t = threeSubscribers();
    openDesk();
    // With the box checked, column 2 names carry the billing mode in brackets and column 6 shows
    // the payment method instead of the balance.
    ctl<QCheckBox>("CheckBox_FizModok")->setChecked(true);
    EXPECT_EQ(column(gridPart(), 2),
              QStringList({"Kovács Anna", "Nagy Béla (Időszakos számlázás)", "Szabó Csaba (Kézi számlázás)"}));
    EXPECT_EQ(column(gridPart(), 6), QStringList({"CSEKK, Posta", "CSEKK, Posta", "CSEKK, Posta"}));
    // Reads the background colour of column 4 in the given row.
    const auto background = [this](int row) { return gridPart()->item(row, 4)->background().color(); };
    // The plain subscriber's row has no brush at all; the periodic row and the manual row each get
    // their own fixed colour.
    EXPECT_EQ(gridPart()->item(0, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(background(1), QColor(220, 255, 220));
    EXPECT_EQ(background(2), QColor(255, 220, 255));

    // Selecting the third row moves both the counter and the current subscriber.
    selectRow(gridPart(), 2);
    EXPECT_EQ(ctl<QLabel>("label_GridpartRecords")->text(), "3 / 3 sor");
    EXPECT_EQ(G.AKTPARTID, std::to_string(t.szabo));
}

TEST_F(PultTest, RightsHideTheButtons)
{
    threeSubscribers();
    // The two button groups the rights cases hide; every case checks every button in both groups.
    const QStringList invoicing{"Bt_SzamlatNyomtat", "Bt_UjSzamla", "Bt_NavLekerd", "Bt_Jovairas"};
    const QStringList editing{"Bt_UjElofizeto", "Bt_Szerkesztes", "Bt_SzerzSugo", "Bt_StatuszValtoztat",
                              "Bt_SzerzodesNyomt", "Bt_OfficeExport"};
    // Per case: the rights string, whether the user sits at their own computer, the buttons
    // expected hidden, and the caption of Bt_Szerkesztes. From the table: a third digit of 2 or 3
    // hides invoicing, a last digit of 2 hides only Bt_UjElofizeto and renames the edit button
    // "Megnéz", and a last digit of 3 hides all editing.
    const struct {
        std::string rights;
        bool ownMachine;
        QStringList hidden;
        QString editCaption;
    } cases[] = {
        {"00110011", true, {}, "Szerkesztés"},
        {"00120011", true, invoicing, "Szerkesztés"},
        {"00130011", true, invoicing, "Szerkesztés"},
        {"00110011", false, invoicing, "Szerkesztés"},  // invoicing only from the user's own computer
        {"00110012", true, {"Bt_UjElofizeto"}, "Megnéz"},
        {"00110013", true, editing, "Szerkesztés"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights + (c.ownMachine ? "" : " elsewhere"));
        G.AUSER.rights = c.rights;
        // Any machine name other than computerName() hides the invoicing buttons, just as a
        // restricting right does.
        G.AUSER.machine = c.ownMachine ? computerName() : "MASIK-GEP";
        openDesk();
        // Buttons a case does not list must stay visible, so each case also proves that nothing
        // extra is hidden.
        for (const QString &name : invoicing + editing)
            EXPECT_EQ(shown(name.toUtf8().constData()), !c.hidden.contains(name)) << name.toStdString();
        // In every case Bt_SzamlatNez is shown and Bt_BefizKereses is hidden.
        EXPECT_TRUE(shown("Bt_SzamlatNez"));
        EXPECT_FALSE(shown("Bt_BefizKereses"));
        EXPECT_EQ(ctl<QPushButton>("Bt_Szerkesztes")->text(), c.editCaption);
        // A double click on a subscriber edits it only where the rights show "Szerkesztés".
        const bool edits = !c.hidden.contains("Bt_Szerkesztes");
        // The handler that closes WElofiz is queued only when an edit is expected; the log then
        // shows whether exec:WElofiz happened.
        if (edits)
            scripted().modals.push_back([](QDialog &) { return 0; });
        // Cleared so that only the double click's entries are checked.
        scripted().log.clear();
        emit gridPart()->cellDoubleClicked(0, 0);
        EXPECT_EQ(scripted().log.contains("exec:WElofiz"), edits);
        // Deleted so the next case opens a desk that reads the new rights.
        delete PULTABLAK();
    }
}

TEST_F(PultTest, ButtonsReachTheirFunctions)
{
    const Three t = threeSubscribers();
    openDesk();
    // PDF import only reports that it is under development; its message is checked together with
    // the status dialog below.
    ctl<QPushButton>("Bt_PdfImport")->click();
    // Closes the StatusCsere dialog that Bt_StatuszValtoztat opens.
    scripted().modals.push_back([](QDialog &) { return 0; });
    ctl<QPushButton>("Bt_StatuszValtoztat")->click();
    EXPECT_EQ(scripted().messages, QStringList({"A funkció fejlesztés alatt áll: PDFIMPORT"}));
    EXPECT_TRUE(scripted().log.contains("exec:StatusCsere"));

    // The yes answer is consumed by the export's question. The export then opens one .xlsx link,
    // which must exist on disk.
    scripted().answers = {true};
    ctl<QPushButton>("Bt_OfficeExport")->click();
    ASSERT_EQ(openedLinks().size(), 1);
    EXPECT_TRUE(openedLinks()[0].endsWith(".xlsx"));
    EXPECT_TRUE(QFileInfo::exists(openedLinks()[0]));

    type("sName", "Nagy");
    // A name and filter 17 give Bt_KeresoTorles something to reset; after the click all three
    // subscribers return.
    filter(17);
    ctl<QPushButton>("Bt_KeresoTorles")->click();
    EXPECT_EQ(ctl("sName")->text(), "");
    EXPECT_EQ(ctl<QComboBox>("combo_szur")->currentIndex(), 0);
    EXPECT_EQ(ids(), QStringList({id(t.kovacs), id(t.nagy), id(t.szabo)}));
}

TEST_F(PultTest, TheDeskStaysOpenWhileAnInvoiceIsBeingReported)
{
    QWidget *desk = openDesk();
    // While the lock is set, close() is refused and the message is shown. The lock is cleared
    // before the second close, which then succeeds.
    G.LGLOBALNAVONLINELOCK = true;
    EXPECT_FALSE(desk->close());
    G.LGLOBALNAVONLINELOCK = false;
    EXPECT_EQ(scripted().messages,
              QStringList({"Ameddig a NAV adatszolgáltatás be nem fejeződik, addig nem lehet kilépni!"}));
    EXPECT_TRUE(desk->close());
}

TEST_F(PultTest, InvoiceNumberSearch)
{
    const Three t = threeSubscribers();
    openDesk();
    // One input per click: a known number, an unknown number, and nullopt for a cancelled prompt.
    // Only the unknown number raises a message, so cancelling is silent.
    scripted().inputs = {QString("463001"), QString("999999"), std::nullopt};
    ctl<QPushButton>("Bt_SzamlaszamKeres")->click();
    // The found subscriber's id is written into sId, which in turn filters the grid to Kovács.
    EXPECT_EQ(ctl("sId")->text(), id(t.kovacs));
    EXPECT_EQ(ids(), QStringList({id(t.kovacs)}));
    ctl<QPushButton>("Bt_SzamlaszamKeres")->click();
    ctl<QPushButton>("Bt_SzamlaszamKeres")->click();
    EXPECT_EQ(scripted().messages, QStringList({"Nincs ilyen bizonylatszám!"}));
    EXPECT_TRUE(scripted().log.contains("input:Kérem a számlaszámot:"));
}

TEST_F(PultTest, AFailedSearchIsReportedAndLogsOut)
{
    threeSubscribers();
    openDesk();
    // Renaming the streets table makes the grid's SELECT fail. The failure is reported once and
    // OSERVER is left null.
    SQL("RENAME TABLE streets TO streets_away");
    type("sName", "Kov");
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_TRUE(scripted().messages[0].startsWith("PultGrid_fill SQL SELECT hiba: ")) << scripted().messages[0].toStdString();
    EXPECT_EQ(G.OSERVER, nullptr);
    // Restores the table name; it runs only if the ASSERT_EQ above passed, because a failed
    // assertion returns from the test early.
    SQL("RENAME TABLE streets_away TO streets");
}
