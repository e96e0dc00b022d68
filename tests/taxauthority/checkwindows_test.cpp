// The tax number check window and the invoice status browser, against the
// tax authority stand-in and a fresh database.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "shell/menu.h"
#include "taxauthority/checkinvoices.h"
#include "taxauthority/checktaxnumber.h"
#include "platform/os.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"
#include "taxauthority/navapi.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tests/taxauthority/taxpayer_standin.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace kelvos;
using namespace kelvos::test;

namespace {

struct TaxNumberCheck : ::testing::Test {
    FreshDatabase db;
    TaxpayerStandIn nav;
};

}  // namespace

TEST_F(TaxNumberCheck, ShowsTheRegisteredTaxpayer)
{
    sim::NavTaxpayer branch = examplePayer();
    branch.addressType = "XY";  // an address type the window does not know is shown as it came
    branch.valid = false;
    nav.start({branch});
    // The check window is modal, so its checks run inside the queued handler while
    // CHECKTAXNUMBERNAV waits on it.
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "CheckTaxNumberNav");
        // The title repeats the typed number without its surrounding spaces and the parts it was
        // split into; only its start is checked.
        EXPECT_TRUE(w.windowTitle().startsWith("Adószám lekérdezése NAV-tól ügyfél adat ellenőrzés céljából - "
                                               "Lekérdezett adószám: 24681353-2-02 -> NAV adószám: 24681353 :: 2 :: "));
        EXPECT_EQ(control<QLabel>(w, "labelTaxNumber")->text(), "24681353");
        const auto shown = [&w](const char *name) { return control<QLineEdit>(w, name)->text(); };
        EXPECT_EQ(shown("inputName"), "Példa Kábel Kft.");
        EXPECT_EQ(shown("inputPostCode"), "7621");
        EXPECT_EQ(shown("inputCity"), "Pécs");
        EXPECT_EQ(shown("inputAddress"), "Király");
        EXPECT_EQ(shown("InputPublicPlace"), "utca");
        EXPECT_EQ(shown("inputHouseNumber"), "12");
        EXPECT_EQ(shown("inputAddressType"), "XY");
        // A record marked not valid shows this warning text rather than an empty field.
        EXPECT_EQ(shown("inputTaxPayerValidity"), "* NEM ÉRVÉNYES! *");
        click(w, "Button_OK");
        return 1;
    });
    EXPECT_TRUE(CHECKTAXNUMBERNAV(" 24681353-2-02 "));
    EXPECT_EQ(nav.taxpayerQueries(), 1);
    EXPECT_TRUE(scripted().messages.isEmpty());
}

TEST_F(TaxNumberCheck, AddressTypesAreNamed)
{
    // A known code gets "code: name"; any other code gets "code: ?", as "H" shows.
    EXPECT_EQ(TAXPAYERADDRESSTYPE("HQ"), "HQ: Székhely");
    EXPECT_EQ(TAXPAYERADDRESSTYPE("SITE"), "SITE: Telephely");
    EXPECT_EQ(TAXPAYERADDRESSTYPE("BRANCH"), "BRANCH: Fióktelep");
    EXPECT_EQ(TAXPAYERADDRESSTYPE("H"), "H: ?");
}

TEST_F(TaxNumberCheck, ShortUnknownAndRefusedNumbersShowNoWindow)
{
    nav.start();
    // Seven digits: the length message, nothing sent.
    EXPECT_FALSE(CHECKTAXNUMBERNAV("1234567"));
    EXPECT_EQ(nav.taxpayerQueries(), 0);
    EXPECT_EQ(scripted().messages, QStringList{"Az adószám rövidebb mint 8 karakter!\nKérem ellenőrizze!"});

    // A number the authority does not know: an answer without a name, no window.
    scripted().clear();
    EXPECT_FALSE(CHECKTAXNUMBERNAV("99999999-2-02"));
    EXPECT_EQ(nav.taxpayerQueries(), 1);
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_TRUE(scripted().messages[0].startsWith("A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben."));
    EXPECT_TRUE(scripted().messages[0].endsWith("* * * Az ügyfél nem menthető! * * *"));

    // A refused query (wrong password): the authority's three texts, then the name message.
    scripted().clear();
    // Only the password differs from the query above; the log shows that no window was ever
    // executed.
    G.CNAVPASSWORD = "rossz-jelszo";
    EXPECT_FALSE(CHECKTAXNUMBERNAV("24681353-2-02"));
    ASSERT_EQ(scripted().messages.size(), 2);
    EXPECT_TRUE(scripted().messages[0].startsWith("ERROR\n"));
    EXPECT_FALSE(scripted().log.join('|').contains("exec:"));
}

namespace {

// Invoice headers with their report state set directly, and the stored
// status answer of the one whose upload got a warning.
struct StatusBrowser : ::testing::Test {
    FreshDatabase db;
    QDate today = QDate::currentDate();
    // Used for an invoice that the default period of the current month leaves out.
    QDate lastMonth = today.addMonths(-1);

    void SetUp() override
    {
        // With these rights the menu item opens the browser; MenuItemNeedsTheInvoicingRight
        // changes the fourth character to 3 and gets a message instead.
        G.LDEV = true;
        G.AUSER.login = "szamlazo";
        G.AUSER.machine = computerName();
        G.AUSER.rights = "00110011";
        // The six headers each test one filter: two reported this month (only 500002 with a WARN
        // code), one never uploaded, one from last month, one below the starting number and one
        // that never had to be reported.
        invoice(500001, today, 2, "DONE", "", "TRDONE01");
        invoice(500002, today, 2, "DONE", "WARN", "TRWARN01");
        invoice(500003, today, 0, "", "", "");
        invoice(500004, lastMonth, 2, "DONE", "", "TRDONE04");
        invoice(400000, today, 2, "DONE", "", "TRDONE00");  // below the number the list starts from
        invoice(500006, today, 2, "DONE", "", "TRDONE06", 0);  // never had to be reported
        // Only the warned invoice gets a stored answer; the window reads it when that row is
        // selected.
        storeAnswer("TRWARN01");
    }

    static void invoice(int number, const QDate &kelt, int uploaded, const std::string &status, const std::string &code,
                        const std::string &trId, int mustReport = 1)
    {
        // Empty strings become SQL NULL, so an unset status, code or transaction id is absent
        // rather than empty text.
        const auto orNull = [](const std::string &s) { return s.empty() ? std::string("NULL") : sqlQuote(s); };
        // NavError is 1 only when a validation code is given; the net and gross amounts have
        // fractions so the grid's rounding to whole forints can be checked.
        Result r = SQL("INSERT INTO invoiceheaders (sub_id, bizszam, kelt, nev, HaveToUploadToNAV, UploadedToNAV, "
                       "NavInvoiceStatus, NavValidationResultCode, NavError, NavTransactionId, netto, brutto) VALUES (12, "
                       + std::to_string(number) + ", " + sqlDate(kelt) + ", 'Vevő', " + std::to_string(mustReport) + ", "
                       + std::to_string(uploaded) + ", " + orNull(status) + ", " + orNull(code) + ", "
                       + (code.empty() ? "0" : "1") + ", " + orNull(trId) + ", 1000.4, 1270.6)");
        ASSERT_FALSE(r.NETERR()) << r.errorText();
    }

    // Where the status query keeps an answer with validation results: the month
    // folder's "TransactionErrors", as "INVOICE_" + transaction id + ".xml".
    void storeAnswer(const QString &trId)
    {
        // arg pads with spaces to the given width: in March 2024 the folder is " 2024_
        // 3_NAV3-TESZT".
        const QString month = QStringLiteral("%1_%2_NAV3-TESZT").arg(today.year(), 5).arg(today.month(), 3);
        const QString folder = homePath("XML") + "/" + month + "/TransactionErrors";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/INVOICE_" + trId + ".xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The answer holds two validation messages, WARN then INFO; the window shows the first
        // one's code, message and pointer.
        file.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QueryTransactionStatusResponse "
            "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"
            "<common:result><common:funcCode>OK</common:funcCode></common:result><processingResults><processingResult>"
            "<index>1</index><invoiceStatus>DONE</invoiceStatus><businessValidationMessages>"
            "<validationResultCode>WARN</validationResultCode><validationErrorCode>INCORRECT_CITY_ZIP_CODE"
            "</validationErrorCode><message>Az irányítószám és a település nem egyezik.</message><pointer>"
            "<tag>customerAddress/postalCode</tag><value>7621</value><line>0</line></pointer>"
            "</businessValidationMessages><businessValidationMessages><validationResultCode>INFO</validationResultCode>"
            "<validationErrorCode>OTHER</validationErrorCode><message>második</message></businessValidationMessages>"
            "</processingResult></processingResults></QueryTransactionStatusResponse>");
    }

    // Column 4 of the grid holds the invoice number.
    static QStringList numbers(QDialog &w) { return column(grid(w, "Grid"), 4); }
    static QString label(QDialog &w, const char *name) { return control<QLabel>(w, name)->text(); }
    // Enter is what makes the window run its query again with the new value.
    static void typeAndEnter(QDialog &w, const char *box, const QString &text)
    {
        auto *edit = control<QLineEdit>(w, box);
        edit->setText(text);
        pressEnter(edit);
    }
};

}  // namespace

TEST_F(StatusBrowser, OpensOnTheFirstValidationCodeWithTheWarningPicture)
{
    scripted().modals.push_back([this](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), "Számlák státuszának lekérdezése a NAV szerveréről");
        // The period defaults to the current month, from its first to its last day.
        EXPECT_EQ(control<QDateEdit>(w, "DateFrom")->date(), QDate(today.year(), today.month(), 1));
        EXPECT_EQ(control<QDateEdit>(w, "DateTo")->date(), QDate(today.year(), today.month(), today.daysInMonth()));
        // The picture shows because the period holds an invoice with a validation code.
        EXPECT_FALSE(control<QLabel>(w, "image")->isHidden());
        auto *status = control<QComboBox>(w, "comboStatus");
        auto *validation = control<QComboBox>(w, "comboValidation");
        EXPECT_EQ(status->count(), 2);  // "Összes" and DONE
        EXPECT_EQ(status->currentText(), "Összes");
        EXPECT_EQ(validation->currentText(), "WARN");
        // 500001 is also DONE this month, but the WARN filter keeps only 500002.
        EXPECT_EQ(numbers(w), QStringList{"500002"});
        EXPECT_EQ(label(w, "labelGridItemCount"), "1 listázott tétel");
        QTableWidget *g = grid(w, "Grid");
        EXPECT_EQ(g->columnCount(), 28);
        EXPECT_EQ(g->item(0, 19)->text(), "1 000");  // net and gross in whole forints, thousands apart
        EXPECT_EQ(g->item(0, 20)->text(), "1 271");
        // The warned row's validation column is painted dark red.
        EXPECT_EQ(g->item(0, 2)->background().color(), QColor(160, 0, 0));

        // The validation details come from the stored answer of the row's transaction.
        EXPECT_EQ(label(w, "labelResultCode"), "WARN");
        EXPECT_EQ(label(w, "labelErrorCode"), "INCORRECT_CITY_ZIP_CODE");
        EXPECT_EQ(label(w, "labelMessage"), "Az irányítószám és a település nem egyezik.");
        EXPECT_EQ(label(w, "labelPointerTag"), "customerAddress/postalCode");
        EXPECT_EQ(label(w, "labelPointerValue"), "7621");
        // Double-clicking a row shows the stored answer in a message box, one XML element per
        // line.
        emit g->cellDoubleClicked(0, 0);
        EXPECT_TRUE(scripted().messages.value(0).contains("<validationResultCode>WARN</validationResultCode>\n<validationErrorCode>"));

        validation->setCurrentIndex(0);  // "Összes": every reported invoice of the month, newest first
        // The other headers stay out: not uploaded, last month, below the starting number, or
        // never required.
        EXPECT_EQ(numbers(w), QStringList({"500002", "500001"}));
        selectRow(g, 1);
        EXPECT_EQ(label(w, "labelResultCode"), "");  // no validation result, no details
        // A DONE row with no validation code gets the light green colour in its status column.
        EXPECT_EQ(g->item(1, 1)->background().color(), QColor(G.SZIN_HALVZOLD.r, G.SZIN_HALVZOLD.g, G.SZIN_HALVZOLD.b));

        control<QComboBox>(w, "cbUploadedToNAV")->setCurrentIndex(0);
        // Index 0 of the upload filter leaves only 500003, the one never uploaded.
        EXPECT_EQ(numbers(w), QStringList{"500003"});
        control<QComboBox>(w, "cbUploadedToNAV")->setCurrentIndex(2);
        // With the upload filter on index 2, an item count of 1 leaves one row, 500002, the first
        // in newest-first order.
        typeAndEnter(w, "inputItemCount", "1");
        EXPECT_EQ(numbers(w), QStringList{"500002"});
        return 0;
    });
    // The menu entry opens the same browser; the empty queue afterwards shows that the window was
    // executed.
    ASSERT_TRUE(MENUDISPATCH("CHECKINVOICESFROMNAV"));
    EXPECT_TRUE(scripted().modals.empty());
}

TEST_F(StatusBrowser, TypedNumberOverridesEveryOtherFilter)
{
    scripted().modals.push_back([](QDialog &w) {
        // The number passed to CHECKINVOICESFROMNAV arrives in the number box without its
        // surrounding spaces.
        EXPECT_EQ(control<QLineEdit>(w, "inputInvoiceNumber")->text(), "500004");
        // Last month's invoice shows though the dates, the validation code and the item count exclude it.
        EXPECT_EQ(numbers(w), QStringList{"500004"});
        // Set without Enter, so it only takes part in the queries that the number entries below
        // trigger.
        control<QLineEdit>(w, "inputItemCount")->setText("0");
        for (const char *number : {"400000", "500003"}) {  // below the starting number; not uploaded
            typeAndEnter(w, "inputInvoiceNumber", number);
            EXPECT_EQ(numbers(w), QStringList{number});
        }
        typeAndEnter(w, "inputInvoiceNumber", "500006");  // never had to be reported
        // Because HaveToUploadToNAV is 0, not even its typed number lists this invoice.
        EXPECT_TRUE(numbers(w).isEmpty());

        // Numbers are parsed as numbers: nothing typed becomes part of the statement.
        typeAndEnter(w, "inputInvoiceNumber", "1 OR 1=1");
        // Text that is not a whole number brings a message and an empty list instead of a query.
        EXPECT_EQ(scripted().messages.value(0), "A számlaszám és a tételek száma csak egész szám lehet!");
        EXPECT_TRUE(numbers(w).isEmpty());
        typeAndEnter(w, "inputInvoiceNumber", "");
        // A bad item count raises the same message a second time.
        typeAndEnter(w, "inputItemCount", "5; DROP TABLE subs");
        EXPECT_EQ(scripted().messages.size(), 2);
        return 0;
    });
    CHECKINVOICESFROMNAV(" 500004 ");
    EXPECT_TRUE(scripted().modals.empty());
}

TEST_F(StatusBrowser, AQuietPeriodHidesThePictureAndOffersEveryStatus)
{
    scripted().modals.push_back([this](QDialog &w) {
        control<QDateEdit>(w, "DateFrom")->setDate(QDate(lastMonth.year(), lastMonth.month(), 1));
        control<QDateEdit>(w, "DateTo")->setDate(QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()));
        // Last month holds only 500004, which has no validation code, so the picture hides and the
        // validation filter falls back to "Összes".
        click(w, "buttonDoQuery");
        EXPECT_TRUE(control<QLabel>(w, "image")->isHidden());
        EXPECT_EQ(control<QComboBox>(w, "comboStatus")->currentText(), "Összes");
        EXPECT_EQ(control<QComboBox>(w, "comboValidation")->currentText(), "Összes");
        EXPECT_EQ(numbers(w), QStringList{"500004"});
        return 0;
    });
    CHECKINVOICESFROMNAV();
}

TEST_F(StatusBrowser, MenuItemNeedsTheInvoicingRight)
{
    // The fourth character is 3 instead of 1: dispatch still succeeds, but only a message appears
    // and no window is executed.
    G.AUSER.rights = "00130011";
    ASSERT_TRUE(MENUDISPATCH("CHECKINVOICESFROMNAV"));
    EXPECT_FALSE(scripted().log.join('|').contains("exec:"));
    EXPECT_EQ(scripted().messages.size(), 1);
}

namespace {

struct StatusRecheck : ::testing::Test {
    FreshDatabase db;
    TaxpayerStandIn nav;
};

}  // namespace

TEST_F(StatusRecheck, SelectedInvoiceIsAskedAgainAndItsWarningShown)
{
    nav.start();
    G.AUSER.login = "szamlazo";
    insertInvoice("500100", mixedLines());
    nav.sim.nav().warnInvoice("500100");
    // After the CREATE upload the invoice counts as uploaded (2), while its status has not been
    // asked yet.
    NAVRESTAPIV3("ManageInvoiceRequest", "500100", "CREATE");
    ASSERT_EQ(number("SELECT UploadedToNAV FROM invoiceheaders WHERE bizszam=500100"), 2);

    scripted().modals.push_back([](QDialog &w) {
        QTableWidget *g = grid(w, "Grid");
        // Only the given number is listed, whatever the dates.
        EXPECT_EQ(column(g, 4), QStringList{"500100"});
        EXPECT_EQ(g->item(0, 1)->text(), "");  // not asked yet
        // Button_2 asks again about the selected invoice; exactly one transaction status request
        // goes out, as checked after the window closes.
        click(w, "Button_2");
        EXPECT_EQ(column(g, 4), QStringList{"500100"});
        EXPECT_EQ(g->item(0, 1)->text(), "DONE");
        EXPECT_EQ(g->item(0, 2)->text(), "WARN");
        // The details come from the answer the status query stored for the transaction.
        EXPECT_EQ(control<QLabel>(w, "labelResultCode")->text(), "WARN");
        EXPECT_FALSE(control<QLabel>(w, "labelErrorCode")->text().isEmpty());
        EXPECT_FALSE(control<QLabel>(w, "labelMessage")->text().isEmpty());
        return 0;
    });
    CHECKINVOICESFROMNAV("500100");
    EXPECT_EQ(nav.sim.nav().requestCount("queryTransactionStatus"), 1);
    EXPECT_TRUE(scripted().modals.empty());
}

TEST_F(StatusRecheck, AllPendingInvoicesAreAskedAndTheListRefilled)
{
    nav.start();
    G.AUSER.login = "szamlazo";
    nav.sim.nav().warnInvoice("500101");
    for (const char *number : {"500100", "500101", "500102"}) {
        insertInvoice(number, mixedLines());
        NAVRESTAPIV3("ManageInvoiceRequest", number, "CREATE");
    }
    // 500102 was asked already: it is no longer pending.
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500102", "NOW");
    // Asking right away stores DONE, so 500102 no longer waits for a status.
    ASSERT_EQ(text("SELECT NavInvoiceStatus FROM invoiceheaders WHERE bizszam=500102"), "DONE");
    // Only the requests sent after this point are counted, so that the window's requests can be
    // checked on their own.
    const int asked = nav.sim.nav().requestCount("queryTransactionStatus");
    // Setup messages and log entries are dropped, so the last log entry below comes from the
    // window.
    scripted().clear();

    scripted().modals.push_back([](QDialog &w) {
        // The fixture invoices were issued in March 2024.
        control<QDateEdit>(w, "DateFrom")->setDate(QDate(2024, 3, 1));
        control<QDateEdit>(w, "DateTo")->setDate(QDate(2024, 3, 31));
        QTableWidget *g = grid(w, "Grid");
        // The list is ordered from the newest number to the oldest.
        EXPECT_EQ(column(g, 4), QStringList({"500102", "500101", "500100"}));
        EXPECT_EQ(column(g, 1), QStringList({"DONE", "", ""}));
        // Button_3 asks only the invoices still without a status, so 500102 is skipped: two more
        // requests, and only 500101 gets WARN.
        click(w, "Button_3");
        EXPECT_EQ(column(g, 1), QStringList({"DONE", "DONE", "DONE"}));
        EXPECT_EQ(column(g, 2), QStringList({"", "WARN", ""}));
        return 0;
    });
    CHECKINVOICESFROMNAV();
    EXPECT_TRUE(scripted().modals.empty());
    EXPECT_EQ(nav.sim.nav().requestCount("queryTransactionStatus"), asked + 2);
    ASSERT_FALSE(scripted().log.isEmpty());
    // The completion message shown by Button_3 is the last entry logged.
    EXPECT_EQ(scripted().log.last(), "msg:Üzenet::Maradék számlák lekérdezése a NAV szerveréről kész!");
}
