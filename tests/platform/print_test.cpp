// The page model and its two renderers, read back from real PDF files.
#include "platform/print.h"
#include "platform/print_code39.h"
#include "platform/print_fonts.h"
#include "platform/print_pdf.h"
#include "platform/print_printers.h"
#include "platform/print_qt.h"
#include "tests/support/print_readback.h"
#include "tests/support/scripted_ui.h"

#include <QDir>
#include <QFileInfo>
#include <QDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::print;
using kelvos::test::findWord;
using kelvos::test::pdfText;
using kelvos::test::pdfWords;

namespace {

// Accented Hungarian letters, ő and ű among them, used wherever text must come back out of a PDF
// unchanged.
const QString kHungarian = QStringLiteral("Árvíztűrő tükörfúrógép ŐŰőű");

bool writeWithQt(const Document &doc, const QString &path)
{
    // HighResolution together with PdfFormat makes QPrinter write a PDF file; preparePrinter sets
    // it up from the document before paintDocument draws.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    preparePrinter(printer, doc);
    return paintDocument(doc, printer);
}

// Writes the document with both renderers: {libharu file, QPrinter file}.
std::pair<QString, QString> renderBoth(const Document &doc, const QTemporaryDir &dir)
{
    const QString haru = dir.filePath("haru.pdf"), qt = dir.filePath("qt.pdf");
    QString error;
    // EXPECT instead of ASSERT, so a failed renderer is reported and both paths are still
    // returned.
    EXPECT_TRUE(writePdf(doc, haru, &error)) << error.toStdString();
    EXPECT_TRUE(writeWithQt(doc, qt));
    return {haru, qt};
}

// Bars and gaps as modules at a 2:1 ratio, the form barcode tables print them in.
std::string modules(const std::vector<bool> &elements)
{
    // Each element adds one or two modules, and elements alternate starting with a bar; for
    // example {false, true, false} gives "1", "00", "1", that is "1001".
    std::string out;
    bool bar = true;
    for (bool wide : elements) {
        out += std::string(wide ? 2 : 1, bar ? '1' : '0');
        bar = !bar;
    }
    return out;
}

}  // namespace

TEST(Print, HungarianTextReadsBackIdenticallyFromBothRenderers)
{
    QTemporaryDir dir;
    Document doc(QStringLiteral("Teszt"));
    // The second coordinate is the horizontal anchor: the left edge by default (checked at 20
    // below), the right edge for Align::Right (200) and the centre for Align::Center (105).
    doc.text(30, 20, kHungarian, font(12));
    doc.text(40, 200, QStringLiteral("Jobbra zárt őrlő"), font(10, true), Align::Right);
    doc.text(50, 105, QStringLiteral("Középre Ű"), font(9, false, true), Align::Center);
    Font mono = font(10);
    // Courier New maps to the monospaced embedded font, as the width test shows.
    mono.name = QStringLiteral("Courier New");
    doc.text(60, 20, QStringLiteral("Fix szélesség 0123"), mono);
    doc.newPage();
    doc.text(20, 20, QStringLiteral("Második oldal"), font(7));

    const auto [haru, qt] = renderBoth(doc, dir);
    const QString fromHaru = pdfText(haru), fromQt = pdfText(qt);
    EXPECT_TRUE(fromHaru.contains(kHungarian)) << fromHaru.toStdString();
    EXPECT_TRUE(fromHaru.contains(QStringLiteral("Második oldal")));
    // Both renderers must give identical extracted text, with the second page included.
    EXPECT_EQ(fromHaru, fromQt);

    // Both place every word at the same spot (within a tenth of a millimetre
    // horizontally); the right-aligned text ends at 200 mm, the centred one
    // is centred at 105 mm.
    const auto wordsHaru = pdfWords(haru), wordsQt = pdfWords(qt);
    // Words are paired by index, so both files must list them in the same order; vertical
    // positions get a looser tolerance of 0.3.
    ASSERT_EQ(wordsHaru.size(), wordsQt.size());
    for (size_t i = 0; i < wordsHaru.size(); ++i) {
        SCOPED_TRACE(wordsHaru[i].text.toStdString());
        EXPECT_EQ(wordsHaru[i].text, wordsQt[i].text);
        EXPECT_NEAR(wordsHaru[i].left, wordsQt[i].left, 0.1);
        EXPECT_NEAR(wordsHaru[i].right, wordsQt[i].right, 0.1);
        EXPECT_NEAR(wordsHaru[i].top, wordsQt[i].top, 0.3);
    }
    EXPECT_NEAR(findWord(wordsHaru, QStringLiteral("őrlő")).right, 200, 0.1);
    const auto centreLeft = findWord(wordsHaru, QStringLiteral("Középre"));
    const auto centreRight = findWord(wordsHaru, QStringLiteral("Ű"));
    // The left edge of the centred line's first word and the right edge of its last word must
    // average to the 105 mm anchor.
    EXPECT_NEAR((centreLeft.left + centreRight.right) / 2, 105, 0.1);
    EXPECT_NEAR(findWord(wordsHaru, QStringLiteral("Árvíztűrő")).left, 20, 0.1);
}

TEST(Print, CharactersOutsideTheCodePagePrintAsQuestionMarks)
{
    QTemporaryDir dir;
    Document doc;
    // "漢" lies outside the code page and turns into "?", while "€" and the accented letters lie
    // inside it and survive.
    doc.text(30, 20, QStringLiteral("Ár 漢 €"), font(10));
    const auto [haru, qt] = renderBoth(doc, dir);
    EXPECT_EQ(pdfText(haru, false).trimmed(), QStringLiteral("Ár ? €"));
    EXPECT_EQ(pdfText(qt, false).trimmed(), QStringLiteral("Ár ? €"));
}

TEST(Print, Code39MatchesTheStandardTable)
{
    // Module strings of the standard table at a 2:1 ratio.
    const std::string star = "100101101101";
    // The expected symbol is the start/stop character, a narrow gap ("0"), each data character
    // with one narrow gap between characters, and the start/stop character again.
    EXPECT_EQ(modules(code39Elements("A")), star + "0" + "110101001011" + "0" + star);
    EXPECT_EQ(modules(code39Elements("10")), star + "0" + "110100101011" + "0" + "101001101101" + "0" + star);
    // Lower case is read as upper case, while an embedded "*" or a character outside the set gives
    // no elements at all.
    EXPECT_EQ(code39Elements("id-1"), code39Elements("ID-1"));
    EXPECT_TRUE(code39Elements("A*B").empty());
    EXPECT_TRUE(code39Elements("Á").empty());
    // Each character has nine elements, three of them wide.
    const auto elements = code39Elements("ID000123");
    // "ID000123" plus the two start/stop characters makes 10 characters: 10 × 9 elements plus 9
    // gaps between them is 99 elements, of which 10 × 3 = 30 are wide, so every gap is narrow.
    EXPECT_EQ(elements.size(), 10u * 9 + 9);
    EXPECT_EQ(std::count(elements.begin(), elements.end(), true), 10 * 3);
}

TEST(Print, BarcodeDecodesFromBothRenderers)
{
    QTemporaryDir dir;
    Document doc;
    // The checks below expect the bars to begin 50 mm from the left, the row at 106 mm to cross
    // them, and the rows at 99 and 113 mm to miss them.
    doc.barcode(100, 50, 12, QStringLiteral("ID000123"));
    const auto [haru, qt] = renderBoth(doc, dir);
    const int dpi = 400;
    // 400 dpi is about 15.75 dots per mm, so 0.1 mm is less than two pixels.
    const double dotsPerMm = dpi / 25.4;
    const std::vector<bool> expected = code39Elements("ID000123");
    const Barcode defaults{};
    // The start/stop character ends with a narrow bar, so the symbol ends one narrow width past
    // the offset of the last bar.
    const double expectedWidth =
        code39Bars("ID000123", defaults.narrow, defaults.ratio).back().offset + defaults.narrow;
    for (const QString &pdf : {haru, qt}) {
        SCOPED_TRACE(pdf.toStdString());
        const QImage picture = kelvos::test::pdfPicture(pdf, dpi);
        ASSERT_FALSE(picture.isNull());
        const int y = int(106 * dotsPerMm);
        // The elements are decoded from the scan row between 40 and 120 mm across.
        EXPECT_EQ(kelvos::test::barcodeElements(picture, y, int(40 * dotsPerMm), int(120 * dotsPerMm)), expected);
        // The first bar starts at 50 mm, the last ends where the model says.
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x) {
            // A gray value below 128 counts as ink, and the first and last dark pixels on the row
            // mark the symbol's edges.
            if (qGray(picture.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        EXPECT_NEAR(first / dotsPerMm, 50, 0.1);
        // last is the last dark pixel, so last + 1 is the position of its right edge.
        EXPECT_NEAR((last + 1) / dotsPerMm, 50 + expectedWidth, 0.1);
        // Above and below the bars the paper stays white.
        EXPECT_GT(qGray(picture.pixel(first + 1, int(99 * dotsPerMm))), 128);
        EXPECT_GT(qGray(picture.pixel(first + 1, int(113 * dotsPerMm))), 128);
    }
}

TEST(Print, LinesRectanglesAndPicturesOnSeveralPages)
{
    QTemporaryDir dir;
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath("logo.png"), jpg = dir.filePath("logo.jpg");
    ASSERT_TRUE(red.save(png) && red.save(jpg));

    Document doc;
    // The PNG and the JPEG hold the same 40 × 20 image, and the third path does not exist.
    doc.image(10, 10, 10, 20, png);
    doc.image(30, 10, 10, 20, jpg);
    doc.image(50, 10, 10, 20, dir.filePath("missing.png"));
    // A filled rectangle on page 1 which, going by the pixel checks, covers the point (45, 105) mm
    // and ends above 115 mm.
    doc.rect(100, 20, 10, 50, true);
    doc.newPage();
    doc.rect(100, 20, 10, 50, false, 0.5);
    doc.line(150, 20, 150, 190, 1);
    // The final newPage leaves an empty third page, and both renderers must still write it.
    doc.newPage();

    const auto [haru, qt] = renderBoth(doc, dir);
    for (const QString &pdf : {haru, qt}) {
        SCOPED_TRACE(pdf.toStdString());
        EXPECT_EQ(kelvos::test::pdfPages(pdf), 3);
        const QString images = kelvos::test::runTool("pdfimages", {"-list", pdf});
        // Exactly two 40 × 20 images per file: the missing picture is skipped without failing the
        // render.
        EXPECT_EQ(images.count(QRegularExpression("\\n\\s+1\\s+\\d+\\s+image\\s+40\\s+20")), 2) << images.toStdString();
        const QImage page = kelvos::test::pdfPicture(pdf, 100);
        // Page 1 is rendered at 100 dpi, and k converts millimetres to pixels at that resolution.
        const double k = 100 / 25.4;
        EXPECT_LT(qGray(page.pixel(int(45 * k), int(105 * k))), 64);  // inside the filled rectangle
        EXPECT_GT(qGray(page.pixel(int(45 * k), int(115 * k))), 192);  // below it
    }
}

TEST(Print, FailuresAreReported)
{
    QTemporaryDir dir;
    Document doc;
    doc.text(10, 10, "x");
    QString error;
    // A folder that does not exist makes writePdf fail with a message.
    EXPECT_FALSE(writePdf(doc, dir.filePath("no/such/folder/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    // An unknown printer name gives ok == false along with an error.
    const PrintResult result = printDocument(doc, QStringLiteral("Nincs ilyen nyomtató"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(Print, PdfPrinterWritesNamedFilesIntoItsFolder)
{
    QTemporaryDir dir;
    // kPdfPrinter writes into this folder; it is reset before the asserts, so a failure does not
    // leave it set.
    setPdfFolder(dir.filePath("out"));
    EXPECT_TRUE(printerNames().contains(kPdfPrinter));

    // The title turns into the file name: each of the six characters of "../../" and the inner "/"
    // become "_", and something distinct follows, since two prints of the same document get
    // different paths.
    Document doc(QStringLiteral("../../Számlák/2024"));
    doc.text(20, 20, kHungarian);
    const PrintResult first = printDocument(doc, kPdfPrinter);
    const PrintResult second = printDocument(doc, kPdfPrinter);
    setPdfFolder(QString());
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    ASSERT_TRUE(second.ok);
    EXPECT_NE(first.pdfPath, second.pdfPath);
    for (const QString &path : {first.pdfPath, second.pdfPath}) {
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.filePath("out")).absolutePath());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("______Számlák_2024_")));
        EXPECT_TRUE(pdfText(path).contains(kHungarian));
    }
}

TEST(Print, TextWidthsComeFromTheEmbeddedFontMetrics)
{
    // Advance widths in thousandths of an em, as the PDF's width table holds
    // them: Liberation Sans T 610, é 556, t 277, e 556, l 222, s 500, z 500,
    // á 556, m 833, : 277 = 4887; at 10 points 48.87 pt = 17.24 mm.
    // DejaVu Sans Mono: 602 for every character.
    Font mono = font(10);
    mono.name = QStringLiteral("Courier New");
    // Liberation Sans: 4887 / 1000 × 10 pt = 48.87 pt. Mono: 5 × 602 / 1000 × 10 = 30.1 pt.
    // Dividing by kPointsPerMm gives millimetres.
    EXPECT_NEAR(textWidthMm(QStringLiteral("Tételszám:"), font(10)), 48.87 / kPointsPerMm, 1e-9);
    EXPECT_NEAR(textWidthMm(QStringLiteral("ABCDE"), mono), 30.1 / kPointsPerMm, 1e-9);
    // Bold uses wider advances than regular for the same text.
    EXPECT_GT(textWidthMm(QStringLiteral("Tételszám:"), font(10, true)),
              textWidthMm(QStringLiteral("Tételszám:"), font(10)));
    EXPECT_TRUE(fontFile(font(10, true, true)).endsWith(QStringLiteral("LiberationSans-BoldItalic.ttf")));
    Font other = font(10);
    other.name = QStringLiteral("Tahoma");
    // A family with no font file of its own falls back to Liberation Sans Regular.
    EXPECT_TRUE(fontFile(other).endsWith(QStringLiteral("LiberationSans-Regular.ttf")));
}

TEST(Print, PreviewRunsThroughTheModalRunnerAndShowsEveryPage)
{
    QTemporaryDir dir;
    setPdfFolder(dir.path());
    Document doc(QStringLiteral("Előnézet"));
    doc.text(20, 20, "első");
    doc.newPage();
    doc.text(20, 20, "második");
    int previewPages = -1;
    // The scripted runner hands each modal dialog to the next queued callback instead of showing
    // it; this one checks that it is the preview, counts its pages and closes it as Rejected.
    kelvos::test::scripted().modals.push_back([&previewPages](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("PrintPreview"));
        if (auto *widget = dialog.findChild<QPrintPreviewWidget *>()) {
            // updatePreview lays out the pages first, so pageCount reflects the document.
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        return int(QDialog::Rejected);
    });
    // The third argument asks for the preview; rejecting it still leaves ok true and a two-page
    // PDF.
    const PrintResult result = printDocument(doc, kPdfPrinter, true);
    setPdfFolder(QString());
    EXPECT_EQ(previewPages, 2);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(kelvos::test::pdfPages(result.pdfPath), 2);
}
