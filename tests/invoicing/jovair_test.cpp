// Crediting ("Jóváírás") on the desk and with kelvos-admin credit: the
// crediting invoice's header and lines, its link, its report as STORNO to the
// tax authority stand-in (schema-checked), the refusals, a write the server
// refuses, and two clerks crediting one invoice at the same moment.
#include "invoicing/jovair.h"
#include "shell/rendszer.h"
#include "taxauthority/navoperations.h"
#include "tests/invoicing/jovair_fixture.h"
#include "tests/taxauthority/nav_fixture.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <QThread>

#include <set>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// This refusal is expected, on the desk and in the admin tool's error output, for a second
// crediting of either the credited or the crediting invoice.
const QString kSecondCredit = "Jóváírt vagy jóváíró számláról nem lehet további jóváírást készíteni!";

class Jovair : public CreditDesk {
protected:
    PrivateHome files;  // the tax authority client's XML archive
    // Today as an ISO date string, for comparing with date columns returned as text.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();

    void SetUp() override
    {
        CreditDesk::SetUp();
        SETSERVICESETTINGS();
        G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
        navRetryBounds() = {3, 3};
        setting("NavTeszt_NavEndpointURL", site.baseUrl());
        // With the counter at 500010, the first crediting invoice drawn is 500011, which every
        // test expects.
        setting("SzamlaSzam", "500010");
    }
    void TearDown() override
    {
        navRetryBounds() = {};
        CreditDesk::TearDown();
    }
    sim::NavService &nav() { return site.nav(); }

    // An invoice of Kovács Anna issued three days ago with three lines (27 %, 27 %, 5 %).
    void invoice(const std::string &number, int lines = 3, const std::string &kelt = "CURDATE() - INTERVAL 3 DAY")
    {
        // kelt is an SQL expression pasted in unquoted, so the server derives telj 5 days before
        // it and fizhat 8 days after it. A last-year date passed in works the same way.
        insert("INSERT INTO invoiceheaders SET sub_id=" + std::to_string(kovacs) + ", bizszam=" + number + ", kelt="
               + kelt + ", telj=" + kelt + " - INTERVAL 5 DAY, fizhat=" + kelt
               + " + INTERVAL 8 DAY, fizmod='CSEKK', nev='Kovács Anna', irsz='7700', varos='Mohács', "
                 "kozterulet_neve='Kossuth', kozterulet_tipusa='utca', hazszam='12', db=4, netto=3000, afa=690, "
                 "brutto=3690, itemCount=3, nyomtatva=2, finished=1, create_user='szamlazo', created='2026-01-05 "
                 "08:30:00', keszites_mod='egyedi', szla_kezbesites='Posta', HaveToUploadToNAV=1, PdfInvoiceId=17, "
                 "megjegyzes='Eredeti'");
        const struct {
            double db, ft;
            int afa;
            const char *cikk;
        } all[] = {{1, 1270, 27, "Alapcsomag"}, {2, 635, 27, "Internet"}, {1, 210, 5, "Műsorújság"}};
        // Only the first `lines` rows are written, so 0 leaves a header without lines. The lines
        // get NavLineNumber 1 to n and product_id 7, 8 and 9.
        for (int i = 0; i < lines; ++i)
            insert("INSERT INTO invoices SET sub_id=" + std::to_string(kovacs) + ", provlocation_id="
                   + std::to_string(hely) + ", product_id=" + std::to_string(7 + i) + ", jel='S', biz=" + number
                   + ", tipus='SZAMLA', datum=" + kelt + ", sztelj=" + kelt + " - INTERVAL 5 DAY, szhido=" + kelt
                   + " + INTERVAL 8 DAY, fizmod='CSEKK', db=" + NUMTEXT(all[i].db) + ", ft=" + NUMTEXT(all[i].ft)
                   + ", afa=" + std::to_string(all[i].afa) + ", cikk=" + sqlQuote(all[i].cikk)
                   + ", me='db', itj='61.10', NavLineNatureIndicator='SERVICE', nev='Kovács Anna', irsz='7700', "
                     "varos='Mohács', kozterulet_neve='Kossuth', kozterulet_tipusa='utca', hazszam='12', nyomtatva=2, "
                     "NavLineNumber=" + std::to_string(i + 1) + ", PrintVersion=3, db_time='2026-01-05 08:30:00'");
    }
    // ... and reported to the stand-in, which accepted it.
    void reportedInvoice(const std::string &number)
    {
        invoice(number);
        NAVRESTAPIV3("ManageInvoiceRequest", QString::fromStdString(number), "CREATE");
        ASSERT_EQ(nav().invoice(number)->outcome, "DONE");
    }
    static std::string header(const std::string &number, const std::string &columns)
    {
        // CONCAT_WS skips NULL values, which is why the checks wrap nullable columns in IFNULL.
        return text("SELECT CONCAT_WS('|', " + columns + ") FROM invoiceheaders WHERE bizszam=" + number);
    }
    static std::string lines(const std::string &number, const std::string &columns)
    {
        // Only the 'S' lines of the invoice, ordered by id and joined with ';'.
        return text("SELECT GROUP_CONCAT(CONCAT_WS('|', " + columns + ") ORDER BY id SEPARATOR ';') FROM invoices "
                    "WHERE jel='S' AND biz=" + sqlQuote(number));
    }
    static std::string counter() { return text("SELECT Ertek FROM rendszer WHERE Azonositonev='SzamlaSzam'"); }
    // JOVAIR with a number; a written crediting invoice ends in the status window.
    QString credit(const QString &number, bool written)
    {
        // The status window opens inside JOVAIR, so its handler must be queued first. The check
        // after the call shows the handler was used, and that a refused crediting opened no
        // window.
        if (written)
            closeStatusWindow();
        const QString result = JOVAIR(number);
        EXPECT_TRUE(scripted().modals.empty());
        return result;
    }
    static void closeStatusWindow()
    {
        scripted().modals.push_back([](QDialog &w) {
            EXPECT_EQ(w.objectName(), "CheckInvoicesFromNav");
            return 0;
        });
    }
    void creditFromDesk(const QString &number, std::deque<bool> answers, bool statusWindow)
    {
        FOLYOSZLA();
        // Selects the row whose column 1 holds the number, then queues the status handler if one
        // is expected before pressing.
        accountSelectRow(QStringLiteral("Grid_Szamla"), 1, number);
        if (statusWindow)
            closeStatusWindow();
        press("Bt_Jovairas", std::move(answers));
    }
};

}  // namespace

TEST_F(Jovair, DeskCreditsTheSelectedInvoiceAndReportsItsCancellation)
{
    reportedInvoice("500001");
    page(3);
    // Cleared so that only the crediting's own questions and messages are checked.
    scripted().clear();
    // One yes answers the crediting question.
    creditFromDesk("500001", {true}, true);
    EXPECT_TRUE(scripted().log.contains("ask:A jelenlegi alapján jóváíró számla készítése"));
    EXPECT_TRUE(scripted().modals.empty());

    // The header: a copy with the reversed totals, today's date and a fresh report state.
    EXPECT_EQ(header("500011", "tipus, sub_id, kelt, telj, fizhat, fizmod, nev, db+0e0, netto+0e0, afa+0e0, brutto+0e0, "
                               "megjegyzes, NavOriginalInvoiceNumber, NavModifyWithoutMaster, PdfInvoiceId, nyomtatva, "
                               "itemCount, created, create_user, keszites_mod, szla_kezbesites, finished, "
                               "HaveToUploadToNAV, IFNULL(NavTransactionIdAnnul, 'NULL'), "
                               "IFNULL(NavInvoiceStatusAnnul, 'NULL'), IFNULL(NavValidationResultCodeAnnul, 'NULL'), "
                               "NavErrorAnnul"),
              "JOVAIR|" + std::to_string(kovacs) + "|" + today + "|"
                  + text("SELECT CONCAT_WS('|', telj, fizhat) FROM invoiceheaders WHERE bizszam=500001")
                  + "|CSEKK|Kovács Anna|-4|-3000|-690|-3690|500001 sz. számla jóváírása|500001|0|0|0|3|"
                    "2026-01-05 08:30:00|szamlazo|egyedi|Posta|1|1|NULL|NULL|NULL|0");
    // Adding 0e0 above turns the amounts into doubles, so they compare as plain numbers such as
    // -4. The original is linked back to the crediting invoice.
    EXPECT_EQ(header("500001", "tipus, NavOriginalInvoiceNumber"), "SZAMLA|500011");
    EXPECT_EQ(counter(), "500011");
    // The lines: negated quantities dated today, numbered after the credited invoice's three.
    EXPECT_EQ(lines("500011", "biz, tipus, datum, db+0e0, ft+0e0, afa, cikk, megj, nyomtatva, NavLineNumber, "
                              "NavLineNumberReference, provlocation_id, product_id, sztelj = (SELECT telj FROM "
                              "invoiceheaders WHERE bizszam=500001), db_time"),
              "500011|JOVAIR|" + today + "|-1|1270|27|Alapcsomag|500001 sz. számla jóváírása|0|1|4|"
                  + std::to_string(hely) + "|7|1|2026-01-05 08:30:00;500011|JOVAIR|" + today
                  + "|-2|635|27|Internet|500001 sz. számla jóváírása|0|2|5|" + std::to_string(hely)
                  + "|8|1|2026-01-05 08:30:00;500011|JOVAIR|" + today
                  + "|-1|210|5|Műsorújság|500001 sz. számla jóváírása|0|3|6|" + std::to_string(hely)
                  + "|9|1|2026-01-05 08:30:00");

    // Reported as the cancellation of 500001, accepted, and its state read back.
    const auto stored = nav().invoice("500011");
    ASSERT_TRUE(stored);
    // The cancellation is reported as STORNO and accepted with no business entries.
    EXPECT_EQ(stored->operation, "STORNO");
    EXPECT_EQ(stored->outcome, "DONE");
    EXPECT_TRUE(stored->business.empty());
    const QString data = QString::fromStdString(stored->data);
    EXPECT_TRUE(data.contains("<invoiceIssueDate>" + QString::fromStdString(today) + "</invoiceIssueDate>"));
    // The XML carries today's issue date and refers to 500001 with modifyWithoutMaster false,
    // because the original had been reported.
    EXPECT_TRUE(data.contains("<invoiceReference><originalInvoiceNumber>500001</originalInvoiceNumber>"
                              "<modifyWithoutMaster>false</modifyWithoutMaster>"));
    // The schema check runs only where the schema files are present.
    if (navSchemasPresent()) {
        EXPECT_EQ(schemaErrors(data, "invoiceData.xsd"), "") << stored->data;
    }
    // The report state read back: UploadedToNAV 2, status DONE and no error.
    EXPECT_EQ(header("500011", "UploadedToNAV, NavInvoiceStatus, NavError"), "2|DONE|0");
    EXPECT_EQ(accountSelectedCell(QStringLiteral("Grid_Szamla"), 1), "500011");  // the newest row, selected

    // Neither the credited nor the crediting invoice can be credited again; no question is asked.
    for (const char *number : {"500001", "500011"}) {
        scripted().clear();
        // No answers are queued because the refusal comes before any question, and no status
        // window is expected.
        creditFromDesk(number, {}, false);
        EXPECT_EQ(scripted().messages, QStringList{kSecondCredit}) << number;
    }
    EXPECT_EQ(credit("500001", false), "");
    EXPECT_EQ(counter(), "500011");
    EXPECT_EQ(nav().invoices().size(), 2u);
}

TEST_F(Jovair, UnreportedInvoiceIsCreditedWithoutMaster)
{
    invoice("500002");
    // An unreported original is credited with NavModifyWithoutMaster 1, yet the crediting invoice
    // is still reported and accepted.
    EXPECT_EQ(credit("500002", true), "500011");
    EXPECT_EQ(header("500011", "NavModifyWithoutMaster, UploadedToNAV, NavInvoiceStatus"), "1|2|DONE");
    EXPECT_TRUE(nav().invoice("500011")->business.empty());
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('\n').toStdString();
}

TEST_F(Jovair, RefusalsWriteNothing)
{
    invoice("500003", 0);                                                 // a header without lines
    // MAKEDATE(year − 1, 100) is the 100th day of last year, so this invoice falls in the previous
    // year.
    invoice("400001", 3, "MAKEDATE(YEAR(CURDATE()) - 1, 100)");            // last year's
    page(3);
    const struct {
        QString number;  // "" through the desk
        const char *select;
        std::deque<bool> answers;
        QString message;
        QString result;
    } cases[] = {
        {"", nullptr, {}, "Válassz számlát!", ""},
        {"", "400001", {}, "Az ARCHIVBAN nem javíthat!", ""},
        {"599999", nullptr, {}, "Nem találom a számlafej rekordot a számlaszám alapján! Számlaszám: 599999", ""},
        {"500003", nullptr, {}, "Nem találom a számla sorait! Számlaszám: 500003", "0"},
    };
    // Each case runs either through the desk or through JOVAIR with the number. On the desk, it
    // selects a row, or clears the selection when select is null. Exactly one message is expected,
    // and a header without lines returns "0" instead of "".
    for (const auto &c : cases) {
        scripted().clear();
        if (c.number.isEmpty()) {
            FOLYOSZLA();
            if (c.select)
                accountSelectRow(QStringLiteral("Grid_Szamla"), 1, c.select);
            else
                accountControl<QTableWidget>(QStringLiteral("Grid_Szamla"))->setCurrentCell(-1, -1);
            press("Bt_Jovairas", c.answers);
        } else {
            EXPECT_EQ(credit(c.number, false), c.result) << c.number.toStdString();
        }
        EXPECT_EQ(scripted().messages, QStringList{c.message});
    }
    // "no" to the question
    invoice("500004");
    scripted().clear();
    FOLYOSZLA();
    accountSelectRow(QStringLiteral("Grid_Szamla"), 1, "500004");
    // A no to the question ends the crediting without any message.
    press("Bt_Jovairas", {false});
    EXPECT_TRUE(scripted().messages.isEmpty());

    // Across all the refusals, nothing was drawn, written, linked or reported.
    EXPECT_EQ(counter(), "500010");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders WHERE tipus='JOVAIR' OR NavOriginalInvoiceNumber > 0"), 0);
    EXPECT_EQ(nav().requestCount("manageInvoice"), 0);
}

// A line the server refuses takes back the number, the header copy and the link:
// the next crediting gets the same number.
TEST_F(Jovair, RefusedLineLeavesNothingAndTheNumberIsNotLost)
{
    invoice("500001");
    // The trigger refuses every line of type JOVAIR, so the header copy, the drawn number and the
    // link must all be taken back with it.
    trigger("CREATE TRIGGER no_credit_line BEFORE INSERT ON invoices FOR EACH ROW IF NEW.tipus='JOVAIR' THEN SIGNAL "
            "SQLSTATE '45000' SET MESSAGE_TEXT='nem'; END IF");
    EXPECT_EQ(credit("500001", false), "");
    EXPECT_EQ(scripted().messages,
              QStringList{"A jóváíró számla mentése nem sikerült, semmi sem íródott ki. Számlaszám: 500001"});
    // The counter, the link and the headers are as they were before the attempt, and nothing was
    // reported.
    EXPECT_EQ(counter(), "500010");
    EXPECT_EQ(header("500001", "NavOriginalInvoiceNumber"), "0");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders WHERE tipus='JOVAIR'"), 0);
    EXPECT_EQ(nav().requestCount("manageInvoice"), 0);

    trigger("DROP TRIGGER no_credit_line");
    // Once the trigger is dropped, the same number 500011 is drawn.
    EXPECT_EQ(credit("500001", true), "500011");
}

TEST_F(Jovair, AdminCreditWithItsExitCodes)
{
    reportedInvoice("500001");
    invoice("500002");
    // Success exits with 0, printing the crediting number on the first line of standard output and
    // the report status on a later line.
    const AdminOutcome credited = admin({"credit", "500001", "--as", "ügyintéző"});
    ASSERT_EQ(credited.exitCode, 0) << credited.err.toStdString();
    EXPECT_TRUE(credited.out.startsWith("Jóváíró számla 500011\n")) << credited.out.toStdString();
    EXPECT_TRUE(credited.out.contains(QRegularExpression("\n  NavInvoiceStatus +DONE\n"))) << credited.out.toStdString();
    EXPECT_EQ(nav().invoice("500011")->operation, "STORNO");

    const AdminOutcome again = admin({"credit", "500001"});
    // A second crediting of the same invoice exits with 1 and prints the refusal on standard
    // error; an unknown number or a missing argument exits with 2.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(kSecondCredit)) << again.err.toStdString();
    EXPECT_EQ(admin({"credit", "599999"}).exitCode, 2);
    EXPECT_EQ(admin({"credit"}).exitCode, 2);

    // Written, but the authority never took it: 3.
    nav().refuseUploads(100);
    EXPECT_EQ(admin({"credit", "500002"}).exitCode, 3);
    EXPECT_EQ(header("500012", "tipus, UploadedToNAV"), "JOVAIR|3");
}

// Two clerks credit one invoice at the same moment: both pass the checks made before
// writing and wait at the number draw (another workstation holds the counter); once it
// is free exactly one crediting invoice is written, and the number of the other goes back.
TEST_F(Jovair, TwoCreditsOfOneInvoiceAtOnceGiveExactlyOne)
{
    reportedInvoice("500001");
    // A separate connection locks the SzamlaSzam row with SELECT … FOR UPDATE inside an open
    // transaction, so both admin processes block at their counter update.
    auto holder = Connection::open(serverSocket(), "root", "", db.name());
    ASSERT_FALSE(holder->run("START TRANSACTION").NETERR());
    ASSERT_FALSE(holder->run("SELECT Ertek FROM rendszer WHERE Azonositonev='SzamlaSzam' FOR UPDATE").NETERR());

    auto start = [&](const QString &home) { return startAdmin({"credit", "500001"}, {home, db.name()}); };
    QTemporaryDir otherHome;
    // Each process gets its own home directory.
    auto first = start(home.path());
    auto second = start(otherHome.path());
    // Both wait for the counter's lock.
    const std::string waiting = "SELECT COUNT(*) FROM information_schema.processlist WHERE db=" + sqlQuote(db.name())
                                + " AND info LIKE 'UPDATE rendszer SET Ertek%'";
    // Polls up to 200 × 50 ms (10 s) until two connections are running the counter update, meaning
    // both passed the checks and are waiting on the lock.
    for (int i = 0; i < 200 && number(waiting) < 2; ++i)
        QThread::msleep(50);
    EXPECT_EQ(number(waiting), 2);
    // The commit releases the lock, and both processes continue.
    ASSERT_FALSE(holder->run("COMMIT").NETERR());

    first->waitForFinished(120000);
    second->waitForFinished(120000);
    // One process exits with 0 after writing and the other with 1 and the second-credit refusal,
    // in either order.
    const std::set<int> codes = {first->exitCode(), second->exitCode()};
    EXPECT_EQ(codes, (std::set<int>{0, 1})) << first->readAllStandardError().toStdString()
                                             << second->readAllStandardError().toStdString();
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders WHERE tipus='JOVAIR'"), 1);
    EXPECT_EQ(header("500001", "NavOriginalInvoiceNumber"), "500011");
    // The counter ended at 500011, so the number the refused process drew was given back.
    EXPECT_EQ(counter(), "500011");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices WHERE jel='S' AND tipus='JOVAIR'"), 3);
    EXPECT_EQ(nav().requestCount("manageInvoice"), 2);  // the original's and one cancellation
}
