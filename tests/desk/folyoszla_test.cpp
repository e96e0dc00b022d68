// The desk's running account: the invoice grid's colours for a table of
// report states, the payments with the archive and both orders, and the page
// on the desk with its balance frame, "PDF újraküld" and the recovery look;
// kelvos-admin desk-tree and account; the refresh after an annulment.
#include "tests/support/admin_process.h"
#include "desk/befiz_accountpage.h"
#include "desk/folyoszla.h"
#include "desk/tree.h"
#include "shell/rendszer.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navoperations.h"
#include "tests/desk/szolg_fixture.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tools/sim/sim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <set>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Fixture helpers that seed invoice and payment lines for the subscriber `kovacs` and read back
// the account built for that subscriber.
class Folyoszla : public SzolgTest {
protected:
    // One line of a document; `table` "invoices" or "invoices_archive".
    void line(const std::string &biz, const std::string &jel, const std::string &datum, double ft,
              const std::string &more = "", const std::string &table = "invoices")
    {
        // `more` is appended as it stands after the amount, so it must start with a comma, e.g. ",
        // nyomtatva=1". Every line goes to `kovacs` with db=1.
        insert("INSERT INTO " + table + " SET sub_id=" + std::to_string(kovacs) + ", biz=" + sqlQuote(biz) + ", jel="
               + sqlQuote(jel) + ", datum=" + sqlQuote(datum) + ", db=1, ft=" + NUMTEXT(ft) + more);
    }
    // Writes a printed invoice line dated 2026-01-10 worth 1000. A header row is written only for
    // a non-empty `header`, so an empty one leaves the invoice with no header at all (case 111).
    void invoice(const std::string &biz, const std::string &header)
    {
        // The number is written unquoted as bizszam, so `biz` must be numeric whenever a header is
        // written.
        line(biz, "S", "2026-01-10", 1000, ", nyomtatva=1");
        if (!header.empty())
            insert("INSERT INTO invoiceheaders SET bizszam=" + biz + ", " + header);
    }
    // Builds the account for `kovacs`. A non-empty error fails the test but does not stop it, and
    // the view is still returned.
    AccountView view(bool archive = false, PaymentOrder order = PaymentOrder::Created)
    {
        AccountView v = buildAccount(std::to_string(kovacs), archive, order);
        EXPECT_EQ(v.error, "");
        return v;
    }
    // `c` is a 0-based cell index. It collects that cell's text from every row, in row order.
    static QStringList column(const QList<AccountRow> &rows, int c)
    {
        QStringList out;
        for (const AccountRow &r : rows)
            out << r[c].text;
        return out;
    }
    // Looks the invoice up by the text of cell 1. The pointer points into `v.invoices`, so `v`
    // must outlive it. It returns null when no row matches.
    static const AccountRow *rowOf(const AccountView &v, const QString &biz)
    {
        for (const AccountRow &r : v.invoices)
            if (r[1].text == biz)
                return &r;
        return nullptr;
    }
};

// Compared for exact equality with cell backgrounds, so only pure red counts as red.
const QColor kRed(255, 0, 0);

}  // namespace

TEST_F(Folyoszla, InvoiceCellsAndColoursFollowTheReportState)
{
    // The baseline report state: to be reported, status DONE, transaction T1. Alone it leaves
    // every cell uncoloured (case 101).
    const std::string reported = "HaveToUploadToNAV=1, NavInvoiceStatus='DONE', NavTransactionId='T1'";
    const struct {
        const char *biz;
        std::string header;
        // Column numbers are 1-based, so the loop below stores col + 1.
        std::set<int> red;  // columns from 1
        const char *status, *slip;
    } cases[] = {
        {"101", reported, {}, "DONE", "Csekk"},
        {"102", "HaveToUploadToNAV=0", {}, "", "Csekk"},
        {"103", "HaveToUploadToNAV=1", {2, 8, 10}, "", "Csekk"},
        {"104", "HaveToUploadToNAV=1, NavInvoiceStatus='Null', NavTransactionId='Null'", {2, 8, 10}, "", "Csekk"},
        {"105", reported + ", NavValidationResultCode='WARN', NavError=2", {2, 9, 11}, "DONE", "Csekk"},
        // Flagged for annulment: its own pair is judged like the report's.
        {"106", reported + ", NavAnnul=1", {2, 13, 14, 15}, "DONE", "Csekk"},
        {"107", reported + ", NavAnnul=1, NavInvoiceStatusAnnul='DONE', NavTransactionIdAnnul='A1', "
                           "NavValidationResultCodeAnnul='X', NavErrorAnnul=1",
         {2, 13, 16, 17}, "DONE", "Csekk"},
        // Unflagged, the annulment cells stay white whatever they hold.
        {"108", reported + ", NavValidationResultCodeAnnul='X', NavErrorAnnul=1", {}, "DONE", "Csekk"},
        {"109", reported + ", szla_kezbesites='SargaCsekk'", {}, "DONE", "Sárga csekk"},
        {"110", reported + ", szla_kezbesites='SargaCsekk', PdfInvoiceId=55", {}, "DONE", "PDF"},
        {"111", "", {}, "", "Csekk"},
    };
    // All eleven invoices are written before the single account build, so every case is checked
    // against the same view.
    for (const auto &c : cases)
        invoice(c.biz, c.header);
    const AccountView v = view();
    // One row per case, including 111, which has no header row.
    ASSERT_EQ(v.invoices.size(), std::size(cases));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.biz);
        const AccountRow *row = rowOf(v, c.biz);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->size(), 18);
        std::set<int> red;
        // For case 103 (to be reported, with no status and no transaction), cells 1, 7 and 9 are
        // red, which are recorded as columns {2, 8, 10}.
        for (int col = 0; col < 18; ++col)
            if ((*row)[col].background == kRed)
                red.insert(col + 1);
        EXPECT_EQ(red, c.red);
        // Cell 7 holds the report status. Cell 4 holds the delivery slip: "Csekk" by default,
        // "Sárga csekk" for SargaCsekk, and "PDF" once a PdfInvoiceId is present (case 110
        // overrides case 109's slip).
        EXPECT_EQ((*row)[7].text, c.status);
        EXPECT_EQ((*row)[4].text, c.slip);
        // "Igen" exactly when the header sets HaveToUploadToNAV=1. Case 111 has no header, so it
        // shows "Nem".
        EXPECT_EQ((*row)[6].text, c.header.find("HaveToUploadToNAV=1") != std::string::npos ? "Igen" : "Nem");
    }
    // Case 104 stores the text 'Null' in its status and transaction fields, yet cell 9 shows
    // empty.
    EXPECT_EQ((*rowOf(v, "104"))[9].text, "") << "a stored Null shows empty";
    EXPECT_EQ((*rowOf(v, "101"))[6].background, QColor(128, 255, 128));
    // Amounts are shown with a space as thousands separator: 1000 becomes "1 000".
    EXPECT_EQ((*rowOf(v, "101"))[2].text, "1 000");
}

TEST_F(Folyoszla, ReferenceNumberPrintCountAndOrder)
{
    // No nyomtatva is given, so 201 counts as never printed.
    line("201", "S", "2026-02-01", 500);  // never printed
    // The original invoice number 150 marks 201 as a modifying invoice.
    insert("INSERT INTO invoiceheaders SET bizszam=201, NavOriginalInvoiceNumber=150");
    line("9", "S", "2026-02-01", 500, ", nyomtatva=2");
    line("30", "S", "2026-03-01", 500, ", nyomtatva=1");
    // Dated 2025 and only in the archive, so 40 appears only in the archive view, at the end.
    line("40", "S", "2025-03-01", 500, ", nyomtatva=1", "invoices_archive");

    AccountView v = view();
    // Date descending, then the number as a number: 201 before 9.
    EXPECT_EQ(column(v.invoices, 1), (QStringList{"30", "201", "9"}));
    // Row 1 is 201, per the order checked above.
    const AccountRow &modifying = v.invoices[1];
    EXPECT_EQ(modifying[5].text, "150");
    // The original number cell is pink, not red.
    EXPECT_EQ(modifying[5].background, QColor(255, 128, 128));
    // Cell 3 of 201 (never printed) is yellow. For 9 (printed twice) it has no colour, as checked
    // below.
    EXPECT_EQ(modifying[3].background, QColor(255, 255, 128));
    // An invalid colour means no background was set at all, which is not the same as white.
    EXPECT_FALSE(v.invoices[2][5].background.isValid());
    EXPECT_EQ(v.invoices[2][5].text, "");
    EXPECT_FALSE(v.invoices[2][3].background.isValid());
    EXPECT_EQ(column(view(true).invoices, 1), (QStringList{"30", "201", "9", "40"}));
}

TEST_F(Folyoszla, PaymentsWithTheArchiveAndBothOrders)
{
    // B10 has two lines dated the same day. The account shows one row whose amount is their sum,
    // 2500.
    line("B10", "B", "2026-03-01", 2000);
    line("B10", "B", "2026-03-01", 500);  // a second line of the same document
    // storno='F' marks the payment as spoilt.
    line("B9", "B", "2026-01-05", 1000, ", storno='F', megj='elrontva'");
    line("B8", "B", "2026-02-01", 700);
    line("A1", "B", "2024-05-01", 300, "", "invoices_archive");
    // A 'Z' line from the archive is listed with the payments; the live Z2 below is not.
    line("Z1", "Z", "2024-12-31", 50, "", "invoices_archive");
    line("Z2", "Z", "2024-12-31", 60);  // a closing line of the live ledger is not a payment

    AccountView byCreation = view();
    // In Created order the rows come out B8, B9, B10, even though B10's lines were inserted first.
    EXPECT_EQ(column(byCreation.payments, 1), (QStringList{"B8", "B9", "B10"}));
    EXPECT_EQ(column(byCreation.payments, 2), (QStringList{"700", "1 000", "2 500"}));
    // Date order is newest first: B10 (03-01), B8 (02-01), B9 (01-05).
    EXPECT_EQ(column(view(false, PaymentOrder::Date).payments, 1), (QStringList{"B10", "B8", "B9"}));

    // Row 1 in Created order is B9, the spoilt payment.
    const AccountRow &spoilt = byCreation.payments[1];
    EXPECT_EQ(spoilt[4].text, "X");
    // Every cell of a spoilt row is red, not just the "X" cell.
    for (const AccountCell &c : spoilt)
        EXPECT_EQ(c.background, kRed);
    EXPECT_FALSE(byCreation.payments[0][0].background.isValid());

    // With the archive, the archived rows follow by date (Z1 2024-12-31, then A1 2024-05-01), and
    // Z2 is still absent.
    EXPECT_EQ(column(view(true, PaymentOrder::Date).payments, 1), (QStringList{"B10", "B8", "B9", "Z1", "A1"}));
}

TEST_F(Folyoszla, DeskPageFillsGridsBalanceAndFollowsTheSelectedInvoice)
{
    line("B1", "B", "2026-03-01", 100);
    // Header flagged for upload with a PDF id but no transaction, so 301 gets red cells.
    invoice("301", "HaveToUploadToNAV=1, PdfInvoiceId=7");
    SQL("UPDATE invoices SET ft=100.35 WHERE biz='301'");
    invoice("302", "HaveToUploadToNAV=0");
    // Tab 3 of Tab_2 is the account page.
    page(3);
    QTableWidget *invoices = ctl<QTableWidget>("Grid_Szamla");
    QTableWidget *payments = ctl<QTableWidget>("Grid_Befiz");
    // The B payment line appears only in the payment grid.
    ASSERT_EQ(invoices->rowCount(), 2);
    ASSERT_EQ(payments->rowCount(), 1);
    EXPECT_EQ(invoices->columnCount(), 18);
    EXPECT_EQ(invoices->columnWidth(17), 60);
    // Both invoices share the date 2026-01-10, so the higher number, 302, comes first.
    EXPECT_EQ(invoices->item(0, 1)->text(), "302");
    EXPECT_EQ(invoices->item(0, 1)->background().style(), Qt::NoBrush);
    EXPECT_EQ(invoices->item(1, 1)->background().color(), kRed);  // 301 is to be reported and has no transaction

    // 100 paid against 100.35 + 1000 invoiced; then -0.35 only: rounded, that is nothing owed.
    EXPECT_EQ(ctl<QLabel>("L_Ir")->text(), "Hátralék:");
    // Owed 100.35 + 1000 − 100 = 1000.35, shown rounded as "1 000".
    EXPECT_EQ(ctl<QLabel>("L_Egyenleg")->text().trimmed(), "1 000");
    // Switching to another tab and back rebuilds the page from the changed table.
    SQL("DELETE FROM invoices WHERE biz='302'");
    page(1);
    page(3);
    EXPECT_EQ(ctl<QLabel>("L_Ir")->text(), "Túlfizetés:");
    EXPECT_EQ(ctl<QLabel>("L_Egyenleg")->text().trimmed(), "0");
    // An overpayment label is drawn in blue (0, 128, 255).
    EXPECT_TRUE(ctl<QLabel>("L_Ir")->styleSheet().contains("0, 128, 255"));

    // "PDF újraküld" only beside a PDF invoice.
    QPushButton *resend = ctl<QPushButton>("Bt_PdfUjrakuld");
    // A live invoice with no header and no PDF id, dated before the others.
    line("303", "S", "2025-01-01", 10);
    ctl<QCheckBox>("Archiv")->setChecked(true);  // refills the page
    // The two rows are 301 and 303; 302 was deleted above.
    ASSERT_EQ(invoices->rowCount(), 2);
    // Row 0 is 301, which has PdfInvoiceId=7. Row 1 is 303, which has none.
    invoices->setCurrentCell(0, 0);
    EXPECT_FALSE(resend->isHidden());
    invoices->setCurrentCell(1, 0);
    EXPECT_TRUE(resend->isHidden());

    // An active debt recovery: the balance frame gives way to the message and "Hátralékos".
    insert("INSERT INTO recuperations SET sub_id=" + std::to_string(kovacs) + ", status='atadva'");
    // The test expects the recovery look right after this call, with no tab switch.
    ctl<QComboBox>("Combo_BefizOrder")->setCurrentIndex(0);
    EXPECT_TRUE(ctl<QWidget>("Frame_Egyenleg")->isHidden());
    EXPECT_FALSE(ctl<QPushButton>("Bt_Hatralekos")->isHidden());
    EXPECT_FALSE(ctl<QLabel>("Label_Behajtas")->isHidden());
}

namespace {

using Outcome = test::AdminRun;

// Runs the admin tool against the given home folder and database name.
Outcome admin(const QStringList &args, const QString &home, const std::string &database)
{
    return test::runAdmin(args, {home, database});
}

}  // namespace

TEST_F(Folyoszla, AdminCommandsPrintTheTreeAndTheAccount)
{
    // A temporary home folder for the child process, removed when the test ends.
    QTemporaryDir home;
    auto run = [&](const QStringList &args) { return admin(args, home.path(), db.name()); };
    const QString id = QString::number(kovacs);
    // The rate runs from 2024 to 2050, so it is active on the test's dates. The phone number gets
    // no phone rate, which produces the warning line expected below.
    const long long product = SzolgTest::product("Alapcsomag", 1, "61.10");
    rate(hely, product, "2024-01-01", "2050-01-02");
    phone(hely, "72123456");
    line("B1", "B", "2026-03-01", 100, ", storno='F'");
    // Flagged for annulment but with no annulment transaction, so the annulment cells come out
    // red.
    invoice("401", "HaveToUploadToNAV=1, NavInvoiceStatus='DONE', NavTransactionId='T1', NavAnnul=1");

    const Outcome tree = run({"desk-tree", id});
    ASSERT_EQ(tree.exitCode, 0) << tree.err.toStdString();
    QStringList expected;
    // The expected tree is built in-process from the same data and indented two spaces per level,
    // matching the tool's output line for line.
    for (const TreeNode &node : buildDeskTree(id.toStdString(), false).nodes)
        expected << QString(node.level * 2, ' ') + node.text;
    // The expected warning ends with a trailing space.
    expected << "Aktív telefon számhoz nincs tel. díjtétel! ";
    EXPECT_EQ(tree.out, expected.join('\n') + '\n');
    EXPECT_EQ(run({"desk-tree", id, "--expired"}).exitCode, 0);

    const Outcome account = run({"account", id, "--archive", "--order", "date"});
    ASSERT_EQ(account.exitCode, 0) << account.err.toStdString();
    const QStringList out = account.out.split('\n', Qt::SkipEmptyParts);
    // Five non-empty lines: a header, the payment, one unchecked line, invoice 401, and the
    // totals.
    ASSERT_EQ(out.size(), 5) << account.out.toStdString();
    EXPECT_TRUE(out[0].startsWith("Dátum\tBiz\tÖsszeg"));
    // Cells are separated by tabs, and a coloured cell carries "{r,g,b}" after its text. Dates are
    // printed as 2026.03.01. The spoilt payment is red throughout.
    EXPECT_EQ(out[1].section('\t', 0, 4), "2026.03.01{255,0,0}\tB1{255,0,0}\t100{255,0,0}\t{255,0,0}\tX{255,0,0}");
    EXPECT_EQ(out[3].section('\t', 0, 6), "2026.01.10\t401{255,0,0}\t1 000\t1\tCsekk\t\tIgen{128,255,128}");
    // Cells 12–14 are the annulment flag and its status and transaction, all red as in case 106.
    EXPECT_EQ(out[3].section('\t', 12, 14), "1{255,0,0}\t{255,0,0}\t{255,0,0}");
    // The spoilt payment of 100 is left out of the payments total, so the whole 1 000 is owed.
    EXPECT_EQ(out[4], "Nyitó: 0  Számla: 1 000  Befizetés: 0  Hátralék: 1 000");

    // Exit code 2 for argument errors: a non-numeric id, an unknown id, an unknown order, and a
    // missing id. A missing database gives 2 as well.
    for (const QStringList &bad : {QStringList{"desk-tree", "x"}, QStringList{"desk-tree", "999999"},
                                   QStringList{"account", id, "--order", "size"}, QStringList{"account"}})
        EXPECT_EQ(run(bad).exitCode, 2) << bad.join(' ').toStdString();
    EXPECT_EQ(admin({"account", id}, home.path(), "nincs_ilyen_adatbazis").exitCode, 2);
    // Hiding the rates table makes the tree query fail, which gives exit code 1. It is renamed
    // back before any check, so later steps and the fixture find it again.
    SQL("RENAME TABLE rates TO rates_away");
    const Outcome failed = run({"desk-tree", id});
    SQL("RENAME TABLE rates_away TO rates");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith("TreeTolt Szolg hely SQL hiba: ")) << failed.err.toStdString();
}

// A technical annulment sent while the desk shows the account: the invoice
// grid shows the annulment's transaction at once.
TEST_F(Folyoszla, AnnulmentRefreshesTheOpenAccount)
{
    PrivateHome navHome;
    // A local simulated NAV endpoint. The endpoint URL below points the NAV calls at it.
    sim::Sim site;
    ASSERT_TRUE(site.start());
    SETSERVICESETTINGS();
    G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
    // The retry bounds are set for the two NAV calls and reset once they are done.
    navRetryBounds() = {3, 3};
    insertInvoice("500001", mixedLines());
    // The header and the lines are both moved to `kovacs`, so the invoice shows on that account.
    SQL("UPDATE invoiceheaders SET sub_id=" + std::to_string(kovacs) + " WHERE bizszam=500001");
    SQL("UPDATE invoices SET sub_id=" + std::to_string(kovacs) + " WHERE biz='500001'");
    NAVRESTAPIV3("ManageInvoiceRequest", QStringLiteral("500001"), QStringLiteral("CREATE"));
    page(3);
    QTableWidget *invoices = ctl<QTableWidget>("Grid_Szamla");
    ASSERT_EQ(invoices->rowCount(), 1);
    // Cell 14 holds the annulment transaction, which is empty before any annulment.
    EXPECT_EQ(invoices->item(0, 14)->text(), "");

    // Sent while page 3 stays open. Nothing switches tabs afterwards, so the refresh must come
    // from the annulment itself.
    NAVRESTAPIV3("ManageAnnulmentRequest", QStringList{"500001"});
    navRetryBounds() = {};
    // The shown value is compared with what the annulment stored.
    const std::string annulment = text("SELECT NavTransactionIdAnnul FROM invoiceheaders WHERE bizszam=500001");
    ASSERT_NE(annulment, "");
    EXPECT_EQ(invoices->item(0, 14)->text().toStdString(), annulment);
}

// The payment and printing functions read the page through its control names.
TEST_F(Folyoszla, ByNameReadersMeetTheRealGrids)
{
    line("B7", "B", "2026-03-01", 100, ", storno='F'");
    invoice("501", "HaveToUploadToNAV=0, PdfInvoiceId=3");
    page(3);
    // Selects the row of Grid_Befiz whose BefizBiz cell reads "B7".
    accountSelectRow(QStringLiteral("Grid_Befiz"), BefizBiz, QStringLiteral("B7"));
    EXPECT_EQ(accountSelectedCell(QStringLiteral("Grid_Befiz"), BefizBiz), "B7");
    // The spoilt payment's BefizRontott cell reads as ticked.
    EXPECT_TRUE(accountSelectedTicked(QStringLiteral("Grid_Befiz"), BefizRontott));
    // Cell 1 of the invoice grid holds the number, and cell 4 holds the delivery slip.
    accountSelectRow(QStringLiteral("Grid_Szamla"), 1, QStringLiteral("501"));
    EXPECT_EQ(accountSelectedCell(QStringLiteral("Grid_Szamla"), 4), "PDF");

    scripted().clear();
    // 501 is not flagged for upload (HaveToUploadToNAV=0), so the query is refused with a message.
    click(*PULTABLAK(), "Bt_NavLekerd");
    EXPECT_EQ(scripted().messages, QStringList{"Ezt a számlát nem kellett beküldeni a NAV-nak!"});

    // A double click on a payment opens it for correction, which a spoilt one refuses.
    scripted().clear();
    QTableWidget *payments = ctl<QTableWidget>("Grid_Befiz");
    // Row 0 is the only payment, B7, which is spoilt.
    emit payments->cellDoubleClicked(0, 0);
    EXPECT_EQ(scripted().messages, QStringList{"Rontott tételt nem módosíthat!"});
}
