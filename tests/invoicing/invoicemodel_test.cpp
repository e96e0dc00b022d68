/*
 * Tests the invoice model against a fresh database. It covers invoice and payment numbers drawn
 * from counters kept in rendszer, the unique invoice number on headers, and two processes drawing
 * numbers at once. It also covers cash rounding to five forints, header totals summed per VAT rate
 * both in the database and in memory, and the rule for which invoices must be reported. The
 * concurrency test forks children that open their own connections and send each drawn number back
 * through a pipe, one per line.
 */
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "invoicing/invoicemodel.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvos;

namespace {

std::string counterValue(const char *key)
{
    // Reads the first row's Ertek for that counter name; the keys passed here are fixed literals
    // pasted into the query.
    return SQL(std::string("SELECT Ertek FROM rendszer WHERE Azonositonev='") + key + "'").GETROW(1).text("Ertek");
}

// A second workstation: a child process with its own connection drawing
// `count` invoice numbers, written to `out` one per line.
pid_t drawInAnotherProgram(int count, int out)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The parent's connection must stay untouched: keep it alive, unused.
    new std::shared_ptr<Connection>(G.OSERVER);
    G.OSERVER.reset();
    // A child that cannot connect exits with 2, and the parent asserts exit status 0.
    if (!SQL_CONNECT())
        _exit(2);
    SQL_DATABASE_CONNECT();
    std::string numbers;
    for (int i = 0; i < count; ++i)
        numbers += SZLASZAM().toStdString() + "\n";
    (void)!write(out, numbers.data(), numbers.size());
    // _exit skips atexit handlers and static destructors, so the child ends without running any of
    // the parent's teardown.
    _exit(0);
}

}  // namespace

TEST(InvoiceModel, NumbersFollowTheCounterWithoutLeadingZeros)
{
    test::FreshDatabase db;
    SQL("UPDATE rendszer SET Ertek='000463000' WHERE Azonositonev='SzamlaSzam'");
    // The counter '000463000' is read as 463000. The next draw is 463001, and the stored value is
    // rewritten without the zeros.
    EXPECT_EQ(SZLASZAM(), "463001");
    EXPECT_EQ(SZLASZAM(), "463002");
    EXPECT_EQ(counterValue("SzamlaSzam"), "463002");

    const QString payment = BIZSZAM();
    EXPECT_EQ(payment.toLongLong(), 800001);
    EXPECT_EQ(counterValue("BizSzam"), "800001");

    SQL("DELETE FROM rendszer WHERE Azonositonev='BizSzam'");
    EXPECT_EQ(BIZSZAM(), "") << "nothing is drawn without a counter";
}

TEST(InvoiceModel, EmptyCountersOfAFreshCompanyGroupDrawOne)
{
    test::FreshDatabase db;
    // The register window creates the counters of a new group 1 with empty values.
    SQL("UPDATE rendszer SET Ertek='' WHERE Azonositonev='SzamlaSzam'");
    SQL("UPDATE rendszer SET Ertek='  ' WHERE Azonositonev='BizSzam'");
    // Empty and blank counter values count as 0, so the first draws give 1 and then 2.
    EXPECT_EQ(SZLASZAM(), "1");
    EXPECT_EQ(SZLASZAM(), "2");
    EXPECT_EQ(BIZSZAM(), "1");
    EXPECT_EQ(counterValue("SzamlaSzam"), "2");
    EXPECT_EQ(counterValue("BizSzam"), "1");
}

TEST(InvoiceModel, AnInvoiceNumberHasOneHeader)
{
    test::FreshDatabase db;
    ASSERT_FALSE(SQL("INSERT INTO invoiceheaders (bizszam, sub_id) VALUES (463500, 1)").NETERR());
    // A second header with the same bizszam fails, and the count stays at 1.
    EXPECT_TRUE(SQL("INSERT INTO invoiceheaders (bizszam, sub_id) VALUES (463500, 2)").NETERR());
    EXPECT_EQ(SQL("SELECT COUNT(*) FROM invoiceheaders WHERE bizszam=463500").GETROW(1).FIELDGET(1).num(), 1);
}

TEST(InvoiceModel, TwoProgramsDrawingAtOnceNeverShareANumber)
{
    test::FreshDatabase db;
    const long long start = counterValue("SzamlaSzam").empty() ? 0 : std::stoll(counterValue("SzamlaSzam"));
    constexpr int perProgram = 150;
    int pipes[2][2];
    pid_t programs[2];
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(pipe(pipes[p]), 0);
        programs[p] = drawInAnotherProgram(perProgram, pipes[p][1]);
        // The parent closes each write end right after forking, so read() reaches end of file once
        // that child exits.
        close(pipes[p][1]);
    }
    std::set<long long> drawn;
    int total = 0;
    for (int p = 0; p < 2; ++p) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(pipes[p][0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(pipes[p][0]);
        int status = 0;
        waitpid(programs[p], &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Each newline-terminated line holds one number; any text after the last newline would be
        // skipped.
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            drawn.insert(std::stoll(text.substr(at, end - at)));
            ++total;
        }
    }
    EXPECT_EQ(total, 2 * perProgram);
    EXPECT_EQ(drawn.size(), size_t(2 * perProgram)) << "a number was handed out twice";
    // With 300 distinct values, a lowest of start+1 and a highest of start+300 leave no gaps: from
    // a start of 0 the numbers are exactly 1 to 300.
    EXPECT_EQ(*drawn.begin(), start + 1);
    EXPECT_EQ(*drawn.rbegin(), start + 2 * perProgram);
    EXPECT_EQ(counterValue("SzamlaSzam"), std::to_string(start + 2 * perProgram));
}

TEST(InvoiceModel, CashIsRoundedToFiveForints)
{
    // Amounts round to the nearest multiple of 5: 1002 becomes 1000 and 1003 becomes 1005. A half
    // such as 1002.5 goes up, and negatives mirror the positives (-1003 becomes -1005).
    const std::pair<double, double> cases[] = {
        {1002, 1000}, {1002.5, 1005}, {1003, 1005}, {1007, 1005}, {1008, 1010},
        {1000, 1000}, {-1003, -1005}, {-1002, -1000}, {0, 0},
    };
    for (const auto &[amount, rounded] : cases)
        EXPECT_DOUBLE_EQ(KEREKIT5FORINTRA(amount), rounded) << amount;
}

TEST(InvoiceModel, HeaderTotalsComeFromTheLinesPerVatRate)
{
    test::FreshDatabase db;
    SQL("INSERT INTO invoiceheaders (id, bizszam, sub_id, kelt) VALUES (7, 463100, 1, '2026-12-01')");
    struct Line { double db, ft, afa; };
    // Gross per line is db × ft. At 27 % that is 5080 + 2540 − 635 = 6985, and at 5 % it is 2100.
    // Net is 6985 / 1.27 + 2100 / 1.05 = 5500 + 2000 = 7500, giving VAT of 1585, db of 5 and four
    // items.
    const Line lines[] = {{1, 5080, 27}, {2, 1270, 27}, {1, 2100, 5}, {1, -635, 27}};
    for (const Line &l : lines)
        SQL("INSERT INTO invoices (jel, biz, sub_id, db, ft, afa) VALUES ('S', '463100', 1, "
            + std::to_string(l.db) + ", " + std::to_string(l.ft) + ", " + std::to_string(l.afa) + ")");
    // The 'B' line is left out of every total; only 'S' lines count.
    SQL("INSERT INTO invoices (jel, biz, sub_id, db, ft, afa) VALUES ('B', '463100', 1, 1, 99999, 0)");

    ASSERT_TRUE(UPDATEINVOICETOTALS(7, "463100"));
    const Row header = SQL("SELECT * FROM invoiceheaders WHERE id=7").GETROW(1);
    const double gross27 = 5080 + 2 * 1270 - 635, gross5 = 2100;
    const double net = gross27 / 1.27 + gross5 / 1.05;
    EXPECT_NEAR(header.num("brutto"), gross27 + gross5, 1e-4);
    EXPECT_NEAR(header.num("netto"), net, 1e-4);
    EXPECT_NEAR(header.num("afa"), gross27 + gross5 - net, 1e-4);
    EXPECT_EQ(header.num("db"), 5);
    EXPECT_EQ(header.num("itemCount"), 4);
    EXPECT_EQ(header.num("finished"), 1);

    // The batch run's in-memory totals follow the same rule.
    std::vector<PreparedLine> prepared;
    for (const Line &l : lines) {
        PreparedLine p;
        p.quantity = l.db;
        p.unitPrice = l.ft;
        p.vatRate = l.afa;
        prepared.push_back(p);
    }
    // The in-memory totals of the same four lines must equal what was written to the header.
    const InvoiceTotals totals = invoiceTotals(prepared);
    EXPECT_NEAR(totals.gross, header.num("brutto"), 1e-4);
    EXPECT_NEAR(totals.net, header.num("netto"), 1e-4);
    EXPECT_NEAR(totals.vat, header.num("afa"), 1e-4);
    EXPECT_EQ(totals.itemCount, 4);
}

TEST(InvoiceModel, WhatMustBeReported)
{
    // G.LDEV is global, so the test puts it back to false at the end.
    G.LDEV = false;
    const QDate before(2020, 12, 31), after(2021, 1, 1);
    // Before 2021, a 'MAGÁNSZEMÉLY' buyer without a tax number gives 0. A tax number, another
    // buyer kind (even with a trailing space), a date from 2021 on, or G.LDEV each give 1.
    EXPECT_EQ(HAVETOUPLOADTONAV("", "MAGÁNSZEMÉLY", before), 0);
    EXPECT_EQ(HAVETOUPLOADTONAV("12345676-2-02", "MAGÁNSZEMÉLY", before), 1);
    EXPECT_EQ(HAVETOUPLOADTONAV("", "CÉG", before), 1);
    EXPECT_EQ(HAVETOUPLOADTONAV("", "INTÉZMÉNY ", before), 1);
    EXPECT_EQ(HAVETOUPLOADTONAV("", "MAGÁNSZEMÉLY", after), 1);
    G.LDEV = true;
    EXPECT_EQ(HAVETOUPLOADTONAV("", "MAGÁNSZEMÉLY", before), 1);
    G.LDEV = false;
}
