// The payment window "Befiz" on the desk: a new payment with its change and
// type lists, corrections of the payment selected in the payment grid and
// their refusals, and the balance labels refreshed after saving.
#include "desk/befiz.h"
#include "desk/befiz_accountpage.h"
#include "platform/print_printers.h"
#include "tests/desk/pult_fixture.h"
#include "tests/support/print_readback.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QPushButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// The fixed desk clock is 15 June of the current year. Dates earlier in this year count as
// current, and last year's dates fall in the archive case.
const int kYear = QDate::currentDate().year();
const QDateTime kNow(QDate(kYear, 6, 15), QTime(10, 0));

// Answers the next modal window, which must be `name`.
void onWindow(const char *name, std::function<void(QDialog &)> work)
{
    // The handler checks that the window has the expected name and runs the work only on a match.
    // It returns the dialog's own result, so accept() or reject() inside the work becomes the exec
    // result.
    scripted().modals.push_back([name = QString(name), work](QDialog &w) {
        EXPECT_EQ(w.objectName(), name);
        if (w.objectName() == name)
            work(w);
        return w.result();
    });
}

// Combo texts in display order, for comparing with the global type lists.
QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Fixture with one subscriber already selected on a desk whose clock is fixed. Tests build the
// account page's payment grid and balance labels themselves, because the desk tree is not built
// here.
class Befiz : public PultTest {
protected:
    long long me = 0;

    // The clock is set before openDesk, so the desk starts on kNow. The log is cleared last, which
    // drops anything written while the desk was opening.
    void SetUp() override
    {
        PultTest::SetUp();
        me = sub("Fizető Feri", city("Mohács"), street("Kossuth utca"), "12");
        setPultClock([] { return kNow; });
        openDesk();
        PULTGOTOSUB(QString::number(me));
        // The balance labels of the account page, as the desk tree builds them.
        for (const char *name : {"L_Nyito", "L_Szamla", "L_Befiz", "L_Egyenleg", "L_Ir"})
            (new QLabel(PULTABLAK()))->setObjectName(name);
        scripted().clear();
    }

    // The payment grid of the account page with rows of (date, number, voided mark).
    QTableWidget *paymentGrid(const QList<QStringList> &rows)
    {
        auto *grid = new QTableWidget(int(rows.size()), 7, PULTABLAK());
        grid->setObjectName("Grid_Befiz");
        for (int r = 0; r < rows.size(); ++r) {
            grid->setItem(r, BefizDatum, new QTableWidgetItem(rows[r][0]));
            grid->setItem(r, BefizBiz, new QTableWidgetItem(rows[r][1]));
            grid->setItem(r, BefizRontott, new QTableWidgetItem(rows[r][2]));
        }
        return grid;
    }
    // A 'B' payment row with rounding 4 and the note 'régi megjegyzés', so the tests can tell
    // which values a correction keeps.
    void payment(const std::string &biz, const std::string &datum, double ft, const std::string &tipus)
    {
        insert("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft, megj, tipus, kerekites) VALUES ("
               + std::to_string(me) + ", 'B', " + sqlQuote(biz) + ", " + sqlQuote(datum) + ", 1, " + NUMTEXT(ft)
               + ", 'régi megjegyzés', " + sqlQuote(tipus) + ", 4)");
    }
    // Trimmed, because the balance labels may pad their text.
    QString label(const char *name) { return ctl<QLabel>(name)->text().trimmed(); }
};

}  // namespace

// Worked change amounts: given 5000 for 4580 shows 420 on green, and 4000 shows -580 on red. The
// saved 1002 gets number 800001 and rounding -2.
TEST_F(Befiz, NewPaymentShowsTheChangeAndSavesWithTheDeskRefreshed)
{
    insert("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft) VALUES (" + std::to_string(me)
           + ", 'S', '500001', '" + std::to_string(kYear) + "-02-01', 1, 6000)");
    onWindow("Befiz", [&](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), "Befizetés");
        EXPECT_EQ(control<QLabel>(w, "sub_id")->text(), QString::number(me));
        EXPECT_EQ(control<QDateEdit>(w, "BDatum")->date(), kNow.date());
        EXPECT_EQ(control<QLineEdit>(w, "VMegj")->text(), "PÉNZTÁRI BEFIZETÉS");
        auto *type = control<QComboBox>(w, "CTipus");
        EXPECT_EQ(items(type), G.BEFIZTIPUSOK);
        EXPECT_EQ(type->currentText(), "PTAR");
        EXPECT_FALSE(control<QCheckBox>(w, "Check_Bank")->isHidden());

        auto *amount = control<QDoubleSpinBox>(w, "BefizFt");
        auto *given = control<QDoubleSpinBox>(w, "inputAdottKp");
        auto *change = control<QLabel>(w, "labelVisszaJaroOsszeg");
        amount->setValue(4580);
        given->setValue(5000);
        EXPECT_EQ(change->text(), "420");
        EXPECT_TRUE(change->styleSheet().contains("background-color: rgb(0, 128, 0)"));
        given->setValue(4000);
        EXPECT_EQ(change->text(), "-580");
        EXPECT_TRUE(change->styleSheet().contains("background-color: rgb(255, 0, 0)"));

        amount->setValue(1002);
        click(w, "GOk");
    });
    click(*PULTABLAK(), "Bt_UjBefizetes");
    EXPECT_TRUE(scripted().modals.empty());
    // 'ft + 0e0' turns the amount into a floating value so it prints as '1002'. A cash payment of
    // 1002 is stored with rounding -2, which is consistent with rounding to 1000, the nearest
    // multiple of 5.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', sub_id, biz, ft + 0e0, tipus, kerekites) FROM invoices WHERE jel='B'"),
              std::to_string(me) + "|800001|1002|PTAR|-2");
    // The account page's balance after the save: 1002 - 6000.
    EXPECT_EQ(label("L_Befiz"), "1 002");
    EXPECT_EQ(label("L_Szamla"), "6 000");
    // The label shows the amount without a sign; L_Ir's text and colour give the direction.
    EXPECT_EQ(label("L_Egyenleg"), "4 998");
    EXPECT_EQ(label("L_Ir"), "Hátralék:");
    EXPECT_TRUE(ctl<QLabel>("L_Ir")->styleSheet().contains("255, 0, 0"));
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('\n').toStdString();
}

// With Check_Bank ticked the type list becomes G.CSOPFIZ. A bank payment of 1002 is stored with
// rounding 0.
TEST_F(Befiz, BankListOnlyWithTheInvoicingRight)
{
    ASSERT_FALSE(G.CSOPFIZ.isEmpty());
    onWindow("Befiz", [&](QDialog &w) {
        auto *bank = control<QCheckBox>(w, "Check_Bank");
        auto *type = control<QComboBox>(w, "CTipus");
        bank->setChecked(true);
        EXPECT_EQ(items(type), G.CSOPFIZ);
        type->setCurrentText("OTP");
        control<QDoubleSpinBox>(w, "BefizFt")->setValue(1002);
        click(w, "GOk");
    });
    BEFIZET("UJ", "Pult");
    EXPECT_EQ(text("SELECT CONCAT_WS('|', ft + 0e0, tipus, kerekites) FROM invoices WHERE jel='B'"), "1002|OTP|0");

    onWindow("Befiz", [&](QDialog &w) {
        auto *bank = control<QCheckBox>(w, "Check_Bank");
        bank->setChecked(true);
        // Unticking the box brings back the desk types with PTAR selected.
        bank->setChecked(false);
        EXPECT_EQ(items(control<QComboBox>(w, "CTipus")), G.BEFIZTIPUSOK);
        EXPECT_EQ(control<QComboBox>(w, "CTipus")->currentText(), "PTAR");
        w.reject();
    });
    BEFIZET("UJ", "Pult");

    G.AUSER.rights = "00120011";  // invoicing: may look only
    onWindow("Befiz", [&](QDialog &w) {
        EXPECT_TRUE(control<QCheckBox>(w, "Check_Bank")->isHidden());
        EXPECT_TRUE(control<QLabel>(w, "Label_6")->isHidden());
        click(w, "GNem");
    });
    BEFIZET("UJ", "Pult");
    // Only the first window saved; the rejected one and the GNem one added nothing.
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(Befiz, CorrectionsOfTheSelectedPaymentAreRefusedWhereTheyMayNotBeMade)
{
    const QString thisYear = QString::number(kYear) + ".03.01", lastYear = QString::number(kYear - 1) + ".12.30";
    payment("800001", thisYear.toStdString(), 100, "UGROTP");
    // Four refusal cases: no grid at all, a voided row, a row dated last year, and the stored
    // UGROTP payment, which may not be corrected.
    const struct {
        QList<QStringList> rows;  // none: the page has no payment grid
        const char *message;
    } cases[] = {
        {{}, "Válassz befizetést!"},
        {{{thisYear, "800002", "✓"}}, "Rontott tételt nem módosíthat!"},
        {{{lastYear, "700001", ""}}, "Az ARCHIVBAN nem javíthat!"},
        {{{thisYear, "800001", ""}}, "Nem javítható tétel!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        scripted().clear();
        // Removes the previous round's grid so the lookup finds only this round's; on the first
        // round there is none.
        delete accountWidget("Grid_Befiz");
        if (!c.rows.isEmpty())
            selectRow(paymentGrid(c.rows), 0);
        BEFIZET();
        EXPECT_EQ(scripted().messages, QStringList{c.message});
    }
}

TEST_F(Befiz, CorrectionKeepsItsListAndRewritesThePayment)
{
    const std::string date = std::to_string(kYear) + "-03-01";
    // Stored types are short: 'BÓLYI ' is matched to the list item 'BÓLYI TKSZ', and 'DÍJBES' to
    // 'DÍJBESZEDO'.
    payment("800001", date, 2000, "BÓLYI ");
    payment("800002", date, 3000, "DÍJBES");
    QTableWidget *grid = paymentGrid({{QString::fromStdString(date).replace('-', '.'), "800002", ""},
                                      {QString::fromStdString(date).replace('-', '.'), "800001", ""}});
    selectRow(grid, 1);
    // Opened without an origin (a double click): a bank payment keeps the bank list, without the switch.
    onWindow("Befiz", [&](QDialog &w) {
        EXPECT_EQ(control<QDoubleSpinBox>(w, "BefizFt")->value(), 2000);
        EXPECT_EQ(control<QLineEdit>(w, "VMegj")->text(), "régi megjegyzés");
        EXPECT_EQ(control<QDateEdit>(w, "BDatum")->date(), QDate(kYear, 3, 1));
        EXPECT_EQ(control<QComboBox>(w, "CTipus")->currentText(), "BÓLYI TKSZ");
        EXPECT_TRUE(control<QCheckBox>(w, "Check_Bank")->isChecked());
        EXPECT_TRUE(control<QCheckBox>(w, "Check_Bank")->isHidden());
        control<QDoubleSpinBox>(w, "BefizFt")->setValue(2002);
        click(w, "GOk");
    });
    BEFIZET();
    EXPECT_EQ(text("SELECT CONCAT_WS('|', sub_id, ft + 0e0, tipus, kerekites, megj) FROM invoices WHERE biz='800001'"),
              std::to_string(me) + "|2002|BÓLYI |0|régi megjegyzés");
    EXPECT_EQ(grid->currentRow(), 1) << "the corrected row stays selected";

    // A desk type is found among the desk types; turned into cash, the rounding is written.
    selectRow(grid, 0);
    onWindow("Befiz", [&](QDialog &w) {
        auto *type = control<QComboBox>(w, "CTipus");
        EXPECT_EQ(type->currentText(), "DÍJBESZEDO");
        EXPECT_FALSE(control<QCheckBox>(w, "Check_Bank")->isChecked());
        type->setCurrentText("PTAR");
        control<QDoubleSpinBox>(w, "BefizFt")->setValue(3003);
        click(w, "GOk");
    });
    BEFIZET();
    // Switched to cash, 3003 is stored with rounding 2, which is consistent with 3005, the nearest
    // multiple of 5. The count stays 2 because corrections rewrite rows instead of adding them.
    EXPECT_EQ(text("SELECT CONCAT_WS('|', ft + 0e0, tipus, kerekites) FROM invoices WHERE biz='800002'"), "3003|PTAR|2");
    EXPECT_EQ(number("SELECT COUNT(*) FROM invoices"), 2);
}

TEST_F(Befiz, BalanceLabelsRoundWhatTheyCompareAndShow)
{
    // The invoice of 1000.35 against the payment of 1000 leaves a balance of -0.35. It shows as 0
    // and counts as overpayment, so the comparison is made on the rounded value.
    insert("INSERT INTO invoices (sub_id, jel, biz, datum, db, ft) VALUES (" + std::to_string(me) + ", 'S', '500001', '"
           + std::to_string(kYear) + "-02-01', 1, 1000.35), (" + std::to_string(me) + ", 'B', '800001', '"
           + std::to_string(kYear) + "-02-10', 1, 1000)");
    FOLYOSZLA();
    EXPECT_EQ(label("L_Ir"), "Túlfizetés:");
    EXPECT_TRUE(ctl<QLabel>("L_Ir")->styleSheet().contains("0, 128, 255"));
    EXPECT_EQ(label("L_Egyenleg"), "0");
    EXPECT_EQ(label("L_Szamla"), "1 000");

    // In the debt-recovery look the labels are left alone.
    ctl<QLabel>("L_Ir")->clear();
    insert("INSERT INTO recuperations (sub_id, status) VALUES (" + std::to_string(me) + ", 'atadva')");
    FOLYOSZLA();
    EXPECT_EQ(label("L_Ir"), "");
}

// The third argument chooses the subscriber paid for, here the debtor and not the subscriber
// selected on the desk.
TEST_F(Befiz, DebtRecoveryPaysForItsCasesSubscriber)
{
    const long long debtor = sub("Behajtott Béla", city("Bóly"), street("Fő utca"), "3");
    onWindow("Befiz", [&](QDialog &w) {
        EXPECT_EQ(control<QLabel>(w, "sub_id")->text(), QString::number(debtor));
        control<QDoubleSpinBox>(w, "BefizFt")->setValue(2500);
        click(w, "GOk");
    });
    BEFIZET("UJ", "Recup", QString::number(debtor));
    EXPECT_EQ(text("SELECT CONCAT_WS('|', sub_id, ft + 0e0) FROM invoices WHERE jel='B'"),
              std::to_string(debtor) + "|2500");
}

TEST_F(Befiz, ReceiptAndBalanceLetterFromTheDesk)
{
    const QString thisYear = QString::number(kYear) + ".03.01";
    payment("800001", thisYear.toStdString(), 1002, "PTAR");
    insert("INSERT INTO invoices_archive (sub_id, jel, biz, datum, db, ft) VALUES (" + std::to_string(me)
           + ", 'S', '400001', '" + std::to_string(kYear - 1) + "-05-01', 1, 3000)");
    QTemporaryDir pdfs;
    print::setPdfFolder(pdfs.path());
    // Queues the printer chooser's answer: choose the PDF printer and accept.
    auto printOnPdf = [] {
        onWindow("NyomtatoValaszto", [](QDialog &w) {
            control<QComboBox>(w, "Nyomtval")->setCurrentText(print::kPdfPrinter);
            w.accept();
        });
    };
    // Takes the path from the first message after its prefix and returns the PDF's text with
    // whitespace collapsed.
    auto printed = [] {
        const QString message = scripted().messages.value(0);
        EXPECT_TRUE(message.startsWith("A fájl elkészült: ")) << message.toStdString();
        return pdfText(message.mid(QStringLiteral("A fájl elkészült: ").size())).simplified();
    };

    // Without a payment grid nothing is selected.
    click(*PULTABLAK(), "Bt_Nyomtat");
    EXPECT_EQ(scripted().messages, QStringList{"Válassz nyomtatandó befizetést!"});

    selectRow(paymentGrid({{thisYear, "800001", ""}}), 0);
    scripted().clear();
    printOnPdf();
    click(*PULTABLAK(), "Bt_Nyomtat");
    // The payment stored as 1002 is printed as 1000 Ft paid with -2 Ft rounding.
    EXPECT_TRUE(printed().contains("Befizetve: 1000 Ft, kerekítés: -2 Ft"));

    // The letter takes the archive when the page's "Archiv" is ticked.
    auto *archive = new QCheckBox(PULTABLAK());
    archive->setObjectName("Archiv");
    for (bool ticked : {false, true}) {
        archive->setChecked(ticked);
        scripted().clear();
        printOnPdf();
        onWindow("PrintPreview", [](QDialog &w) { w.reject(); });
        click(*PULTABLAK(), "Bt_EgyenlegKozlo");
        const QString letter = printed();
        EXPECT_TRUE(letter.contains("Befizetések összesen:1 002")) << letter.toStdString();
        // The archived invoice 400001 appears only when the box is ticked, while the payment total
        // is the same both times.
        EXPECT_EQ(letter.contains("400001"), ticked) << letter.toStdString();
    }
    // The empty folder resets PDF output for later tests.
    print::setPdfFolder({});
}
