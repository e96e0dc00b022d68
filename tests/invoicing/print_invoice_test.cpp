// Invoice printing on the real server: reading the print lines, the layouts
// read back from the PDFs of both renderers, page breaks, totals, the VAT
// summary, the balance, the older layouts and the print counters.
#include "invoicing/szlanyom.h"
#include "invoicing/szlanyomtatas.h"
#include "platform/print_printers.h"
#include "tests/invoicing/print_fixture.h"

#include "data/bproci.h"
#include "platform/os.h"
#include "platform/text.h"

#include <QFile>
#include <QRegularExpression>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Width of `n` blanks at size 7: the VAT rate stands right-aligned in ten characters.
double blanks(int n)
{
    // The VAT labels are offset from column 8 by this width: a rate right-aligned in ten
    // characters leaves 8 blanks before "27" and 9 before "5".
    return print::textWidthMm(QString(n, u' '), print::font(7));
}

// Renders through the version-dispatching readers and layouts, so each test only has to choose the
// table and PrintVersion when it inserts the invoice.
class PrintInvoice : public PrintFixture {
protected:
    // Renders the invoice with the layout of its version.
    print::Document render(const QString &number, SzlaNyomBeallitas b = {})
    {
        print::Document doc;
        // The version stored on the invoice's lines selects both the line reader and the layout; b
        // defaults to SzlaNyomBeallitas's own settings.
        std::vector<SzlaSor> sorok = szlaSorokVerzioSzerint(number, PrintVersion(number));
        szlaNyomVerzioSzerint(doc, PrintVersion(number), sorok, b);
        return doc;
    }
};

}  // namespace

TEST_F(PrintInvoice, LinesComeFromTheLedgerElseTheArchiveWithTheirVersion)
{
    // The line has an empty ITJ code and unit but a comment, so the reader's substitutes for empty
    // fields can be checked.
    invoice("500001", {{"Kábel TV alapcsomag", 1, 5000, 27, "", "", "2024.01"}});
    exec("UPDATE invoiceheaders SET groupMemberTaxNumber='87654321-2-02' WHERE bizszam=500001");
    invoice("400001", {{"Internet", 2, 1000}, {"Kábel TV", 1, 3000}}, "2019.05.10", 1, "invoices_archive");

    // The current reader builds helyCim from the location's city, street and house number, and
    // takes oszlop from the location row.
    const std::vector<SzlaSor> current = SZLAFORG2020("500001");
    ASSERT_EQ(current.size(), 1u);
    const SzlaSor &s = current.front();
    EXPECT_EQ(s.helyCim, "Mohács Kossuth utca 12");
    EXPECT_EQ(s.oszlop, "Oszlop 7");
    EXPECT_EQ(s.me, "Perc") << "an empty unit";
    EXPECT_EQ(s.itj, "64.20") << "an empty code";
    EXPECT_EQ(s.comment, "2024.01");
    EXPECT_EQ(s.subId, "123");
    EXPECT_EQ(s.datum, today());
    EXPECT_EQ(s.csoportAdoszam, "87654321-2-02");
    EXPECT_EQ(PrintVersion("500001"), 3);

    // The archive reader keeps the lines in the order they were inserted, and its results leave
    // the header-only fields empty.
    const std::vector<SzlaSor> archived = SZLAFORG("400001");
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(archived[0].cikk, "Internet");
    EXPECT_EQ(archived[1].cikk, "Kábel TV");
    EXPECT_TRUE(archived[0].csoportAdoszam.isEmpty()) << "the version 1 reader has no header fields";
    EXPECT_EQ(PrintVersion("400001"), 1);
    // An unknown number yields version 0 and an empty line list instead of an error.
    EXPECT_EQ(PrintVersion("999999"), 0);
    EXPECT_TRUE(SZLAFORG2020("999999").empty());
}

TEST_F(PrintInvoice, FooterTextsAreReadAsWindows1250OrAsValidUtf8)
{
    // The lower-case file name is still found, and CRLF-terminated lines come back without their
    // terminators and decoded to the same UTF-8 text as the second file.
    QFile cp1250(path("szamla.txt"));  // found whatever the case of its name
    ASSERT_TRUE(cp1250.open(QIODevice::WriteOnly));
    cp1250.write(QByteArray::fromStdString(toCp1250("Fizetési határidő: 8 nap\r\nŐrizze meg!\r\n")));
    cp1250.close();
    QFile utf8(path("SZAMLA2.TXT"));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write("Köszönjük, hogy minket választott!\r\n");
    utf8.close();
    EXPECT_EQ(SZLADUMA(), (std::vector<std::string>{"Fizetési határidő: 8 nap", "Őrizze meg!"}));
    EXPECT_EQ(SZLADUMA2(), (std::vector<std::string>{"Köszönjük, hogy minket választott!"}));
}

TEST_F(PrintInvoice, Layout2020PlacesEveryPartWithBothRenderers)
{
    // The gross 5000 at 27% splits into 5000 / 1.27 = 3937.01 net and 1062.99 VAT; 2 × 1000.5
    // gives 2001, so the invoice totals 7001.
    invoice("500001", {{"Kábel TV alapcsomag", 1, 5000, 27, "SZJ 61.10.1", "hó", "2024.01"},
                       {"Internet 20M", 2, 1000.5, 5, "61.20", "hó", ""}});
    payment("800001", QDate::currentDate().addDays(-3).toString("yyyy.MM.dd"), 2000.4);
    // An empty footer file contributes no lines, which keeps the rows of the balance and slip
    // fixed.
    QFile(path("SZAMLA.TXT")).open(QIODevice::WriteOnly);  // no footer lines
    SzlaNyomBeallitas b;
    b.novel = false;
    const auto files = renderBoth(render("500001", b));
    // Lines from row 70: the location, then one line each 3 mm.
    expectLayoutBoth(files, {
        {"S z á m l a", 8, 200, true},
        {"eredetivel egyező másolat", 15, 200, true},
        {"Számlaszám: 500001", 20, 200, true},
        {"Kelvos Kábel Kft.", 5, 32},
        {"Bankszámla: 11731001-20012345-00000005", 19, 32},
        {"Kiss Ödön", 42, 115},
        {"7700, Mohács", 47, 115},
        {"Kossuth utca 12", 51, 115},
        {"Ügyfélszám:", 39, 8},
        {"ID000123", 39, 34},
        {"IDS10001238", 46, 60},
        {"Számla kelte:", 51, 8},
        {today(), 51, 34},
        {"Havi díj", 59, 25},
        {"Szolgáltatás helye: Mohács Kossuth utca 12 Oszlop 7", 70, 8},
        {"61.10.1", 74, 8},
        {"Kábel TV alapcsomag (2024.01)", 74, 20},
        {"27", 74, 90, true},
        {"3 937.01", 74, 140, true},
        {"1 062.99", 74, 178, true},
        {"5 000.00", 74, 200, true},
        {"Internet 20M", 77, 20},
        {"2 001.00", 77, 200, true},
        {"Számla összege:", 82, 135},
        {"7 001 Ft", 82, 200, true},
        {"Azaz, hétezer-egy Ft", 88, 200, true},
        {"Számlaösszesítő", 82, 8},
        {"27%-os ÁFA:", 87, 8 + blanks(8)},
        {"5%-os ÁFA:", 91, 8 + blanks(9)},
        {"5 000", 87, 70, true},
        {"1 906", 91, 40, true},
        {"Utolsó befizetés dátuma:", 101, 8},
        {"Aktuális egyenleg, befizetendo:5 001 Ft", 101, 200, true},
        // The slip: the debt of 5 001 (7 001 invoiced, 2 000.4 paid).
        {"***5001 Ft***", 212, 37, true},
        {"ötezer-egy forint", 220, 71},
        {"Ügyfélszám: ID000123", 232, 105},
        {"IDS10001238", 239, 105},
        {"*ID000123*", 238.5, 84.4 - print::textWidthMm(QStringLiteral("*ID000123*"), print::font(6)) / 2},
        {"Kiss Ödön", 256, 135},
        {"Kelvos Kábel Kft.", 272, 8},
    });
}

TEST_F(PrintInvoice, FirstCountedPrintIsTheOriginalAndPreviewsNeverCount)
{
    invoice("500001", {{"Kábel TV", 1, 5000}, {"Internet", 1, 3000}});
    G.AUSER.rights = "0011";  // invoicing at level 1 ...
    G.AUSER.machine = computerName();  // ... on this computer
    // Each call prints invoice 500001 to its own file on the PDF printer, fails the test if
    // EGYSZLANYOM reports failure, and returns the text read back.
    const auto print = [&](int mode, bool noIncrement, const QString &file) {
        SzlaNyomtatas job;
        job.mode = mode;
        job.noIncrement = noIncrement;
        job.number = "500001";
        job.printer = print::kPdfPrinter;
        job.outFile = path(file);
        EXPECT_TRUE(EGYSZLANYOM(job).ok) << scripted().log.join(" | ").toStdString();
        return pdfText(job.outFile, false);
    };
    // Pairs the lowest counter among the invoice's lines with the header's counter, so one line
    // left behind would show up.
    const auto counters = [] {
        return std::pair(counter("SELECT MIN(nyomtatva) FROM invoices WHERE biz='500001' AND jel='S'"),
                         counter("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=500001"));
    };

    // Mode 2 is the preview: it is marked Próba, uses the copy wording and leaves both counters at
    // 0.
    const QString preview = print(2, false, "preview.pdf");
    EXPECT_TRUE(preview.contains("Próba"));
    EXPECT_TRUE(preview.contains("eredetivel egyező másolat"));
    EXPECT_EQ(counters(), std::pair(0, 0));

    // The first counted print (mode 1) is the only one worded as the original, and it raises both
    // counters to 1.
    const QString first = print(1, false, "first.pdf");
    // The spaced title reads back as one word.
    EXPECT_TRUE(first.contains(QRegularExpression("^Számla$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(first.contains("eredeti példány"));
    EXPECT_EQ(counters(), std::pair(1, 1));

    // A second counted print uses the copy wording and counts again; with noIncrement it prints as
    // a copy but counts nothing, so both counters stay at 2.
    EXPECT_TRUE(print(1, false, "second.pdf").contains("eredetivel egyező másolat"));
    EXPECT_FALSE(print(1, true, "uncounted.pdf").contains("eredeti példány"));
    EXPECT_EQ(counters(), std::pair(2, 2)) << "NoIncrement counts nothing";

    // Refusals: nothing printed, nothing counted.
    EXPECT_FALSE(EGYSZLANYOM(1, {}, "999999").ok);
    EXPECT_FALSE(EGYSZLANYOM(1).ok);
    EXPECT_EQ(scripted().messages, QStringList({"A kért számlaszámot nem találom az adatbázisban!", "Válassz számlát !"}));
    G.AUSER.rights = "0013";
    EXPECT_FALSE(EGYSZLANYOM(2, {}, "500001").ok) << "a preview needs invoicing at level 1 or 2";
    EXPECT_EQ(counters(), std::pair(2, 2));
}

TEST_F(PrintInvoice, SixtyLinesAtOneLocationBreakAfterLine58)
{
    std::vector<LineSpec> lines;
    // Names are zero-padded to two digits, so each line reads back as the two words "Tétel" and
    // its number.
    for (int i = 1; i <= 60; ++i)
        lines.push_back({QString("Tétel %1").arg(i, 2, 10, QChar('0')).toStdString(), 1, 100});
    invoice("500001", lines);
    const print::Document doc = render("500001");
    ASSERT_EQ(doc.pageCount(), 2);
    expectLayoutBoth(renderBoth(doc), {
        {"Tétel 01", 74, 20},
        {"Tétel 58", 74 + 57 * 3, 20},
        {"1. oldal vége, folytatás a következo lapon", 258, 200, true},
        {"Számlaszám: 500001", 20, 200, true, 2},
        {"500001 sz. számla folytatása", 70, 8, false, 2},
        {"Tétel 59", 74, 20, false, 2},
        {"Tétel 60", 77, 20, false, 2},
        {"Számla összege:", 82, 135, false, 2},
        {"***6000 Ft***", 212, 37, true, 2},
    });
    // Also checks at word level that the "59" of the page-2 line is found on page 2.
    EXPECT_EQ(findWord(pdfWords(path("haru.pdf")), "59").page, 2);
}

TEST_F(PrintInvoice, BalanceOnItsIssueDayOnlyRoundedToWholeForints)
{
    // Issued last month: no balance line; the slip carries the debt up to the issue date.
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString("yyyy.MM.dd");
    // Without a balance line the slip carries the debt counted up to the issue date, so the 50000
    // paid today is left out and the small remainder rounds to 0.
    invoice("500001", {{"Kábel TV", 1, 1000.35}}, lastMonth);
    payment("800001", lastMonth, 1000);
    payment("800002", today(), 50000);  // after the issue date: counts for neither
    QString text = pdfText(renderBoth(render("500001")).first);
    EXPECT_FALSE(text.contains("Aktuális egyenleg"));
    EXPECT_TRUE(text.contains("***0 Ft***")) << "-0.35 owes nothing";
    EXPECT_TRUE(text.contains("nulla forint"));

    // Today: 0.4 overpaid rounds to 0, which is not an overpayment.
    invoice("500002", {{"Internet", 1, 2000}});
    // The amount is chosen so that all payments total 3000.8 against 3000.35 invoiced; the credit
    // of less than half a forint rounds to 0 and prints as a balance of 0 Ft.
    payment("800003", today(), 2000.4 - 50000 - 1000 + 1000.35 + 0.05);
    const auto files = renderBoth(render("500002"));
    expectLayoutBoth(files, {{"Aktuális egyenleg, befizetendo:0 Ft", 94, 200, true}, {"***0 Ft***", 212, 37, true}});
}

TEST_F(PrintInvoice, PdfLayoutTakesTheBracketedPositions)
{
    invoice("500001", {{"Kábel TV", 1, 7000}});
    exec("UPDATE invoiceheaders SET groupMemberTaxNumber='87654321-2-02' WHERE bizszam=500001");
    exec("UPDATE invoices SET adoszam='12345678-2-02' WHERE biz='500001'");
    SzlaNyomBeallitas b;
    // Mode 3 with pdf set takes the PDF positions: the company block starts at row 8, column 37
    // instead of 5, 32, and the slip amount moves from row 212 to 215.
    b.mode = 3;
    b.pdf = true;
    b.novel = false;
    b.csekkFajta = kSargaCsekk;  // PDF output gets the TAKSZÖV slip whatever the kind
    expectLayoutBoth(renderBoth(render("500001", b)), {
        {"S z á m l a", 8, 200, true},
        {"Kelvos Kábel Kft.", 8, 37},
        {"Adószám: 12345676-2-02", 16, 37},
        {"Befizetőazonosító:", 47, 60},
        {"IDS10001238", 52, 60},
        {"Adószám:", 58, 115},  // the group member's number runs on without "; "
        {"87654321-2-02", 58, 148 + print::textWidthMm(QStringLiteral("Csoport tag adószáma: "), print::font(8, true))},
        {"***7000 Ft***", 215, 37, true},
        {"hétezer- forint", 223, 9},
        {"Ügyfélszám: ID000123", 235, 105},
        {"IDS10001238", 243, 105},
        {"Kiss Ödön", 258, 135},
        {"Kelvos Kábel Kft.", 275, 8},
    });
}

TEST_F(PrintInvoice, OlderLayoutsByPrintVersion)
{
    // Version 2: telephone traffic summed per calling number after the other lines.
    invoice("450001",
            {{"Kábel TV", 1, 5000},
             {"0669123456 helyi hívás", 1, 127, 27, "64.20.11", "perc", "2019.04"},
             {"0669123456 mobil hívás", 1, 254, 27, "64.20.12.1", "perc", ""}},
            "2019.05.10", 2, "invoices_archive");
    const auto v2 = renderBoth(render("450001"));
    expectLayoutBoth(v2, {
        {"Kábel TV", 74, 25},
        {"5 000", 74, 200, true},
        {"Telefon forgalmi díj - 0669123456", 77, 25},
        {"2019.04", 77, 60},
        {"HÓ", 77, 115},
        {"381", 77, 200, true},
        {"300.00", 77, 160, true},
        {"Utolsó befizetés dátuma:", 97, 8},
        {"Telefon részletező:", 117, 8},
    });
    EXPECT_FALSE(pdfText(v2.first).contains("helyi hívás"));
    EXPECT_FALSE(pdfText(v2.first).contains("Aktuális egyenleg")) << "not on its issue day";

    // Version 1: no location text, 4 mm steps, its own summary title, the balance always.
    invoice("400001", {{"Kábel TV", 1, 5000, 27, "", "", "nem nyomtatott"}, {"Internet", 1, 3000}}, "2014.05.10", 1,
            "invoices_archive");
    const auto v1 = renderBoth(render("400001"));
    expectLayoutBoth(v1, {
        {"Szolgáltatás helye: Mohács Kossuth utca 12", 70, 8},
        {"Kábel TV", 74, 25},
        {"Internet", 78, 25},
        {"Számlaösszesíto", 84, 150},
        {"Aktuális egyenleg, befizetendo:0 Ft", 99, 200, true},
    });
    EXPECT_FALSE(pdfText(v1.first).contains("Oszlop 7"));
    EXPECT_FALSE(pdfText(v1.first).contains("nem nyomtatott"));
}

TEST_F(PrintInvoice, TelephoneSummaryInThreeColumns)
{
    invoice("500001", {{"Telefon forgalom", 1, 1000}});
    // Twelve 150-second calls in group H at zero price, each shown as 2 whole minutes, plus two KD
    // rows of 2 × 10 and 3 × 10 that the summary merges into one Kapcsolási díj line of quantity 5
    // and gross 50 × 1.27 = 63.5, giving 13 rows.
    for (int i = 1; i <= 12; ++i)
        exec("INSERT INTO nf_invoices (sub_id, telszam, a_number, description, quantity, unit_price, netto, vat_key,"
             " INVOICE_GROUP_1, invoice_biz) VALUES (123, '69123456', '0669123456', 'Hívás " +
             QString("%1").arg(i, 2, 10, QChar('0')).toStdString() + "', 150, 0, 0, '27', 'H', '500001')");
    exec("INSERT INTO nf_invoices (sub_id, telszam, a_number, description, quantity, unit_price, netto, vat_key,"
         " INVOICE_GROUP_1, TARIFF_PACKAGE, invoice_biz) VALUES (123, '69123456', '0669123456', 'x', 2, 10, 20, '27',"
         " 'KD', 'Alap', '500001'), (123, '69123456', '0669123456', 'y', 3, 10, 30, '27', 'KD', 'Alap', '500001')");
    const std::vector<TelefonSor> rows = TELFELGYUJTNYOMTATNI2020("500001");
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0].leiras, "Hívás 01");
    EXPECT_EQ(rows[0].mennyiseg, 2) << "150 seconds are 2 whole minutes";
    EXPECT_EQ(rows[12].leiras, "Kapcsolási díj");
    EXPECT_EQ(rows[12].mennyiseg, 5);
    EXPECT_DOUBLE_EQ(rows[12].brutto, 63.5);

    // Heading after the (empty) footer texts, entries 1-10 at column 8, 11 onward at 67.
    QFile(path("SZAMLA.TXT")).open(QIODevice::WriteOnly);
    QFile(path("SZAMLA2.TXT")).open(QIODevice::WriteOnly);
    expectLayoutBoth(renderBoth(render("500001")), {
        {"Telefon részletező:", 101, 8},
        {"0669123456", 104, 8},
        {"Hívás 01", 107, 8},
        {"Hívás 10", 134, 8},
        {"0669123456", 104, 67},
        {"Hívás 11", 107, 67},
        {"Kapcsolási díj", 113, 67},
        {"63.50", 113, 67 + 55, true},
    });
}
