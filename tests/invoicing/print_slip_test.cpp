// The slips read back from the PDFs of both renderers: the TAKSZÖV slip with
// its barcode decoded from the rasterised page, the yellow cheque, the slip
// of a subscriber that cannot have one, and the desk's lone slips.
#include "invoicing/csekk.h"
#include "platform/print_code39.h"
#include "platform/print_printers.h"
#include "tests/invoicing/print_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>

#include <string_view>

using namespace kelvos;
using namespace kelvos::test;

namespace {

class PrintSlip : public PrintFixture {};

// The characters of a Code 39 element row, with its start and stop marks as "*".
QString decode(const std::vector<bool> &elements)
{
    // The 43 characters Code 39 can encode; each is identified by encoding it alone and comparing
    // its elements with the chunk.
    constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    QString text;
    // Each character takes nine elements followed by a one-element gap, so chunks start every 10;
    // the bound also accepts a last chunk with no trailing gap, so a row of 99 or 100 elements
    // gives ten chunks at 0, 10, ..., 90.
    for (size_t at = 0; at + 9 <= elements.size(); at += 10) {
        const std::vector<bool> chunk(elements.begin() + long(at), elements.begin() + long(at) + 9);
        // A chunk that matches nothing stays "?", so a misread shows up in the compared string
        // instead of vanishing.
        QChar found = u'?';
        // An empty text encodes to just the start and stop marks, so its first nine elements are
        // the mark that "*" stands for here.
        const std::vector<bool> star = print::code39Elements(QString());
        if (std::equal(chunk.begin(), chunk.end(), star.begin()))
            found = u'*';
        for (char c : alphabet) {
            // A single character is encoded after the start mark, so the character itself begins
            // at element 10 of the result.
            const std::vector<bool> one = print::code39Elements(QString(QChar(c)));
            if (std::equal(chunk.begin(), chunk.end(), one.begin() + 10))
                found = QChar(c);
        }
        text += found;
    }
    return text;
}

}  // namespace

// Lays out one slip for subscriber 123 and renders it with both renderers; each expectation pairs
// a text with its top and left position in millimetres, checked in both PDFs.
TEST_F(PrintSlip, TakszovSlipPlacesEveryTextAndABarcodeThatReadsBack)
{
    print::Document doc;
    doc.newPage();
    ASSERT_TRUE(CSEKKNYOMT(doc, "123", 1234567, "Számlaszám: 500001", "2031.01.15"));
    const auto files = renderBoth(doc);
    expectLayoutBoth(files, {
        {"***1234567 Ft***", 212, 37, true},
        {"***1234567 Ft***", 212, 96, true},
        // Words longer than 36 characters split at the first "-", kept on both lines.
        {"egymillio-", 221, 9},
        {"-kettőszázharmincnégyezer-ötszázhatvanhét forint", 225, 9},
        {"egymillio-kettőszázharmincnégyezer-ötszázhatvanhét forint", 220, 71},
        {"2031.01.15", 235, 10},
        {"Ügyfélszám: ID000123", 232, 105},
        {"Befizetőazonosító:", 236, 105},
        {"IDS10001238", 239, 105},
        {"Megjegyzés:", 217, 150},
        {"Számlaszám: 500001", 222, 150},
        {"Kiss Ödön", 249, 8},
        {"7700 Mohács", 258, 8},
        {"Kossuth utca 12", 261, 8},
        {"Kelvos Kábel Kft.", 251, 70},
        {"7700 Mohács, Szent István utca 12.", 256, 70},
        {"Kiss Ödön", 256, 135},
        {"7700 Mohács", 265, 135},
        {"Kossuth utca 12", 269, 135},
        {"Kelvos Kábel Kft.", 272, 8},
        {"7700 Mohács, Szent István utca 12.", 276, 8},
    });

    // The bars: "ID000123" between start and stop, 28.8 mm from column 70,
    // clear of "Ügyfélszám" at 105; its text centred under them.
    for (const QString &pdf : {files.first, files.second}) {
        SCOPED_TRACE(pdf.toStdString());
        // At 400 dpi one millimetre is 400 / 25.4 ≈ 15.75 pixels, so the scan row at 235 mm is
        // pixel row 3700 and the span from 69.5 to 101.5 mm is pixels 1094 to 1598, starting half
        // a millimetre before the bars.
        const int dpi = 400;
        const double px = dpi / 25.4;
        const QImage page = pdfPicture(pdf, dpi);
        ASSERT_FALSE(page.isNull());
        double width = 0;
        const auto elements = barcodeElements(page, int(235 * px), int(69.5 * px), int(101.5 * px), &width);
        EXPECT_EQ(decode(elements), "*ID000123*");
        // The width comes back in pixels; dividing by px gives millimetres, 28.8 mm being about
        // 453.5 pixels.
        EXPECT_NEAR(width / px, 28.8, 0.2);
        // The caption is looked up with its start and stop marks, as it is printed.
        const Word caption = findWord(pdfWords(pdf), "*ID000123*");
        // The caption's centre must match the bars' centre, 70 + 28.8 / 2 = 84.4 mm.
        EXPECT_NEAR((caption.left + caption.right) / 2, 70 + 14.4, 0.3);
        EXPECT_NEAR(caption.top, 238.5, 0.5);
    }
}

// No due date is passed, so the slip is expected to carry the date eight days from today, and a
// zero amount is still spelt out in words.
TEST_F(PrintSlip, ZeroSlipIsWrittenNulla)
{
    print::Document doc;
    doc.newPage();
    ASSERT_TRUE(CSEKKNYOMT(doc, "123", 0));
    expectLayoutBoth(renderBoth(doc), {
        {"***0 Ft***", 212, 37, true},
        {"nulla forint", 221, 9},
        {"nulla forint", 220, 71},
        {QDate::currentDate().addDays(8).toString("yyyy.MM.dd"), 235, 10},
    });
}

TEST_F(PrintSlip, YellowChequeSplitsALongNameAndPrintsOntoTheForm)
{
    // 31 characters: the first line ends before the last blank within 30.
    exec("UPDATE subs SET name='Nagy-Kovács Ödönné Szilvássy', name2='Éva' WHERE id=123");
    // The line split is checked directly: a name too long for one line takes two, and city and
    // street share the third, joined by a comma.
    EXPECT_EQ(sargaCsekkNevSorok("NAGY-KOVÁCS ÖDÖNNÉ SZILVÁSSY ÉVA", "MOHÁCS", "KOSSUTH UTCA 12"),
              QStringList({"NAGY-KOVÁCS ÖDÖNNÉ SZILVÁSSY", "ÉVA", "MOHÁCS, KOSSUTH UTCA 12"}));
    // A 35-character name with no blank is cut hard at 30, leaving 5 characters for the second
    // line.
    EXPECT_EQ(sargaCsekkNevSorok(QString(35, u'X'), "C", "S"), QStringList({QString(30, u'X'), "XXXXX", "C, S"}));
    // A name that fits on one line leaves city and street a line each.
    EXPECT_EQ(sargaCsekkNevSorok("KISS ÖDÖN", "C", "S"), QStringList({"KISS ÖDÖN", "C", "S"}));

    print::Document doc;
    doc.newPage();
    ASSERT_TRUE(POSTAICSEKKNYOMT(doc, "123", 7000, {}, "2031.01.15", "500001", 2));
    expectLayoutBoth(renderBoth(doc), {
        {"***7000***", 200.4, 4},
        {"***7000***", 200.4, 69},
        {"*HÉTEZER-", 212, 6},
        {"*HÉTEZER-", 212, 71},
        {"*", 218, 71},
        {"2031.01.15", 231, 36},
        {"ID000123", 235, 37},
        {"10001238", 234, 69},
        {"NAGY-KOVÁCS ÖDÖNNÉ SZILVÁSSY", 248, 8},
        {"ÉVA", 252, 143},
        {"MOHÁCS, KOSSUTH UTCA 12", 256, 8},
        {"7700", 261, 10.5},
        {"7700", 264, 143},
        {"Azon: ID000123", 206.3, 157},
        {"Fiz.hat: 2031.01.15", 210.3, 157},
        {"Számlaszám: 500001", 214.3, 157},
    });
    // Printing onto the form also leaves the form's picture for a preview; the lone cheque in the
    // last test expects it absent.
    EXPECT_TRUE(QFile::exists(path("sargacsekk_minta.jpg"))) << "the form's picture of a preview";
}

TEST_F(PrintSlip, ASubscriberWithoutPayerIdentifierIsLoggedAndGetsNoSlip)
{
    // A seven-digit subscriber id is expected to have no payer identifier, so both calls must fail
    // before putting anything on the page.
    exec("INSERT INTO subs (id, name) VALUES (1234567, 'Hét Jegyű')");
    print::Document doc;
    doc.newPage();
    EXPECT_FALSE(CSEKKNYOMT(doc, "1234567", 5000));
    EXPECT_FALSE(POSTAICSEKKNYOMT(doc, "99", 5000));  // no such subscriber
    EXPECT_TRUE(doc.page().items.empty()) << "no half slip";

    QFile log(path("CsekkNyomt.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Log lines end in CRLF; each failure writes three lines, an error, its description and a "-"
    // separator, hence six for the two calls.
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("Ole2TxtError: [sub_id: 1234567]: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("oErr:description: [sub_id: 1234567]: "));
    EXPECT_EQ(lines[2], "-");
    EXPECT_TRUE(lines[3].startsWith("Ole2TxtError: [sub_id: 99]: Nincs ilyen előfizető"));
    // Each failure also records one error event; GETROW counts from 1, so row 1 belongs to the
    // seven-digit subscriber.
    Result events = SQL("SELECT modul, msg, sub_id, type FROM system_events ORDER BY id");
    ASSERT_EQ(events.LASTREC(), 2);
    const Row first = events.GETROW(1);
    EXPECT_EQ(first.text("modul"), "CsekkNyomt()");
    EXPECT_EQ(first.text("msg"),
              "TRY: Nem sikerült csekket nyomtatni a számlára. CsekkNyomt.log -ban olvasható a hiba oka.");
    EXPECT_EQ(first.text("sub_id"), "1234567");
    EXPECT_EQ(first.text("type"), "error");
}

// The lone slips print for the subscriber in G.AKTPARTID; with 123 the slip carries ID000123 under
// the letterhead.
TEST_F(PrintSlip, LoneSlipsAskTheAmountAndPrintUnderTheLetterhead)
{
    G.AKTPARTID = "123";
    print::setPdfFolder(path("PDF"));
    const auto choosePdf = [](QDialog &d) {
        d.findChild<QComboBox *>("Nyomtval")->setCurrentText(print::kPdfPrinter);
        return int(QDialog::Accepted);
    };
    // Scripted inputs and modals are consumed in order: the amount prompt, the printer dialog
    // switched to the PDF printer, then the preview, closed with 0.
    scripted().inputs.push_back(QStringLiteral("7000"));
    scripted().modals.push_back(choosePdf);
    scripted().modals.push_back([](QDialog &) { return 0; });  // the preview
    const QString takszov = ECSEKK();
    ASSERT_FALSE(takszov.isEmpty());
    expectLayout(takszov, {{"Csekk", 8, 200, true}, {"ID000123", 45, 125}, {"***7000 Ft***", 212, 37, true}});

    scripted().inputs.push_back(QStringLiteral("7000"));
    scripted().modals.push_back(choosePdf);
    scripted().modals.push_back([](QDialog &) { return 0; });
    const QString sarga = ESARGACSEKK();
    ASSERT_FALSE(sarga.isEmpty());
    expectLayout(sarga, {{"Csekk", 8, 200, true}, {"***7000***", 200.4, 4}});
    EXPECT_FALSE(QFile::exists(path("sargacsekk_minta.jpg"))) << "a lone yellow cheque prints without the form";

    // A missing input is a cancelled amount prompt, so no dialog follows and no PDF path is
    // returned.
    scripted().inputs.push_back(std::nullopt);  // cancelled: nothing printed
    EXPECT_TRUE(ECSEKK().isEmpty());
    // The PDF folder and desk subscriber are global, so they are reset for the tests that follow.
    print::setPdfFolder({});
    G.AKTPARTID.clear();
}
