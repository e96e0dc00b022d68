// "Számlát nyomtat" on the desk: a PDF invoice is offered for viewing, any
// other goes through the window SzlaNyomtValaszto with the slip its row preselects.
#include "invoicing/szlanyomtatas.h"
#include "platform/paths.h"
#include "platform/print_printers.h"
#include "tests/desk/pult_fixture.h"
#include "tests/support/print_readback.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Desk fixture with a private home and PDF folder, one subscriber whose header has PdfInvoiceId 0
// and one 4000 Ft line, and the desk opened on that subscriber.
class PrintDesk : public PultTest {
protected:
    QTemporaryDir home;
    // Read when the fixture is constructed, before SetUp points the home elsewhere, so TearDown
    // can put the previous folder back.
    QString previousHome = homeDir();
    long long me = 0;

    void SetUp() override
    {
        PultTest::SetUp();
        setHomeDir(home.path());
        // The drive root and the PDF folder are both moved into the temporary directory, so every
        // file the print path writes stays inside it.
        qputenv("KELVOS_DRIVE_ROOT", home.path().toUtf8());
        print::setPdfFolder(QDir(home.path()).filePath("PDF"));
        me = sub("Nyomtató Nándor", city("Mohács"), street("Kossuth utca"), "12");
        insert("INSERT INTO invoiceheaders (sub_id, bizszam, kelt, PdfInvoiceId) VALUES (" + std::to_string(me) +
               ", 500001, '2024.03.15', 0)");
        insert("INSERT INTO invoices (sub_id, biz, jel, datum, db, ft, afa, cikk, nev, NavLineNumber) VALUES (" +
               std::to_string(me) + ", '500001', 'S', '2024.03.15', 1, 4000, 27, 'Kábel TV', 'Nyomtató Nándor', 1)");
        openDesk();
        PULTGOTOSUB(QString::number(me));
        // Cleared after the desk is opened, so the test's message and answer queues hold only what
        // the print button produces.
        scripted().clear();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the base fixture tears the desk down.
        print::setPdfFolder({});
        setHomeDir(previousHome);
        PultTest::TearDown();
    }
    // The invoice grid of the account page with one selected row (number, slip column).
    void invoiceRow(const QString &slipColumn)
    {
        // Stands in for the account page's grid: the print button finds it by the name
        // Grid_Szamla, reads the invoice number from column 1 and the slip kind from column 4, and
        // setCurrentCell makes row 0 the selection.
        auto *grid = new QTableWidget(1, 6, PULTABLAK());
        grid->setObjectName("Grid_Szamla");
        grid->setItem(0, 1, new QTableWidgetItem("500001"));
        grid->setItem(0, 4, new QTableWidgetItem(slipColumn));
        grid->setCurrentCell(0, 1);
    }
    void clickPrint() { ctl<QPushButton>("Bt_SzamlatNyomtat")->click(); }
};

}  // namespace

TEST_F(PrintDesk, PdfInvoiceIsOfferedForViewingAndNeverPrinted)
{
    invoiceRow("PDF");
    // The expected path is built from the header's issue date 2024.03.15:
    // Spool/PdfInvoices/2024/03/ followed by SZAMLA_ and the number.
    const QString file = QDir(home.path()).filePath("Spool/PdfInvoices/2024/03/SZAMLA_500001.pdf");
    EXPECT_EQ(pdfSzamlaUtvonal("500001"), file);

    // With no file at that path the button shows a single message that includes the path and
    // prints nothing.
    clickPrint();
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_EQ(scripted().messages[0], "A PDF file nem található a megadott útvonalon.\r\n" + file +
                                          "\r\nHa szeretné ismét elküldeni, akkor az archívumból kell elővenni.");

    // Once an empty file exists, the queued true answers the viewing question, the file is opened
    // as a link, and the header's print counter stays 0.
    QDir().mkpath(QFileInfo(file).path());
    QFile(file).open(QIODevice::WriteOnly);
    scripted().answers.push_back(true);
    clickPrint();
    EXPECT_TRUE(scripted().log.last().startsWith("ask:Felhívnám a figyelmét arra, hogy a PDF-ben kiállított számla"));
    EXPECT_TRUE(scripted().log.last().endsWith("Szeretné megtekinteni a PDF számlát?"));
    EXPECT_EQ(openedLinks(), QStringList{file});
    EXPECT_EQ(SQL("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=500001").GETROW(1).FIELDGET(1).num(), 0);
}

TEST_F(PrintDesk, SelectionWindowPrintsWithThePreselectedSlipAndCounts)
{
    invoiceRow("Sárga csekk");
    // Runs when the selection window is shown: the row's yellow cheque has preselected the
    // postal-cheque combo entry, and picking the PDF printer makes Start write into the fixture's
    // PDF folder.
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "SzlaNyomtValaszto");
        EXPECT_EQ(w.findChild<QComboBox *>("Combo_Csekk")->currentText(), "Számla Postai csekk-kel");
        w.findChild<QComboBox *>("Nyomtval")->setCurrentText(print::kPdfPrinter);
        w.findChild<QPushButton *>("Start")->click();
        EXPECT_EQ(w.result(), QDialog::Accepted) << "the window closes after printing";
        return w.result();
    });
    clickPrint();
    // Exactly one PDF is written, and both the header counter and the line counter go from 0 to 1.
    const QStringList written = QDir(QDir(home.path()).filePath("PDF")).entryList({"*.pdf"});
    ASSERT_EQ(written.size(), 1);
    const QString text = pdfText(QDir(home.path()).filePath("PDF/" + written[0]));
    EXPECT_TRUE(text.contains("eredeti példány"));
    EXPECT_TRUE(text.contains("Számlaszám: 500001"));
    EXPECT_TRUE(text.contains("Fiz.hat:")) << "the yellow cheque's data";
    EXPECT_EQ(SQL("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=500001").GETROW(1).FIELDGET(1).num(), 1);
    EXPECT_EQ(SQL("SELECT nyomtatva FROM invoices WHERE biz='500001'").GETROW(1).FIELDGET(1).num(), 1);

    // "Mégsem" prints nothing.
    scripted().modals.push_back([](QDialog &w) {
        // Cancelling closes the window without printing, so the folder still holds only the
        // earlier PDF.
        w.findChild<QPushButton *>("Megsem")->click();
        return w.result();
    });
    clickPrint();
    EXPECT_EQ(QDir(QDir(home.path()).filePath("PDF")).entryList({"*.pdf"}).size(), 1);
}
