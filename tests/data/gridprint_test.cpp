// Printing and exporting grids, the printer choice and printed widths.
#include "data/globals.h"
#include "data/gridprint.h"
#include "platform/office.h"
#include "platform/paths.h"
#include "platform/print_printers.h"
#include "tests/support/print_readback.h"
#include "tests/support/scripted_ui.h"

#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::findWord;
using kelvos::test::scripted;
using kelvos::test::zipPart;

namespace {

// A window holding the grid "Grid1" with the given titles and rows.
struct GridWindow {
    // The window is the grid's parent, so the grid is destroyed along with it.
    QWidget window;
    QTableWidget *grid;

    // The row count comes from the rows and the column count from the headers. A row shorter than
    // the headers leaves cells without items.
    GridWindow(const QStringList &headers, const office::Table &rows)
        : grid(new QTableWidget(int(rows.size()), int(headers.size()), &window))
    {
        grid->setObjectName(QStringLiteral("Grid1"));
        grid->setHorizontalHeaderLabels(headers);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                grid->setItem(int(r), int(c), new QTableWidgetItem(rows[r][c]));
    }
};

// Queues an answer for the printer dialog. If the combo box is missing or the name is not listed,
// it rejects the dialog, so the print call sees a cancel instead of picking another printer.
void answerPrinterChoice(const QString &name)
{
    scripted().modals.push_back([name](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("NyomtatoValaszto"));
        auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("Nyomtval"));
        EXPECT_NE(combo, nullptr);
        if (!combo || combo->findText(name) < 0)
            return int(QDialog::Rejected);
        combo->setCurrentText(name);
        return int(QDialog::Accepted);
    });
}

// Records every path the export would open, in place of starting an office program.
QStringList g_opened;
bool recordOpen(const QString &path)
{
    g_opened << path;
    return true;
}
// Makes opening fail, to test what happens when no office program is found.
bool failOpen(const QString &)
{
    return false;
}

// Installs the recorder before each test so no real program starts, and removes it afterwards.
class GridExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_opened.clear();
        office::setOpener(recordOpen);
    }
    void TearDown() override { office::setOpener(nullptr); }
};

// "007" and "1 000" would change if read back as numbers, while "12" and "-3.5" read back
// unchanged. The Excel export is expected to tell the two apart.
office::Table sampleRows()
{
    return {{"Kovács Ödön", "12", "007"}, {"Szőke Űrhajós", "-3.5", "1 000"}};
}

}  // namespace

TEST(GridPrint, PrintlenMeasuresWithThePrintFonts)
{
    // Liberation Sans widths: T 610, é 556, t 277, e 556, l 222, s 500, z 500,
    // á 556, m 833, : 277 thousandths of an em = 4887; at 10 points 17.24 mm.
    // DejaVu Sans Mono: 602 each, so "ABCDE" at 10 points is 10.62 mm.
    EXPECT_DOUBLE_EQ(PRINTLEN("Tételszám:", 10), 17.24);
    EXPECT_DOUBLE_EQ(PRINTLEN("ABCDE", 10, "Courier New"), 10.62);
    // An empty text measures zero at any size.
    EXPECT_DOUBLE_EQ(PRINTLEN("", 7), 0);
}

TEST(GridPrint, PrinterChoiceIsSortedAndHasTheDefault)
{
    // The list is sorted case-insensitively and holds the PDF printer. defaultPosition is 1-based,
    // which is why index − 1 is used below. Without a system default, the PDF printer is the
    // default.
    const PrinterChoice choice = NYOMTATOVAL();
    EXPECT_TRUE(choice.printers.contains(print::kPdfPrinter));
    for (qsizetype i = 1; i < choice.printers.size(); ++i)
        EXPECT_LE(choice.printers[i - 1].compare(choice.printers[i], Qt::CaseInsensitive), 0);
    const QString systemDefault = QPrinterInfo::defaultPrinterName();
    EXPECT_EQ(choice.defaultPrinter, systemDefault.isEmpty() ? print::kPdfPrinter : systemDefault);
    ASSERT_GE(choice.defaultPosition, 1);
    EXPECT_EQ(choice.printers[choice.defaultPosition - 1], choice.defaultPrinter);
}

TEST(GridPrint, SixtyRowsPrintOnTwoPagesWithTheLayout)
{
    QTemporaryDir dir;
    // PDFs go to the temporary folder. The folder is reset right after the call so later tests
    // write to the usual place.
    print::setPdfFolder(dir.path());
    office::Table rows;
    // Row 7's long text makes the second column wider than the single "x" values.
    for (int i = 1; i <= 60; ++i)
        rows.push_back({QStringLiteral("Sor%1").arg(i), i == 7 ? QStringLiteral("Hosszú-hosszú-szöveg") : "x",
                        QStringLiteral("Z%1").arg(i)});
    GridWindow w({"Név", "Megjegyzés", "Kód"}, rows);
    // The program name is expected in the printed page header.
    G.PROGNEV = QStringLiteral("Kelvos-teszt");
    answerPrinterChoice(print::kPdfPrinter);

    const QString pdf = GRID_NYOMTAT(QStringLiteral("Előfizetők"), &w.window, QStringLiteral("Grid1"));
    print::setPdfFolder(QString());
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(scripted().messages, QStringList{"A fájl elkészült: " + pdf});
    EXPECT_EQ(kelvos::test::pdfPages(pdf), 2);
    const QString text = kelvos::test::pdfText(pdf);
    for (const char *expected : {"Kelvos-teszt", "1. Oldal", "2. Oldal", "Előfizetők", "Név", "Megjegyzés"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Any whitespace may separate the label from the row count of 60.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Tételszám:\\s+60"))));

    const auto words = kelvos::test::pdfWords(pdf);
    // Page one holds the rows from 35 mm to 285 mm; row 52 opens page two at 35 mm.
    const auto first = findWord(words, "Sor1"), last = findWord(words, "Sor51"), next = findWord(words, "Sor52");
    EXPECT_EQ(last.page, 1);
    EXPECT_EQ(next.page, 2);
    // The rows step 5 mm apart: from row 1 to row 51 is 50 steps, which makes the 250 mm.
    EXPECT_NEAR(last.top - first.top, 250, 0.1);
    EXPECT_NEAR(next.top, first.top, 0.1);
    EXPECT_NEAR(first.left, 20, 0.1);
    // Each column starts at the previous start + its widest text (Arial 7) + 5 mm.
    const double second = 20 + PRINTLEN("Sor60", 7) + 5;
    const double third = second + PRINTLEN("Hosszú-hosszú-szöveg", 7) + 5;
    EXPECT_NEAR(findWord(words, "Megjegyzés").left, second, 0.05);
    EXPECT_NEAR(findWord(words, "Z1").left, third, 0.05);
    EXPECT_NEAR(findWord(words, "Z60").left, third, 0.05);
    EXPECT_EQ(findWord(words, "Z60").page, 2);
    // The page number ends at 200 mm and the title is centred at 105 mm.
    EXPECT_NEAR(findWord(words, "Oldal").right, 200, 0.1);
    const auto title = findWord(words, "Előfizetők");
    EXPECT_NEAR((title.left + title.right) / 2, 105, 0.1);
}

TEST(GridPrint, NoPrinterChosenPrintsNothing)
{
    QTemporaryDir dir;
    print::setPdfFolder(dir.path());
    GridWindow w({"A"}, {{"1"}});
    // Rejecting the printer choice prints nothing: the result is empty and the folder stays empty.
    scripted().modals.push_back([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_TRUE(GRID_NYOMTAT("Lista", &w.window, "Grid1").isEmpty());
    print::setPdfFolder(QString());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GridExport, ToExcelWritesEveryCellAndOpensTheFile)
{
    GridWindow w({"Név", "Összeg", "Kód"}, sampleRows());
    // The name contains a slash, yet the file lands directly in the Export folder under the home
    // folder. It is opened once and announced with one message.
    const QString path = GRID_TOEXCEL(&w.window, "Grid1", "Ügyfelek/2024");
    ASSERT_EQ(g_opened, QStringList{path});
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(homePath("Export")).absoluteFilePath());

    const QString strings = zipPart(path, "xl/sharedStrings.xml");
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    for (const char *cell : {"Kovács Ödön", "Szőke Űrhajós", "007", "1 000"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(cell))) << cell;
    // Only the cells are written; the header row is not.
    EXPECT_FALSE(strings.contains("Név")) << "no header row";
    // Numbers that read back unchanged are numbers; the rest stays text.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="B1"[^>]*><v>12</v>)")));
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="B2"[^>]*><v>-3.5</v>)")));
    // "007" would change as a number, so it is kept as a shared string.
    EXPECT_TRUE(sheet.contains(QRegularExpression(R"(<c r="C1" t="s")")));
    // Each of the three columns gets its own width element.
    EXPECT_EQ(sheet.count("<col "), 3);
    EXPECT_EQ(scripted().messages, QStringList{"A fájl elkészült: " + path});
}

TEST_F(GridExport, ToOpenOfficeAsksAndWritesText)
{
    GridWindow w({"Név", "Összeg", "Kód"}, sampleRows());
    // The yes/no answers are used in order. The first "no" cancels, so the result is empty and
    // nothing is opened; the second call gets "yes".
    scripted().answers = {false, true};
    EXPECT_TRUE(GRID_TOOPENOFFICE(&w.window, "Grid1").isEmpty());
    EXPECT_TRUE(g_opened.isEmpty());

    const QString path = GRID_TOOPENOFFICE(&w.window, "Grid1");
    EXPECT_EQ(scripted().log.count("ask:Indulhat az exportálás?"), 2);
    ASSERT_EQ(g_opened, QStringList{path});
    const QString strings = zipPart(path, "xl/sharedStrings.xml");
    const QString sheet = zipPart(path, "xl/worksheets/sheet1.xml");
    for (const char *cell : {"Kovács Ödön", "12", "-3.5", "007"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(cell))) << cell;
    // Here even "12" is stored as text, unlike in the Excel export.
    EXPECT_FALSE(sheet.contains("<v>12</v>")) << "every cell is text";
    // Only the second column gets a fitted width.
    EXPECT_EQ(sheet.count("<col "), 1);
    EXPECT_TRUE(sheet.contains(R"(<col min="2" max="2")"));
}

TEST_F(GridExport, FailuresAreShown)
{
    GridWindow w({"A"}, {{"1"}});
    // The export folder cannot be made: a file stands in its way.
    QDir(homePath("Export")).removeRecursively();
    QFile blocker(homePath("Export"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    scripted().answers = {true};
    EXPECT_TRUE(GRID_TOOPENOFFICE(&w.window, "Grid1").isEmpty());
    EXPECT_EQ(scripted().messages, QStringList{"Hiba történt!"});
    EXPECT_TRUE(GRID_TOEXCEL(&w.window, "Grid1", "Lista").isEmpty());
    EXPECT_EQ(scripted().messages.size(), 2);
    EXPECT_TRUE(g_opened.isEmpty());
    QFile::remove(homePath("Export"));

    // Without a program to open it the file is still written.
    office::setOpener(failOpen);
    scripted().answers = {true};
    const QString path = GRID_TOOPENOFFICE(&w.window, "Grid1");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(scripted().messages.mid(2),
              QStringList({"OpenOffice Calc nincs telepítve", "A fájl elkészült: " + path}));
}

TEST_F(GridExport, AGridWithoutRowsIsNeitherPrintedNorExported)
{
    QTemporaryDir pdfs;
    print::setPdfFolder(pdfs.path());
    // Counts the files already there, because earlier tests may have left exports behind.
    const qsizetype exported = QDir(homePath("Export")).entryList(QDir::Files).size();
    GridWindow w({"Név", "Összeg"}, {});
    // An empty grid shows the no-data message at each of the three calls. No printer dialog or
    // question is queued here, and no file is written.
    EXPECT_TRUE(GRID_NYOMTAT("Lista", &w.window, "Grid1").isEmpty());  // no printer is asked for
    EXPECT_TRUE(GRID_TOEXCEL(&w.window, "Grid1", "Lista").isEmpty());
    EXPECT_TRUE(GRID_TOOPENOFFICE(&w.window, "Grid1").isEmpty());  // nor whether to start
    print::setPdfFolder(QString());
    EXPECT_EQ(scripted().messages, QStringList(3, "Nincs a feltételeknek megfelelő adat."));
    EXPECT_TRUE(QDir(pdfs.path()).isEmpty());
    EXPECT_EQ(QDir(homePath("Export")).entryList(QDir::Files).size(), exported);
    EXPECT_TRUE(g_opened.isEmpty());
}
