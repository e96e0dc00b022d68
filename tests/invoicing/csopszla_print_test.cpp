// The batch print: which invoices of which runs are printed, how they are
// laid out and counted, the print grid with its colours and export, and
// kelvos-admin batch print. PDFs of the pseudo-printer are read back.
#include "invoicing/csopszla_nyomtat.h"
#include "platform/office.h"
#include "platform/print_printers.h"
#include "tests/invoicing/print_fixture.h"
#include "tests/support/admin_process.h"

#include <QCommandLineParser>
#include <QDialog>
#include <QDir>

using namespace kelvos;
using namespace kelvos::test;
using kelvos::test::AdminRun;

namespace {

// Holds the path the opener stub in the grid export test receives, so the test can compare it with
// the exported file.
QString g_opened;

// Each test's PDFs go to its own "pdf" folder under the fixture path and are read back from there.
class BatchPrint : public PrintFixture {
protected:
    QString out;

    void SetUp() override
    {
        PrintFixture::SetUp();
        out = path("pdf");
        QDir().mkpath(out);
        print::setPdfFolder(out);
    }
    void TearDown() override
    {
        // Resets the PDF folder and the opener before the base teardown so no later test prints
        // into this folder or keeps the stub.
        print::setPdfFolder({});
        office::setOpener(nullptr);
        PrintFixture::TearDown();
    }

    // A finished run of Mohács in 2026/03, marked for print or not.
    long long run(bool marked, const std::string &lists = "")
    {
        // Uses the first city, 2026 and month '03', and status 1 (finished). An empty `lists`
        // stores NULL in jovairtak; otherwise the text is stored quoted. Returns the new row's id,
        // used as the run id below.
        return exec("INSERT INTO cities_for_invoices (city_id, status, year, month, to_print, jovairtak) VALUES "
                    "((SELECT id FROM cities LIMIT 1), 1, '2026', '03', " + std::string(marked ? "1" : "0") + ", " +
                    (lists.empty() ? "NULL" : sqlQuote(lists)) + ")");
    }
    // A batch invoice of the run with the delivery mode; the run counts it.
    void batchInvoice(const std::string &number, long long runId, const std::string &mode, int version = 3)
    {
        // One 5000 line dated 2026.03.05, print version 3 unless given.
        invoice(number, {{"Kábel TV", 1, 5000}}, "2026.03.05", version, "invoices", mode);
        exec("UPDATE invoiceheaders SET keszites_mod='csoportos', cities_for_invoices_id=" + std::to_string(runId) +
             " WHERE bizszam=" + number);
        // The mode is lower-cased into a column name, so "Dijbeszedo" bumps count_inv_dijbeszedo.
        // Only modes that have such a column can be passed.
        exec("UPDATE cities_for_invoices SET count_invoices=count_invoices+1, count_inv_" + QString::fromStdString(mode).toLower().toStdString() +
             "=count_inv_" + QString::fromStdString(mode).toLower().toStdString() + "+1 WHERE id=" + std::to_string(runId));
    }
    static CsopNyomtatas job(const QStringList &modes)
    {
        // A print of 2026/03 for `modes` on the PDF printer. Every other option keeps its default,
        // and by default a slip is printed, as the first print test's count of four labels shows.
        CsopNyomtatas j;
        j.year = 2026;
        j.month = 3;
        j.modes = modes;
        j.printer = print::kPdfPrinter;
        return j;
    }
    static int num(const std::string &sql) { return counter(sql.c_str()); }
    static int printedHeader(const std::string &number)
    {
        // Reads the header's nyomtatva flag: 0 before printing, 1 after.
        return num("SELECT nyomtatva FROM invoiceheaders WHERE bizszam=" + number);
    }
};

}  // namespace

TEST_F(BatchPrint, MarkedRunsPrintTheirNeverPrintedInvoicesOfTheTickedModesOnceAndCountThem)
{
    const long long marked = run(true), unmarked = run(false);
    batchInvoice("500001", marked, "Posta");
    batchInvoice("500002", marked, "Posta");
    batchInvoice("500003", marked, "Dijbeszedo");
    batchInvoice("500004", marked, "Email");
    batchInvoice("500005", unmarked, "Posta");
    // A credit note that keeps its run id is no invoice of the run.
    batchInvoice("500006", marked, "Posta");
    exec("UPDATE invoiceheaders SET tipus='JOVAIR' WHERE bizszam=500006");

    // Posta and Email are ticked. Only the two post invoices of the marked run qualify: Díjbeszedő
    // is not ticked, the unmarked run is skipped, the credit note is excluded, and e-mail produces
    // no document.
    const CsopNyomtatasEredmeny first = PRINTBYDELIVERYMODES(job({"Posta", "Email"}));
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.join(" | ").toStdString();
    EXPECT_EQ(first.invoices, 2);
    ASSERT_EQ(first.files.size(), 1) << "one document per run, none for e-mail";
    const QString text = pdfText(first.files.first(), false);
    EXPECT_TRUE(text.contains("500001") && text.contains("500002"));
    EXPECT_EQ(text.count("eredeti példány"), 2);
    // The label stands in the invoice's heading and again on its slip.
    EXPECT_EQ(text.count("Befizetőazonosító:"), 4) << "a slip under each invoice";
    for (const char *absent : {"500003", "500004", "500005", "500006"})
        EXPECT_FALSE(text.contains(absent)) << absent;

    EXPECT_EQ(printedHeader("500001"), 1);
    // Besides the header, the invoice lines of the printed invoice with jel='S' are flagged as
    // printed.
    EXPECT_EQ(num("SELECT MIN(nyomtatva) FROM invoices WHERE biz='500002' AND jel='S'"), 1);
    EXPECT_EQ(printedHeader("500005"), 0);
    // Only the marked run's post print counter moves, by the two invoices printed.
    EXPECT_EQ(num("SELECT count_prn_posta FROM cities_for_invoices WHERE id=" + std::to_string(marked)), 2);
    EXPECT_EQ(num("SELECT count_prn_posta FROM cities_for_invoices WHERE id=" + std::to_string(unmarked)), 0);

    const CsopNyomtatasEredmeny again = PRINTBYDELIVERYMODES(job({"Posta"}));
    EXPECT_EQ(again.invoices, 0) << "a printed invoice is not printed again";
    EXPECT_TRUE(again.files.isEmpty());
    EXPECT_EQ(printedHeader("500001"), 1);
}

TEST_F(BatchPrint, OptionsShapeThePrintAndATrialCountsNothing)
{
    const long long r = run(true);
    batchInvoice("500001", r, "Kihordo");

    CsopNyomtatas trial = job({"Kihordo"});
    trial.proba = true;
    trial.csekk = false;
    // The queued modal answers the trial's preview dialog with 0, closing it without printing.
    scripted().modals.push_back([](QDialog &) { return 0; });  // the preview, closed
    const CsopNyomtatasEredmeny preview = PRINTBYDELIVERYMODES(trial);
    ASSERT_EQ(preview.files.size(), 1);
    const QString text = pdfText(preview.files.first(), false);
    EXPECT_TRUE(text.contains("Próba"));
    // With `csekk` off, only the heading carries the label, so one per invoice.
    EXPECT_EQ(text.count("Befizetőazonosító:"), 1) << "no slip without \"Csekk a számlán\"";
    // A trial still writes a PDF marked "Próba" but sets no flag on header or lines and leaves the
    // counter at 0.
    EXPECT_EQ(printedHeader("500001"), 0);
    EXPECT_EQ(num("SELECT MIN(nyomtatva) FROM invoices WHERE biz='500001' AND jel='S'"), 0);
    EXPECT_EQ(num("SELECT count_prn_kihordo FROM cities_for_invoices"), 0);

    const CsopNyomtatasEredmeny printed = PRINTBYDELIVERYMODES(job({"Kihordo"}));
    ASSERT_EQ(printed.files.size(), 1);
    // The real print keeps the default slip, giving two labels for the one invoice, and counts it.
    EXPECT_EQ(pdfText(printed.files.first(), false).count("Befizetőazonosító:"), 2);
    EXPECT_EQ(num("SELECT count_prn_kihordo FROM cities_for_invoices"), 1);
}

TEST_F(BatchPrint, LayoutFollowsThePrintVersionAndTheNumberOnlyWithoutOne)
{
    const long long r = run(true);
    struct Case {
        std::string number;
        int version;
        bool intermediate;
    };
    // Version 0 leaves the layout to the invoice number: 462809 gets the intermediate layout and
    // 462810 does not. Version 3 does not, version 2 does.
    for (const Case &c : {Case{"462809", 0, true}, Case{"462810", 0, false}, Case{"450001", 3, false},
                          Case{"470001", 2, true}}) {
        // The second line is telephone traffic for the calling number 0669123456 in period
        // 2026.02; the assertions look for it by that number.
        invoice(c.number, {{"Kábel TV", 1, 5000}, {"0669123456 helyi hívás", 1, 127, 27, "64.20.11", "perc", "2026.02"}},
                "2026.03.05", c.version, "invoices", "Egyeb");
        exec("UPDATE invoiceheaders SET keszites_mod='csoportos', cities_for_invoices_id=" + std::to_string(r) +
             " WHERE bizszam=" + c.number);
        // Each case adds one invoice to the same marked run. The earlier ones are already printed
        // and are not printed again, so the single file holds only this case's invoice.
        const CsopNyomtatasEredmeny result = PRINTBYDELIVERYMODES(job({"Egyeb"}));
        ASSERT_EQ(result.files.size(), 1) << c.number;
        const QString text = pdfText(result.files.first(), false);
        // The intermediate layout sums telephone traffic per calling number.
        EXPECT_EQ(text.contains("Telefon forgalmi díj - 0669123456"), c.intermediate) << c.number;
        EXPECT_EQ(text.contains("helyi hívás"), !c.intermediate) << c.number;
    }
}

TEST_F(BatchPrint, GroupRowsPrintTheirListedInvoicesOfTheTickedModesOnTheirOwnCounter)
{
    // Invoices of the list, made outside a batch run.
    invoice("500011", {{"Kábel TV", 1, 5000}}, "2026.03.05", 3, "invoices", "Posta");
    invoice("500012", {{"Kábel TV", 1, 5000}}, "2026.03.05", 3, "invoices", "Kihordo");
    // The list has spaces and an entry that is not a number. The print still reports no errors and
    // prints the listed Posta invoice.
    const long long group = run(true, "500011, 500012,x;DROP");
    const long long unmarked = run(false, "500011");

    const CsopNyomtatasEredmeny result = PRINTBYDELIVERYMODES(job({"Posta"}));
    EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join(" | ").toStdString();
    EXPECT_EQ(result.invoices, 1);
    EXPECT_EQ(printedHeader("500011"), 1);
    // 500012 is delivered by Kihordo, which is not ticked, so it stays unprinted.
    EXPECT_EQ(printedHeader("500012"), 0);
    EXPECT_EQ(num("SELECT count_prn_jovairtak FROM cities_for_invoices WHERE id=" + std::to_string(group)), 1);
    // A list row counts its prints on count_prn_jovairtak, not on the per-mode or batch counters.
    EXPECT_EQ(num("SELECT count_prn_posta + count_prn_csopszlazva FROM cities_for_invoices WHERE id=" +
                  std::to_string(group)), 0);
    // The unmarked row lists the same invoice but gets nothing, since 500011 was printed through
    // the marked row.
    EXPECT_EQ(num("SELECT count_prn_jovairtak FROM cities_for_invoices WHERE id=" + std::to_string(unmarked)), 0);
}

TEST_F(BatchPrint, GridCountsWhatIsLeftColoursItAndExportsTheColours)
{
    const long long a = run(true), b = run(false, "500001");
    batchInvoice("500001", a, "Posta");
    batchInvoice("500002", a, "Posta");
    batchInvoice("500003", a, "Dijbeszedo");
    // Overrides the counters so the run shows 5 made and 2 printed by post.
    exec("UPDATE cities_for_invoices SET count_prn_posta=2, count_invoices=5 WHERE id=" + std::to_string(a));
    exec("UPDATE cities_for_invoices SET count_invoices=1, count_prn_jovairtak=1 WHERE id=" + std::to_string(b));
    run(true);
    // Moves the third run to April, so the March grid has two data rows.
    exec("UPDATE cities_for_invoices SET month='04' WHERE id=LAST_INSERT_ID()");  // another month

    NyomtatandoRacs grid = GRID_FILL_PRN_SRC(2026, 3);
    ASSERT_EQ(grid.rows.size(), 5u) << "heading, two runs, \"=====\" and \"Össz.:\"";
    EXPECT_EQ(grid.rows[0].size(), 30u);
    const auto &first = grid.rows[1];
    EXPECT_EQ(first[0], QString::number(a));
    // "X" in column 2 marks a run flagged for print.
    EXPECT_EQ(first[2], "X");
    EXPECT_EQ(first[3], "Mohács");
    // Column 5 holds the invoices made and column 6 those printed. The totals row sums them: 5+1 =
    // 6 and 2+1 = 3.
    EXPECT_EQ(first[5], "5");
    EXPECT_EQ(first[6], "2");
    EXPECT_EQ(grid.rows[2][3], "JÓVÁÍRTAK");
    EXPECT_EQ(grid.rows[3][3], "=====");
    EXPECT_EQ(grid.rows[4][3], "Össz.:");
    EXPECT_EQ(grid.rows[4][5], "6");
    EXPECT_EQ(grid.rows[4][6], "3");
    // Posta (made, printed) at 13/14 and Díjbeszedő at 9/10: done green, behind red.
    EXPECT_EQ(grid.rows[1][13], "2");
    EXPECT_EQ(grid.background[1][14], QColor(0xC0, 0xF0, 0xC0));
    EXPECT_EQ(grid.background[1][10], QColor(0xFF, 0xC0, 0xC0));
    // Made minus printed: 6 - 3 = 3 invoices left to print, which the status text repeats.
    EXPECT_EQ(meg_nyomtatando(grid), 3);
    EXPECT_EQ(nyomtatasAllapot(grid).text, "Nyomtatandó számlák: 3 darab");

    // The stub reports success and records the path instead of opening the file.
    office::setOpener([](const QString &p) { g_opened = p; return true; });
    const QString xlsx = exportPrnGrid(grid);
    ASSERT_FALSE(xlsx.isEmpty());
    EXPECT_EQ(g_opened, xlsx);
    // The red of the behind-schedule cells, C0C0 on FF with full alpha, must reach the workbook's
    // styles.
    EXPECT_TRUE(zipPart(xlsx, "xl/styles.xml").contains("FFFFC0C0"));
    EXPECT_TRUE(zipPart(xlsx, "xl/sharedStrings.xml").contains("JÓVÁÍRTAK"));

    // Clears every March run's flag, then sets only the list row, so the X moves from the first
    // row to the second.
    ASSERT_TRUE(setAllToPrint(2026, 3, false));
    ASSERT_TRUE(toggleToPrint(b));
    grid = GRID_FILL_PRN_SRC(2026, 3);
    EXPECT_EQ(grid.rows[1][2], "");
    EXPECT_EQ(grid.rows[2][2], "X");
    // No WHERE clause, so every run row's print counters change, the April one included, enough
    // for the status to report everything printed.
    exec("UPDATE cities_for_invoices SET count_prn_dijbeszedo=1, count_prn_posta=4");
    EXPECT_EQ(nyomtatasAllapot(GRID_FILL_PRN_SRC(2026, 3)).text, "Az eddig elkészült számlák ki lettek nyomtatva. ");
}

TEST_F(BatchPrint, CommandPrintsThroughThePdfPrinterIntoTheFolderAndRefusesBadArguments)
{
    const long long r = run(true);
    batchInvoice("500001", r, "SargaCsekk");
    // Builds the options as kelvos-admin does, parses them after the program name and "batch
    // print", and returns the command's exit code.
    const auto command = [](const QStringList &args) {
        QCommandLineParser p;
        p.addOption(QCommandLineOption("year", "year", "value"));
        p.addOption(QCommandLineOption("month", "month", "value"));
        addBatchPrintOptions(p);
        p.parse(QStringList{"kelvos-admin", "batch", "print"} + args);
        return batchPrintCommand(p);
    };
    const QString folder = path("kimenet");
    // Exit code 2 for an unknown mode, then for month 13, then for a missing --pdf-folder. None of
    // them prints.
    EXPECT_EQ(command({"--year", "2026", "--month", "3", "--modes", "Posta,Levél", "--pdf-folder", folder}), 2);
    EXPECT_EQ(command({"--year", "2026", "--month", "13", "--modes", "Posta", "--pdf-folder", folder}), 2);
    EXPECT_EQ(command({"--year", "2026", "--month", "3", "--modes", "Posta"}), 2);

    scripted().modals.push_back([](QDialog &) { return 0; });
    // The trial answers its preview through the queued modal, exits 0 and flags nothing.
    EXPECT_EQ(command({"--year", "2026", "--month", "3", "--modes", "Posta,SargaCsekk", "--trial", "--pdf-folder",
                       folder}),
              0);
    EXPECT_EQ(printedHeader("500001"), 0);
    // The real print as an operator's script runs it.
    if (!QFile::exists(adminProgram()))
        GTEST_SKIP() << "kelvos-admin is not built";
    const AdminRun printed = runAdmin({"batch", "print", "--year", "2026", "--month", "3", "--modes", "SargaCsekk",
                                       "--no-slip", "--pdf-folder", folder},
                                      {path("admin"), db.name(), home.path()});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    // The count is right-aligned in front of the message.
    EXPECT_EQ(printed.out, "         1 db számla került nyomtatásra\n");
    EXPECT_EQ(printedHeader("500001"), 1);
    const QStringList files = QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    // Both the trial's and the real print's PDFs land in the one folder, listed by name.
    ASSERT_EQ(files.size(), 2) << "the trial's and the print's";
    for (const QString &f : files)
        EXPECT_TRUE(pdfText(QDir(folder).filePath(f), false).contains("500001"));
}
