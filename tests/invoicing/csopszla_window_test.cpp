// The window CsopSzlaKesz through the scripted interface: its opening
// questions, a settlement chosen and invoiced from the first tab, and the
// invoice printed, marked and counted from the second.
#include "desk/pult.h"
#include "invoicing/csopszla.h"
#include "invoicing/csopszla_window.h"
#include "platform/office.h"
#include "platform/print_printers.h"
#include "tests/desk/register_helpers.h"
#include "tests/invoicing/ujszamla_fixture.h"
#include "tests/taxauthority/navoperations_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kelvos;
using test::click;
using test::control;
using test::scripted;

namespace {

// Each test combines the tax-authority operations fixture with an invoice subscriber and gets its
// own temporary directory for PDF output, so the printing test can count the files it made.
struct CsopSzlaWindow : test::NavOperations, test::InvoiceSubscriber {
    QTemporaryDir pdf;

    void SetUp() override
    {
        NavOperations::SetUp();
        seed();
        // After seeding, one product priced 3000 is rated on loc1; it is what the batch run
        // invoices, so the printing test expects exactly one invoice.
        rate(loc1, product("Alap csomag", 3000));
        print::setPdfFolder(pdf.path());
    }
    void TearDown() override
    {
        // The folder is cleared before the base teardown because the temporary directory goes away
        // with the fixture, and later prints must not point at it.
        print::setPdfFolder({});
        NavOperations::TearDown();
    }
    // Opens the window and runs `steps` in it; the window must open.
    static void inWindow(const std::function<void(QDialog &)> &steps)
    {
        bool opened = false;
        // Handlers in scripted().modals stand in for each shown dialog in turn. This one checks
        // the window's name, records that it opened, runs the steps and returns 0 as the dialog
        // result. If CSOPSZLAKESZ shows nothing, opened stays false and the check after the call
        // fails.
        scripted().modals.push_back([&](QDialog &w) {
            EXPECT_EQ(w.objectName(), "CsopSzlaKesz");
            opened = true;
            steps(w);
            return 0;
        });
        CSOPSZLAKESZ();
        EXPECT_TRUE(opened);
    }
    // Emitting the signal directly acts as a double click on column 0 of that row, with no mouse
    // events involved.
    static void doubleClick(QTableWidget *g, int row) { emit g->cellDoubleClicked(row, 0); }
};

}  // namespace

TEST_F(CsopSzlaWindow, OpeningQuestionsAnsweredNoOpenTheWindowAndWithoutSslItStays)
{
    // An 'A' subscriber and a 'U' subscriber each raise one opening question; the log checks at
    // the end confirm both, in that order.
    exec("INSERT INTO subs (id, name, city_id, street_id, aktiv) VALUES (201, 'Díj nélkül', " + std::to_string(city) +
         ", " + std::to_string(street) + ", 'A')");
    exec("INSERT INTO subs (id, name, city_id, street_id, aktiv) VALUES (202, 'Új', " + std::to_string(city) + ", " +
         std::to_string(street) + ", 'U')");
    scripted().answers = {false, false};
    inWindow([](QDialog &w) {
        EXPECT_EQ(control<QComboBox>(w, "Combo_BillingCycle")->currentText(), "Havi");
        EXPECT_EQ(control<QSpinBox>(w, "VHo")->value(), 1);
        EXPECT_EQ(control<QDateEdit>(w, "VFizHat")->date().day(), 22);
        // The period field starts on the current month's text as SETVIDOSZAK gives it, and it
        // follows the month combo: index 0 turns it into the first month's name.
        EXPECT_EQ(control<QLineEdit>(w, "Vidoszak")->text(), SETVIDOSZAK(QDate::currentDate().month()));
        control<QComboBox>(w, "Combo_CurrentMonth")->setCurrentIndex(0);
        EXPECT_EQ(control<QLineEdit>(w, "Vidoszak")->text(), "Január");
        click(w, "Bt_Kilep");
    });
    ASSERT_EQ(scripted().log.filter("ask:").size(), 2);
    EXPECT_TRUE(scripted().log.filter("ask:")[0].startsWith("ask:Van olyan elofizeto, akinek még nincs"));
    EXPECT_TRUE(scripted().log.filter("ask:")[1].startsWith("ask:Van 1 ÚJ, MÉG NEM AKTÍV elofizeto."));
}

TEST_F(CsopSzlaWindow, AYesTurnsTheDeskToTheSubscribersToLookAtAndTheWindowStaysClosed)
{
    exec("INSERT INTO subs (id, name, city_id, street_id, aktiv) VALUES (202, 'Új', " + std::to_string(city) + ", " +
         std::to_string(street) + ", 'U')");
    scripted().answers = {true};
    CSOPSZLAKESZ();  // no window queued: opening it would fail the test
    QWidget *desk = PULTABLAK();
    ASSERT_NE(desk, nullptr);
    // A yes leaves the window unopened and sets the desk's filter combo to its sixteenth entry
    // (index 15) and the desk to its second tab.
    EXPECT_EQ(desk->findChild<QComboBox *>("combo_szur")->currentIndex() + 1, 16);
    EXPECT_EQ(desk->findChild<QTabWidget *>("Tab_2")->currentIndex(), 1);
    desk->findChild<QComboBox *>("combo_szur")->setCurrentIndex(0);
    delete desk;
}

TEST_F(CsopSzlaWindow, ASettlementChosenInvoicedPrintedAndCountedThroughTheWindow)
{
    scripted().answers = {true, true};  // "Összes település...", "Indulhat a számlák készítése?"
    // Captured by reference so the stored printer setting can be checked after the window has
    // closed.
    int pdfPosition = 0;
    inWindow([&](QDialog &w) {
        QTableWidget *src = test::grid(w, "Grid_CitiesSRC"), *current = test::grid(w, "Grid_CitiesCurrent");
        ASSERT_EQ(test::column(src, 1), QStringList({"Mohács"}));
        // A double click moves a settlement from the source grid to the chosen grid; a double
        // click there moves it back.
        doubleClick(src, 0);
        EXPECT_EQ(src->rowCount(), 0) << "a settlement chosen is not offered again";
        ASSERT_EQ(test::column(current, 2).value(0), "Mohács");
        doubleClick(current, current->rowCount() - 1);  // the summary row: nothing
        doubleClick(current, 0);
        EXPECT_EQ(test::column(src, 1), QStringList({"Mohács"}));
        // The all-settlements button moves every offered settlement at once and uses the first
        // queued answer.
        click(w, "Bt_OsszesTelepules");
        EXPECT_EQ(src->rowCount(), 0);

        click(w, "Bt_SzamlakKeszitese");  // the outage box is not ticked yet
        // With the box unticked, the run refuses before writing anything, so no header exists yet.
        // Its message is checked after the window closes.
        EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders"), 0);
        control<QCheckBox>(w, "Check_VaneNav")->setChecked(true);
        // The status window opens after the run.
        scripted().modals.push_back([](QDialog &status) {
            EXPECT_EQ(status.objectName(), "CheckInvoicesFromNav");
            return 0;
        });
        // The second queued answer starts the run; the status handler queued just above is used
        // when the run ends.
        click(w, "Bt_SzamlakKeszitese");
        // One subscriber with one rated product yields exactly one batch-made header.
        EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders WHERE keszites_mod='csoportos'"), 1);
        EXPECT_EQ(test::column(test::grid(w, "Grid_CitiesFinish"), 1).value(0), "Mohács");

        // Print tab: the run waits for print until marked and printed.
        auto *label = control<QLabel>(w, "Label_Allapot");
        EXPECT_EQ(label->text(), "Nyomtatandó számlák: 1 darab");
        QTableWidget *prn = test::grid(w, "Grid_prn_src");
        ASSERT_GE(prn->rowCount(), 3);
        doubleClick(prn, 0);
        // A double click on row 0 marks it for printing, shown as X in column 2.
        EXPECT_EQ(prn->item(0, 2)->text(), "X");
        auto *printer = control<QComboBox>(w, "Nyomtval");
        printer->setCurrentText(print::kPdfPrinter);
        // The stored printer setting is this index plus one: a PDF printer at index 2 is saved as
        // 3.
        pdfPosition = printer->currentIndex() + 1;
        control<QCheckBox>(w, "CheckBox_Delivery_Posta")->setChecked(true);
        // The several-modes note stays hidden while one delivery mode is ticked and shows once a
        // second one is ticked.
        EXPECT_TRUE(control<QLabel>(w, "Label_TobbMod")->isHidden());
        control<QCheckBox>(w, "CheckBox_Delivery_Kihordo")->setChecked(true);
        EXPECT_FALSE(control<QLabel>(w, "Label_TobbMod")->isHidden()) << "the red note for several modes";
        click(w, "Bt_Nyomtatas");
        // Printing the marked invoice writes one PDF into the fixture's folder and changes the
        // status text.
        EXPECT_EQ(label->text(), "Az eddig elkészült számlák ki lettek nyomtatva. ");
        click(w, "Bt_Kilep");
    });
    EXPECT_TRUE(scripted().messages.contains(
        "Ha ellenőrizte a NAV szerverek állapotát, akkor jelölje be a pipát és mehet a számlázás. Addig nem!"));
    EXPECT_TRUE(scripted().messages.filter("Kész, 1 db számla készült!").size() == 1);
    EXPECT_TRUE(scripted().log.contains("wait:Település: Mohács (1)")) << scripted().log.join(" | ").toStdString();
    EXPECT_EQ(scripted().messages.last(), "         1 db számla került nyomtatásra");
    EXPECT_EQ(QDir(pdf.path()).entryList({"*.pdf"}).size(), 1);
    EXPECT_EQ(number("SELECT nyomtatva FROM invoiceheaders"), 1);

    // The window stores its choices under these organisation and application names: the delivery
    // checkbox as 1 and the printer position as index plus one.
    QSettings prefs(QStringLiteral("Kelvos"), QStringLiteral("Kelvos"));
    EXPECT_EQ(prefs.value("CsopSzlaKesz_CheckBox_Delivery_Kihordo").toInt(), 1);
    EXPECT_EQ(prefs.value("CsopSzlaKesz_PrinterSelect").toInt(), pdfPosition);
}

TEST_F(CsopSzlaWindow, ClosingWarnsOfInvoicesStillToPrint)
{
    const QDate today = QDate::currentDate();
    // The warning reports this row: status 1, this year and this month, with the month written as
    // two digits (March gives '03') and 3 invoices counted.
    exec("INSERT INTO cities_for_invoices (city_id, status, year, month, count_invoices, count_inv_posta) VALUES (" +
         std::to_string(city) + ", 1, " + sqlQuote(std::to_string(today.year())) + ", " +
         sqlQuote(today.toString("MM").toStdString()) + ", 3, 3)");
    // Rejecting the dialog is the closing path that raises the warning.
    inWindow([](QDialog &w) { w.reject(); });
    EXPECT_EQ(scripted().messages, QStringList({"Még nyomtatandó számla: 3 darab!"}));
}
