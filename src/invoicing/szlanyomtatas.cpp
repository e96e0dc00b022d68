// Printing one invoice: from the desk's buttons ("Számlát nyomtat",
// "Számlát néz") and from kelvos-admin print-invoice.
#include "invoicing/szlanyomtatas.h"

#include "data/gridprint.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"
#include "invoicing/szlanyom.h"
#include "platform/office.h"
#include "platform/paths.h"
#include "platform/print_pdf.h"
#include "platform/print_printers.h"
#include "platform/ui.h"
#include "shell/jogosultsag.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace kelvos {

namespace {

// Columns of Grid_Szamla (from 0): the number and the slip column.
constexpr int kSzamlaOszlop = 1;
// This is the column read through accountSelectedCell, while kSzamlaOszlop (the invoice number) is
// both read and used by accountSelectRow to reselect the row.
constexpr int kCsekkOszlop = 4;

// The order of these labels matches the kinds array in the Start handler: index 0 is CsakSzamla, 1
// is TakszovCsekk and 2 is SargaCsekk.
const QString kCsekkValasztek[] = {QStringLiteral("CSAK számla csekk nélkül"), QStringLiteral("Számla TAKSZÖV csekk-kel"),
                                   QStringLiteral("Számla Postai csekk-kel")};

// The slip column of the desk's selected invoice, or as the grid would show it.
QString csekkOszlop(const QString &number, bool fromDesk)
{
    // The value shown on the desk is preferred; an empty cell falls back to the value built from
    // the database.
    if (fromDesk) {
        const QString cell = accountSelectedCell(QStringLiteral("Grid_Szamla"), kCsekkOszlop);
        if (!cell.isEmpty())
            return cell;
    }
    return szamlaCsekkOszlop(number);
}

print::PrintResult kinyomtat(const print::Document &doc, const SzlaNyomtatas &job)
{
    // Only the PDF pseudo-printer with an explicit output file writes straight to that file. Every
    // other job goes to printDocument, which is told whether this is a preview (mode 2).
    if (job.printer != print::kPdfPrinter || job.outFile.isEmpty())
        return print::printDocument(doc, job.printer, job.mode == 2);
    print::PrintResult result;
    result.pdfPath = job.outFile;
    result.ok = print::writePdf(doc, job.outFile, &result.error);
    // On a failed write the path is cleared, so the caller gets an error with no file to refer to.
    if (!result.ok)
        result.pdfPath.clear();
    return result;
}

QString issueDate(const QString &number)
{
    // The live table is searched first and then the archive; the first row with jel='S' wins. An
    // empty string means the invoice was found in neither table.
    for (const char *table : {"invoices", "invoices_archive"}) {
        Result r = SQL(std::string("SELECT datum FROM ") + table + " WHERE jel='S' AND biz=" +
                       sqlQuote(number.toStdString()) + " LIMIT 1");
        if (r.LASTREC() > 0)
            return r.GETROW(1).FIELDGET("datum").date().toString(QStringLiteral("yyyy.MM.dd"));
    }
    return {};
}

void pdfSzamlaMegnyitasa(const QString &number)
{
    const QString path = pdfSzamlaUtvonal(number);
    // A missing file only produces a message; nothing is opened or sent.
    if (!QFileInfo::exists(path)) {
        ui::MSGBOX(QStringLiteral("A PDF file nem található a megadott útvonalon.\r\n") + path +
                   QStringLiteral("\r\nHa szeretné ismét elküldeni, akkor az archívumból kell elővenni."));
        return;
    }
    const QString kerdes =
        QStringLiteral("Felhívnám a figyelmét arra, hogy a PDF-ben kiállított számla kizárólag az eredeti PDF file és a "
                       "hozzá kapcsolt HASH-hel együtt érvényes.\r\nA nyomtatott PDF számla a NAV álláspontja szerint "
                       "nem tekintendő eredetinek csak a PDF file és a HASH, amit mindkét félnek 8 évig meg kell "
                       "őriznie!\r\nHa szeretné újra elküldeni az előfizetőnek a számlát HASH-hel együtt, akkor "
                       "használja a \"PDF újraküld\" gombot!\r\nEkkor az előfizető HASH-el együtt kapja eg az eredeti "
                       "számla PDF file-t.\r\n\r\nSzeretné megtekinteni a PDF számlát?");
    // The warning about the PDF and its hash is shown first, and the file is opened only if the
    // user answers yes.
    if (ui::QUESTION(kerdes))
        office::openDocument(path);
}

// The window SzlaNyomtValaszto: printer and slip, then "Start".
void nyomtatasValaszto(const QString &number, const QString &oszlop)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("SzlaNyomtValaszto"));
    dialog.setWindowTitle(QStringLiteral("Számla nyomtatása"));
    auto *form = new QFormLayout(&dialog);
    const PrinterChoice choice = NYOMTATOVAL();
    auto *printers = new QComboBox(&dialog);
    printers->setObjectName(QStringLiteral("Nyomtval"));
    printers->addItems(choice.printers);
    // defaultPosition counts from 1, while combo box indexes count from 0.
    printers->setCurrentIndex(choice.defaultPosition - 1);
    form->addRow(QStringLiteral("Nyomtató"), printers);
    auto *csekk = new QComboBox(&dialog);
    csekk->setObjectName(QStringLiteral("Combo_Csekk"));
    for (const QString &item : kCsekkValasztek)
        csekk->addItem(item);
    // The preselection always uses the mode 1 mapping. "Csekk" selects index 1 and "Sárga csekk"
    // selects index 2; any other column value selects 0 (invoice only).
    const QString fajta = csekkFajtaOszlopSzerint(oszlop, 1);
    csekk->setCurrentIndex(fajta == kTakszovCsekk ? 1 : fajta == kSargaCsekk ? 2 : 0);
    form->addRow(QStringLiteral("Nyomtatandó:"), csekk);
    auto *progress = new QProgressBar(&dialog);
    progress->setObjectName(QStringLiteral("ProgressBar"));
    // The bar has a single step and reaches 1 after a print attempt, whether or not it succeeded.
    progress->setRange(0, 1);
    progress->setValue(0);
    form->addRow(progress);
    auto *buttons = new QHBoxLayout;
    auto *start = new QPushButton(QStringLiteral("Start"), &dialog);
    start->setObjectName(QStringLiteral("Start"));
    start->setDefault(true);
    auto *megsem = new QPushButton(QStringLiteral("Mégsem"), &dialog);
    megsem->setObjectName(QStringLiteral("Megsem"));
    buttons->addWidget(start);
    buttons->addWidget(megsem);
    form->addRow(buttons);
    QObject::connect(megsem, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The number, printer and slip kind are all filled in, so EGYSZLANYOM asks nothing further.
    // The mode stays at its default of 1, so the print is counted. The dialog closes only on
    // success, leaving room for another try or for "Mégsem".
    QObject::connect(start, &QPushButton::clicked, &dialog, [&] {
        SzlaNyomtatas job;
        job.number = number;
        job.printer = printers->currentText();
        const QString kinds[] = {kCsakSzamla, kTakszovCsekk, kSargaCsekk};
        // qBound turns an index of -1 (no selection) into 0, so the array is never read out of
        // range.
        job.csekkFajta = kinds[qBound(0, csekk->currentIndex(), 2)];
        const SzlaNyomtatasEredmeny result = EGYSZLANYOM(job);
        progress->setValue(1);
        if (result.ok)
            dialog.accept();
    });
    ui::EXEC(dialog);
}

}  // namespace

QString pdfSzamlaUtvonal(const QString &number)
{
    // The issue date is read as text and parsed back into a date, which then supplies the yyyy/MM
    // folder of the spool path.
    const QDate kelt = QDate::fromString(issueDate(number), QStringLiteral("yyyy.MM.dd"));
    return drivePath("Spool/PdfInvoices/" + kelt.toString(QStringLiteral("yyyy/MM")).toStdString() + "/SZAMLA_" +
                     number.trimmed().toStdString() + ".pdf");
}

QString szamlaCsekkOszlop(const QString &number)
{
    bool numeric = false;
    // A number that is not numeric never reaches the query and gets the plain "Csekk" column.
    const qlonglong bizszam = number.trimmed().toLongLong(&numeric);
    if (!numeric)
        return QStringLiteral("Csekk");
    Result r = SQL("SELECT PdfInvoiceId, szla_kezbesites FROM invoiceheaders WHERE bizszam=" + std::to_string(bizszam));
    const Row row = r.GETROW(1);
    // A PDF invoice id takes precedence over the delivery kind.
    if (row.num("PdfInvoiceId") > 0)
        return QStringLiteral("PDF");
    if (row.text("szla_kezbesites") == "SargaCsekk")
        return QStringLiteral("Sárga csekk");
    return QStringLiteral("Csekk");
}

QString csekkFajtaOszlopSzerint(const QString &column, int mode)
{
    // "Sárga csekk" is tested first, so a yellow slip survives even in preview. Every other column
    // value gives TakszovCsekk in mode 2, but only "Csekk" does so in mode 1.
    if (column == QStringLiteral("Sárga csekk"))
        return kSargaCsekk;
    if (mode == 2 || column == QStringLiteral("Csekk"))
        return kTakszovCsekk;
    return kCsakSzamla;
}

SzlaNyomtatasEredmeny EGYSZLANYOM(const SzlaNyomtatas &request)
{
    SzlaNyomtatasEredmeny result;
    SzlaNyomtatas job = request;
    // A preview without right 1 at level 1 or 2 returns a result that is not ok, and shows no
    // message.
    if (job.mode == 2 && JOGOSULT(1) != 1 && JOGOSULT(1) != 2)
        return result;
    // An empty number marks a call from the desk. That decides both where the number comes from
    // and whether the slip column is read from the grid.
    const bool fromDesk = job.number.isEmpty();
    if (fromDesk)
        job.number = accountSelectedCell(QStringLiteral("Grid_Szamla"), kSzamlaOszlop);
    if (job.number.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válassz számlát !"));
        return result;
    }
    // Print version 0 means the number is not in the database. Any other version chooses both the
    // line loader and the layout.
    const int version = PrintVersion(job.number);
    if (version == 0) {
        ui::MSGBOX(QStringLiteral("A kért számlaszámot nem találom az adatbázisban!"));
        return result;
    }
    // A slip kind chosen by the caller, for example in the window, is kept as given.
    if (job.csekkFajta.isEmpty())
        job.csekkFajta = csekkFajtaOszlopSzerint(csekkOszlop(job.number, fromDesk), job.mode);
    if (job.printer.isEmpty())
        job.printer = choosePrinter();
    // When the user cancels the printer choice, the job ends without a message.
    if (job.printer.isEmpty())
        return result;
    std::vector<SzlaSor> sorok = szlaSorokVerzioSzerint(job.number, version);
    if (sorok.empty()) {
        ui::MSGBOX(QStringLiteral("Üres a szlaforg tömb! nem tudok nyomtatni!"), QStringLiteral("Figyelem!"));
        return result;
    }

    print::Document doc(QStringLiteral("Szamla_") + job.number);
    SzlaNyomBeallitas b;
    b.mode = job.mode;
    b.csekkFajta = job.csekkFajta;
    b.pdf = job.pdfLayout;
    b.novel = !job.noIncrement;
    // The layout may count the print itself, according to b.novel, before the document is output.
    result.pages = szlaNyomVerzioSzerint(doc, version, sorok, b);
    const print::PrintResult printed = kinyomtat(doc, job);
    if (!printed.ok) {
        ui::MSGBOX(printed.error, QStringLiteral("Hiba"), ui::Icon::Error);
        return result;
    }
    result.ok = true;
    result.pdfPath = printed.pdfPath;
    // The header counter is raised only after successful output of a counted mode 1 print.
    // Previews and "NoIncrement" prints never raise it.
    if (job.mode == 1 && !job.noIncrement)
        fejlecNyomtatva(job.number);
    // The account page is refreshed and the printed invoice selected again, so the desk shows the
    // new print state.
    FOLYOSZLA();
    accountSelectRow(QStringLiteral("Grid_Szamla"), kSzamlaOszlop, job.number);
    return result;
}

SzlaNyomtatasEredmeny EGYSZLANYOM(int mode, const QString &flag, const QString &number)
{
    SzlaNyomtatas job;
    job.mode = mode;
    // Only the exact text "NoIncrement" turns counting off; any other flag is ignored.
    job.noIncrement = flag == QStringLiteral("NoIncrement");
    job.number = number;
    return EGYSZLANYOM(job);
}

void EGYSZLANYOMNEW(int)
{
    // The number always comes from the desk's selection, and the mode argument is not used.
    const QString number = accountSelectedCell(QStringLiteral("Grid_Szamla"), kSzamlaOszlop);
    if (number.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válassz számlát !"));
        return;
    }
    const QString oszlop = csekkOszlop(number, true);
    // PDF invoices are only offered for viewing, not printed again.
    if (oszlop == QStringLiteral("PDF"))
        pdfSzamlaMegnyitasa(number);
    else
        nyomtatasValaszto(number, oszlop);
}

}  // namespace kelvos
