// The single invoice: the opening checks, the save as one transaction with
// its report after COMMIT, the window through the scripted interface, and
// kelvos-admin invoice as separate processes.
#include "tests/support/admin_process.h"
#include "data/connection.h"
#include "invoicing/szlament.h"
#include "invoicing/ujszamla.h"
#include "tests/desk/register_helpers.h"
#include "tests/invoicing/commit_relay.h"
#include "tests/invoicing/ujszamla_fixture.h"
#include "tests/taxauthority/navoperations_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <functional>

using namespace kelvos;

namespace {

// Joins the authority fixture, which supplies nav(), with the seeded subscriber; seed() issues
// SQL, so it follows the base SetUp.
struct UjSzamla : test::NavOperations, test::InvoiceSubscriber {
    void SetUp() override
    {
        NavOperations::SetUp();
        seed();
    }
    // Opens the subscriber's invoice and ticks the outage check so a save does not stop on it; a
    // failed opening is reported with the shown messages and yields an empty invoice.
    UjSzamlaAdatok opened()
    {
        std::optional<UjSzamlaAdatok> invoice = ujSzamlaNyitas(sub);
        EXPECT_TRUE(invoice.has_value()) << test::scripted().messages.join("\n").toStdString();
        if (!invoice)
            return {};
        invoice->navChecked = true;
        return *invoice;
    }
    // The invoice number counter: a successful save is expected to take counter() + 1, a refused
    // or failed one to leave it unchanged.
    static long long counter()
    {
        return std::stoll(text("SELECT Ertek FROM rendszer WHERE Azonositonev='SzamlaSzam'"));
    }
    // The default condition "1" counts every row.
    static double rows(const std::string &table, const std::string &where = "1")
    {
        return number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    void subscriberIs(const std::string &type, const std::string &taxNumber)
    {
        exec("UPDATE subs SET tipus=" + sqlQuote(type) + ", adoszam=" + sqlQuote(taxNumber) + " WHERE id=" + sub);
    }
};

}  // namespace

TEST_F(UjSzamla, OpeningChecksStopWithTheirErrorPoint)
{
    // The error point number is right-aligned in a field of ten.
    EXPECT_EQ(errorPointTitle(0), "Hibaüzenet: [ErrorPoint: #         0]");
    struct Case {
        std::string type, taxNumber;
        QString title, event;  // event "": no event expected
        bool asksAuthority;
    };
    // A company with no tax number, a malformed one with seven digits in its first group, a
    // well-formed one that ends at point 4, and a private person given the company's own tax
    // number, refused with the plain title "Hiba" before any authority request.
    const Case cases[] = {
        {"CÉG", "", errorPointTitle(0), "Warning #0 - CÉG vagy INTÉZMÉNY részére csak meglévő adószám", true},
        {"CÉG", "1357924-2-13", errorPointTitle(2), "Warning #2 - elofizeto(-ben)::isValidTaxNumberFormat(", true},
        {"CÉG", "11111111-2-13", errorPointTitle(4), "Warning #4 - Számla készítésnél a(z) #200", true},
        {"MAGÁNSZEMÉLY", "12345676-2-02", "Hiba", "", false},  // our own tax number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type + " " + c.taxNumber);
        subscriberIs(c.type, c.taxNumber);
        test::scripted().clear();
        // Whether the opening contacted the authority is judged from the growth of its token
        // exchange count.
        const int tokens = nav().requestCount("tokenExchange");
        UjSzamlaElutasitas refusal;
        EXPECT_FALSE(ujSzamlaNyitas(sub, &refusal).has_value());
        EXPECT_EQ(refusal.title, c.title);
        EXPECT_EQ(nav().requestCount("tokenExchange") > tokens, c.asksAuthority);
        const std::string events = text("SELECT GROUP_CONCAT(msg) FROM system_events WHERE modul='UjSzamla()'");
        if (!c.event.isEmpty())
            EXPECT_NE(events.find(c.event.toStdString()), std::string::npos) << events;
        // Events are cleared so each case finds only its own.
        exec("DELETE FROM system_events");
    }
    // The company's own message is shown without its event prefix.
    subscriberIs("CÉG", "");
    test::scripted().clear();
    ujSzamlaNyitas(sub);
    EXPECT_TRUE(test::scripted().messages.first().startsWith("CÉG vagy INTÉZMÉNY részére"));

    UjSzamlaElutasitas missing;
    // An unknown subscriber ends at error point 7.
    EXPECT_FALSE(ujSzamlaNyitas("999", &missing).has_value());
    EXPECT_EQ(missing.title, errorPointTitle(7));

    // A company the authority knows, with its tax number stored, opens the invoice.
    subscriberIs("CÉG", "13579241-2-13");
    EXPECT_TRUE(ujSzamlaNyitas(sub).has_value());
}

TEST_F(UjSzamla, SaveWritesOneReportedInvoiceFromTheStoredBuyerAndTheCallsCollectedAtOpening)
{
    rate(loc1, product("Alap csomag", 3000));
    rate(loc2, product("Internet", 5000, 2, 5, "61.10.2"));
    const std::string collected = call(loc1, "69111111", "A27", 100);
    // The desk shows subscriber 999 during the save, so the stored buyer must come from the opened
    // invoice, not from G.AKTPARTID.
    G.AKTPARTID = "999";  // the desk may show someone else meanwhile
    UjSzamlaAdatok invoice = opened();
    // Two rate lines plus one line, with origin "T", for the call record collected at opening.
    ASSERT_EQ(invoice.lines.size(), 3u);
    // The clerk deletes the telephone line; a record imported meanwhile is not part of this invoice.
    std::erase_if(invoice.lines, [](const PreparedLine &l) { return l.origin == "T"; });
    // Inserted after opening, this record must stay unbilled.
    const std::string later = call(loc1, "69111111", "A27", 40);
    // Quotes and a backslash check that the remark is stored verbatim.
    invoice.remark = "Kiss 'Ödön' \\ megj";
    const long long before = counter();
    // One yes, for the save's confirmation question.
    test::scripted().answers = {true};

    const SzamlaMentesEredmeny saved = SZLAMENT(invoice, {}, false);
    ASSERT_EQ(saved.outcome, SzamlaMentesKimenet::Reported) << test::scripted().messages.join("\n").toStdString();
    const std::string n = saved.number.toStdString();
    EXPECT_EQ(n, std::to_string(before + 1));
    EXPECT_FALSE(G.LGLOBALNAVONLINELOCK);

    const Row h = SQL("SELECT * FROM invoiceheaders WHERE bizszam=" + n).GETROW(1);
    EXPECT_EQ(h.num("id"), double(saved.headerId));
    EXPECT_EQ(h.text("nev"), "Kiss Ödön");
    EXPECT_EQ(h.text("nev1"), "O'Brien");
    EXPECT_EQ(h.text("megjegyzes"), "Kiss 'Ödön' \\ megj");
    EXPECT_EQ(h.text("fizmod"), "Készpénz");
    EXPECT_EQ(h.text("keszites_mod"), "egyedi");
    EXPECT_EQ(h.text("ceg_bankszla"), "11111111-22222222-33333333");
    EXPECT_EQ(h.text("create_user"), "teszt");
    EXPECT_EQ(h.num("finished"), 1);
    // Two items: the deleted telephone line is not among them.
    EXPECT_EQ(h.num("itemCount"), 2);
    EXPECT_DOUBLE_EQ(h.num("brutto"), 8000);
    // Gross 8000 = 3000 + 5000; net takes out 27% and 5% VAT: 3000 / 1.27 + 5000 / 1.05 ≈ 2362.20
    // + 4761.90 = 7124.11.
    EXPECT_NEAR(h.num("netto"), 3000 / 1.27 + 5000 / 1.05, 0.001);
    EXPECT_EQ(h.num("HaveToUploadToNAV"), 1);
    // UploadedToNAV 2 marks a reported invoice, the state the other tests also check after a
    // report.
    EXPECT_EQ(h.num("UploadedToNAV"), 2);
    EXPECT_EQ(h.FIELDGET("kelt").date(), QDate::currentDate());

    Result lines = SQL("SELECT cikk, NavLineNumber, nev, utca, hsz, comment, PrintVersion, afa FROM invoices WHERE biz="
                       + sqlQuote(n) + " ORDER BY NavLineNumber");
    ASSERT_EQ(lines.LASTREC(), 2);
    EXPECT_EQ(lines.GETROW(1).text("cikk"), "Alap csomag");
    EXPECT_EQ(lines.GETROW(2).num("NavLineNumber"), 2);
    EXPECT_EQ(lines.GETROW(2).num("afa"), 5);
    EXPECT_EQ(lines.GETROW(1).text("utca"), "Kossuth utca");
    EXPECT_EQ(lines.GETROW(1).text("nev"), "Kiss Ödön");
    EXPECT_EQ(rows("invoices", "biz=" + sqlQuote(n) + " AND comment IS NULL"), 2);
    EXPECT_EQ(lines.GETROW(1).num("PrintVersion"), 3);

    // The record collected at opening is tied to this invoice even though its line was deleted;
    // the later one stays unbilled.
    EXPECT_EQ(text("SELECT invoice_biz FROM nf_invoices WHERE id=" + collected), n);
    EXPECT_EQ(rows("nf_invoices", "id=" + later + " AND szlazva IS NULL"), 1);
    EXPECT_TRUE(nav().invoice(n).has_value());
}

TEST_F(UjSzamla, RefusalsBeforeWritingLeaveNothingAndUseNoNumber)
{
    rate(loc1, product("Alap csomag", 3000));
    const QDate today = QDate::currentDate();
    struct Case {
        const char *name;
        std::function<void(UjSzamlaAdatok &)> change;
        std::deque<bool> answers;
        QString message;  // "" when the refusal is the clerk's "no"
        bool asksFulfilment;
    };
    // The 15-day question comes at 16 days back but not at 15, where the single no reaches the
    // final confirmation instead; a back-dated issue date is refused even after the fulfilment
    // date is confirmed; a zero quantity names its 1-based line; a failed token exchange refuses
    // after confirmation.
    const Case cases[] = {
        {"outage not checked", [](UjSzamlaAdatok &i) { i.navChecked = false; }, {}, "jelölje be a pipát", false},
        {"16 days back, no", [&](UjSzamlaAdatok &i) { i.fulfilment = today.addDays(-16); }, {false}, "", true},
        {"15 days back, last word no", [&](UjSzamlaAdatok &i) { i.fulfilment = today.addDays(-15); }, {false}, "",
         false},
        {"issued yesterday, confirmed",
         [&](UjSzamlaAdatok &i) {
             i.issue = today.addDays(-1);
             i.fulfilment = today.addDays(-17);
         },
         {true}, "Visszadátumozva nem készíthet számlát", true},
        {"quantity 0", [](UjSzamlaAdatok &i) { i.lines[0].quantity = 0; }, {},
         "A(z) 1. sor mennyisége 0! Nulla mennyiséggel nem menthető a számla.", false},
        {"no token", [&](UjSzamlaAdatok &) { nav().failTokenExchanges(1); }, {true},
         "Nem tudtam tokent kérni a NAV szerverétől!", false},
    };
    const long long before = counter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UjSzamlaAdatok invoice = opened();
        c.change(invoice);
        test::scripted().clear();
        test::scripted().answers = c.answers;
        EXPECT_EQ(SZLAMENT(invoice, {}, false).outcome, SzamlaMentesKimenet::Refused);
        // Counts the logged questions that mention "15 napot", the fulfilment-date question.
        EXPECT_EQ(test::scripted().log.filter("ask:").filter("15 napot").size(), c.asksFulfilment ? 1 : 0);
        if (!c.message.isEmpty())
            EXPECT_TRUE(test::scripted().messages.join("\n").contains(c.message))
                << test::scripted().messages.join("\n").toStdString();
        // A refusal must neither use a number nor write a header.
        EXPECT_EQ(counter(), before);
        EXPECT_EQ(rows("invoiceheaders"), 0);
    }
    // No case got as far as reporting.
    EXPECT_EQ(nav().requestCount("manageInvoice"), 0);
}

TEST_F(UjSzamla, ALineTheServerRefusesRollsTheWholeInvoiceBack)
{
    rate(loc1, product("Alap csomag", 3000));
    rate(loc1, product("Tiltott", 100));
    const std::string record = call(loc1, "69111111", "A27", 100);
    // The trigger's body has semicolons: sent as one statement on a side connection.
    auto admin = Connection::open(test::serverSocket(), "root", "", db.name());
    // The trigger fails any invoices row named 'Tiltott', so the save breaks after it has started
    // writing; the checks below prove nothing of it remains.
    admin->run("CREATE TRIGGER refuse_line BEFORE INSERT ON invoices FOR EACH ROW BEGIN IF NEW.cikk = 'Tiltott' THEN "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'tiltott sor'; END IF; END");
    ASSERT_FALSE(admin->errorFlag()) << admin->errorText();
    const long long before = counter();
    test::scripted().answers = {true};
    // Header, lines, counter and call-record updates are one transaction: the failed line undoes
    // them all, leaving szlazva and invoice_biz NULL.
    EXPECT_EQ(SZLAMENT(opened(), {}, false).outcome, SzamlaMentesKimenet::WriteFailed);
    EXPECT_TRUE(test::scripted().messages.join("\n").contains("tiltott sor"));
    EXPECT_EQ(rows("invoiceheaders"), 0);
    EXPECT_EQ(rows("invoices"), 0);
    EXPECT_EQ(rows("nf_invoices", "id=" + record + " AND szlazva IS NULL AND invoice_biz IS NULL"), 1);
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(nav().requestCount("manageInvoice"), 0);

    // The number that went back with the rollback is the next invoice's: no gap.
    exec("DROP TRIGGER refuse_line");
    test::scripted().answers = {true};
    // The number taken and rolled back is free again, so this save gets before + 1.
    const SzamlaMentesEredmeny saved = SZLAMENT(opened(), {}, false);
    EXPECT_EQ(saved.outcome, SzamlaMentesKimenet::Reported);
    EXPECT_EQ(saved.number.toStdString(), std::to_string(before + 1));
}

TEST_F(UjSzamla, ACommitWhoseAnswerIsLostIsSettledByTheHeadersIdAndNumber)
{
    rate(loc1, product("Alap csomag", 3000));
    const std::string socket = G.CSERVER;
    using Cut = test::CommitCuttingRelay::Cut;
    // The relay drops the connection either just before COMMIT is sent or after COMMIT but before
    // its answer comes back.
    for (Cut cut : {Cut::BeforeCommit, Cut::AfterCommit}) {
        SCOPED_TRACE(cut == Cut::BeforeCommit ? "cut before COMMIT" : "cut after COMMIT");
        test::CommitCuttingRelay relay(cut);
        // The session is reopened through the relay so the save's traffic passes it.
        SQL_LOGOUT();
        G.CSERVER = relay.address();
        ASSERT_TRUE(SQL_CONNECT());
        SQL_DATABASE_CONNECT();
        const long long before = counter();
        const UjSzamlaAdatok invoice = opened();
        test::scripted().answers = {true};
        // Armed only now, so opening the invoice goes through uncut.
        relay.arm();
        const SzamlaMentesEredmeny saved = SZLAMENT(invoice, {}, false);
        EXPECT_TRUE(relay.cutDone());
        // Cut before COMMIT, the server rolls back and nothing stays; cut after it, the server has
        // committed and the save settles the lost answer by the header's id and number, then
        // reports it.
        if (cut == Cut::BeforeCommit) {
            EXPECT_EQ(saved.outcome, SzamlaMentesKimenet::WriteFailed);
            EXPECT_EQ(rows("invoiceheaders"), 0);
            EXPECT_EQ(counter(), before);
        } else {
            EXPECT_EQ(saved.outcome, SzamlaMentesKimenet::Reported);
            EXPECT_EQ(saved.number.toStdString(), std::to_string(before + 1));
            EXPECT_EQ(rows("invoiceheaders", "finished=1 AND UploadedToNAV=2"), 1);
        }
        // Back to the direct server for the next cut and for later tests.
        SQL_LOGOUT();
        G.CSERVER = socket;
    }
}

TEST_F(UjSzamla, AnInvoiceWithoutLinesIsWrittenAndStaysUnreported)
{
    // No rates were added, so the invoice opens without lines.
    test::scripted().answers = {true};
    const SzamlaMentesEredmeny saved = SZLAMENT(opened(), {}, false);
    EXPECT_EQ(saved.outcome, SzamlaMentesKimenet::ReportFailed);
    // Written with zero totals but not reported; the online lock must still be released.
    EXPECT_EQ(rows("invoiceheaders", "finished=1 AND brutto=0 AND itemCount=0 AND UploadedToNAV<>2"), 1);
    EXPECT_FALSE(G.LGLOBALNAVONLINELOCK);
}

TEST_F(UjSzamla, WindowEditsItsLinesAndSavesWithTheOutageCheck)
{
    using test::click;
    using test::control;
    rate(loc1, product("Alap csomag", 3000));
    rate(loc1, product("Internet", 5000));
    const std::string extra = product("Szerelés", 2000, 5, 5);
    // The window opens for the subscriber shown on the desk.
    G.AKTPARTID = sub;
    bool reportSeen = false;
    // The first scripted modal is the invoice window; the dialogs pushed inside it are consumed in
    // turn by the clicks that open them.
    test::scripted().modals.push_back([&](QDialog &win) {
        EXPECT_EQ(win.objectName(), "UjSzla");
        EXPECT_EQ(win.windowTitle(), "Új számla készítése");
        QTableWidget *grid = test::grid(win, "Adatok");
        EXPECT_EQ(grid->rowCount(), 2);
        // 8 000 = 3000 + 5000, both at 27%, which contains 8000 × 27 / 127 ≈ 1700.8 Ft VAT, shown
        // as 1700.
        EXPECT_EQ(control<QLabel>(win, "VegFt")->text(), "8 000");
        EXPECT_EQ(control<QLabel>(win, "Label_Message")->text(), "ÁFA tartalom: 1700 Ft");
        EXPECT_EQ(control<QDateEdit>(win, "SzlazDatum")->date(), QDate::currentDate());
        EXPECT_EQ(control<QComboBox>(win, "Fizmod")->currentText(), "Készpénz");
        EXPECT_FALSE(control<QLabel>(win, "Logo")->pixmap().isNull());
        QPushButton *save = control<QPushButton>(win, "SzamlaMentGomb");
        // Save stays disabled until the outage check is ticked.
        EXPECT_FALSE(save->isEnabled());

        grid->item(0, 3)->setText("2");     // quantity of "Alap csomag"
        grid->item(1, 4)->setText("abc");   // no number: the price stays
        EXPECT_EQ(grid->item(1, 4)->text(), "5000");
        // 2 × 3000 + 5000 = 11 000; the rejected price left 5000 in place.
        EXPECT_EQ(control<QLabel>(win, "VegFt")->text(), "11 000");
        test::selectRow(grid, 1);
        // Deletes the selected second row.
        click(win, "Torolgomb");
        EXPECT_EQ(grid->rowCount(), 1);

        // "Új sor": the location, then the product from the register.
        test::scripted().modals.push_back([](QDialog &w) {
            EXPECT_EQ(w.objectName(), "SzlaUjSor");
            return int(QDialog::Accepted);
        });
        // The register dialog finds the new product by its id in column 0 and confirms with Bt_8.
        test::scripted().modals.push_back([&](QDialog &reg) {
            EXPECT_TRUE(test::selectRowWith(test::grid(reg), 0, QString::fromStdString(extra)));
            click(reg, "Bt_8");
            return 0;
        });
        click(win, "UjSorGomb");
        EXPECT_EQ(grid->rowCount(), 2);
        if (grid->rowCount() == 2)
            EXPECT_EQ(grid->item(1, 2)->text(), "Szerelés");
        // 2 × 3000 + 2000 = 8 000.
        EXPECT_EQ(control<QLabel>(win, "VegFt")->text(), "8 000");

        control<QLineEdit>(win, "SzlaDuma")->setText("egyedi megjegyzés");
        control<QCheckBox>(win, "Check_VaneNav")->setChecked(true);
        EXPECT_TRUE(save->isEnabled());
        test::scripted().answers = {true};
        // The status browser opens during the report: the window may not close meanwhile.
        test::scripted().modals.push_back([&](QDialog &status) {
            EXPECT_EQ(status.objectName(), "CheckInvoicesFromNav");
            EXPECT_TRUE(G.LGLOBALNAVONLINELOCK);
            EXPECT_EQ(save->text(), "Küldés NAV-nak!");
            EXPECT_FALSE(save->isEnabled());
            win.reject();
            EXPECT_TRUE(test::scripted().messages.contains(
                "Ameddig a NAV adatszolgáltatás be nem fejeződik, addig nem lehet kilépni!"));
            reportSeen = true;
            return 0;
        });
        click(win, "SzamlaMentGomb");
        // Once the report is done the window ends as accepted.
        EXPECT_EQ(win.result(), int(QDialog::Accepted));
        return win.result();
    });
    UJSZAMLA();
    EXPECT_TRUE(reportSeen);
    EXPECT_FALSE(G.LGLOBALNAVONLINELOCK);
    EXPECT_EQ(rows("invoiceheaders", "brutto=8000 AND megjegyzes='egyedi megjegyzés' AND UploadedToNAV=2"), 1);
    EXPECT_EQ(rows("invoices", "cikk='Alap csomag' AND db=2"), 1);
    EXPECT_EQ(rows("invoices", "cikk='Szerelés' AND afa=5 AND NavLineNumber=2"), 1);
}

namespace {

using test::AdminRun;

// kelvos-admin invoice as a process of its own, against the test's database and stand-in.
std::unique_ptr<QProcess> startInvoice(const std::string &database, const QString &home, const QStringList &args)
{
    // Runs the admin program's invoice subcommand with its own home folder against the test's
    // database.
    return test::startAdmin(QStringList{"invoice"} + args, {home, database});
}

struct InvoiceAdmin : UjSzamla {
    // Home folder of the first workstation process; the concurrent test gives the second its own.
    QTemporaryDir workstation;
    void SetUp() override
    {
        UjSzamla::SetUp();
        // Skipped where the admin program is not built.
        if (!QFile::exists(test::adminProgram()))
            GTEST_SKIP() << "kelvos-admin is not built";
        // Points the authority endpoint setting at the fixture's site, so the child process
        // reports there.
        exec("UPDATE rendszer SET Ertek=" + sqlQuote(site.baseUrl()) + " WHERE Azonositonev='NavTeszt_NavEndpointURL'");
    }
    AdminRun run(const QStringList &args) { return test::finishAdmin(*startInvoice(db.name(), workstation.path(), args)); }
};

}  // namespace

TEST_F(InvoiceAdmin, LinesAreEditedByWindowNumberAndPrintedWithoutWriting)
{
    rate(loc1, product("Alap csomag", 3000));
    rate(loc1, product("Internet", 5000, 2, 27, "61.10.2"));
    const std::string extra = product("Szerelés", 2000, 5, 5);
    const AdminRun r = run({sub.c_str(), "--lines", "--drop", "1", "--set", "2=3:4500,5", "--add",
                            QString::fromStdString(extra + "@" + loc2)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    const QStringList first = lines[0].split('\t');
    ASSERT_EQ(first.size(), 14);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[3], "Internet");
    EXPECT_EQ(first[4], "3");
    EXPECT_EQ(first[5], "4500.5");
    // The added line takes the product's price, 2000, and its VAT, 5.
    EXPECT_TRUE(lines[1].startsWith(QString::fromStdString("2\t" + loc2 + "\t" + extra + "\tSzerelés\t1\t2000\t5")))
        << lines[1].toStdString();
    EXPECT_EQ(rows("invoiceheaders"), 0);

    // A missing line number, a non-numeric drop, an unknown location, the given issue date and an
    // unknown payment method each exit with 2.
    for (const QStringList &bad : {QStringList{"--set", "9=1:1"}, QStringList{"--drop", "x"},
                                   QStringList{"--add", QString::fromStdString(extra + "@999")},
                                   QStringList{"--issue", "2026-12-01"}, QStringList{"--payment", "Bitcoin"}})
        EXPECT_EQ(run(QStringList{sub.c_str()} + bad).exitCode, 2) << bad.join(' ').toStdString();
    // A refused opening exits with 1 and prints the error point title.
    subscriberIs("CÉG", "");
    const AdminRun refused = run({sub.c_str(), "--lines"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.startsWith("Hibaüzenet: [ErrorPoint: #         0]")) << refused.out.toStdString();
}

// Two workstations save at once: consecutive numbers, no duplicate and no gap.
TEST_F(InvoiceAdmin, TwoSavesAtOnceGetConsecutiveNumbers)
{
    rate(loc1, product("Alap csomag", 3000));
    // A second subscriber, 201, with a location of its own.
    exec("INSERT INTO subs (id, name, city_id, street_id, tipus, aktiv) VALUES (201, 'Nagy Ilona', "
         + std::to_string(city) + ", " + std::to_string(street) + ", 'MAGÁNSZEMÉLY', 'A')");
    const std::string other = std::to_string(
        exec("INSERT INTO provlocations (sub_id, city_id, street_id) VALUES (201, " + std::to_string(city) + ", "
             + std::to_string(street) + ")"));
    // Copies every existing rate to the new location, so subscriber 201 gets the same product and
    // dates.
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) SELECT " + other
         + ", product_id, 201, 1, kezdete, lej FROM rates");
    const long long before = counter();
    QTemporaryDir second;
    // Both processes start before either is awaited, so their saves can overlap; --as sets
    // create_user, checked below.
    auto a = startInvoice(db.name(), workstation.path(), {sub.c_str(), "--nav-checked", "--remark", "első", "--as", "pult1"});
    auto b = startInvoice(db.name(), second.path(), {"201", "--nav-checked", "--payment", "ÁTUTALÁS"});
    const AdminRun ra = test::finishAdmin(*a), rb = test::finishAdmin(*b);
    EXPECT_EQ(ra.exitCode, 0) << ra.err.toStdString();
    EXPECT_EQ(rb.exitCode, 0) << rb.err.toStdString();
    EXPECT_TRUE(ra.out.contains("Számla ")) << ra.out.toStdString();
    EXPECT_TRUE(ra.out.contains("UploadedToNAV")) << ra.out.toStdString();
    // Two saves take exactly two numbers, before + 1 and before + 2, with no duplicate and no gap.
    EXPECT_EQ(counter(), before + 2);
    Result numbers = SQL("SELECT bizszam FROM invoiceheaders ORDER BY bizszam");
    ASSERT_EQ(numbers.LASTREC(), 2);
    EXPECT_EQ(numbers.GETROW(1).num("bizszam"), double(before + 1));
    EXPECT_EQ(numbers.GETROW(2).num("bizszam"), double(before + 2));
    EXPECT_EQ(rows("invoiceheaders", "create_user='pult1' AND megjegyzes='első'"), 1);
    EXPECT_EQ(rows("invoiceheaders", "sub_id=201 AND fizmod='ÁTUTALÁS' AND UploadedToNAV=2"), 1);
    EXPECT_TRUE(nav().invoice(std::to_string(before + 1)).has_value());
    EXPECT_TRUE(nav().invoice(std::to_string(before + 2)).has_value());
}
