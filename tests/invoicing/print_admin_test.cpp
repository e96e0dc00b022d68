// kelvos-admin print-invoice and print-slip, each run as a process.
#include "tests/support/admin_process.h"
#include "tests/invoicing/print_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using namespace kelvos;
using namespace kelvos::test;

namespace {

using Outcome = test::AdminRun;

class PrintAdmin : public PrintFixture {
protected:
    Outcome admin(const QStringList &args)
    {
        return test::runAdmin(args, {home.path(), db.name(), home.path()});
    }
};

}  // namespace

TEST_F(PrintAdmin, PrintInvoiceCountsAndReportsPathPagesAndCounters)
{
    invoice("500001", {{"Kábel TV", 1, 7000}}, today(), 3, "invoices", "SargaCsekk");
    const QString out = path("szamla.pdf");
    // The fixture's temporary folder and fresh database are handed to the child process, so it
    // sees exactly the rows this test inserted and writes its files under that folder.
    const Outcome first = admin({"print-invoice", "500001", "--out", out});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, out + "\t1\t1\t1\n");
    const QString text = pdfText(out);
    EXPECT_TRUE(text.contains("eredeti példány"));
    EXPECT_TRUE(text.contains("Fiz.hat:")) << "the yellow cheque the desk preselects for its delivery";

    // The same three numbers as before show that the preview left the counters alone, while --slip
    // takszov still puts the slip with the full 7000 Ft amount on the page.
    const Outcome preview = admin({"print-invoice", "500001", "--preview", "--slip", "takszov", "--out", out});
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    EXPECT_EQ(preview.out, out + "\t1\t1\t1\n") << "a preview counts nothing";
    EXPECT_TRUE(pdfText(out).contains("Próba"));
    EXPECT_TRUE(pdfText(out).contains("***7000 Ft***"));

    // An unknown invoice number and an unknown slip name both exit with 2; for the number, stderr
    // carries the same message the desk shows.
    const Outcome unknown = admin({"print-invoice", "999999"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, "A kért számlaszámot nem találom az adatbázisban!\n");
    EXPECT_EQ(admin({"print-invoice", "500001", "--slip", "zöld"}).exitCode, 2);
}

TEST_F(PrintAdmin, PrintSlipWritesTheLoneSlip)
{
    const QString out = path("csekk.pdf");
    // Subscriber 123 exists in the fixture; on success only the output path is printed, with no
    // counters.
    const Outcome slip = admin({"print-slip", "123", "7000", "--remark", "Előleg", "--due", "2031.01.15", "--out", out});
    ASSERT_EQ(slip.exitCode, 0) << slip.err.toStdString();
    EXPECT_EQ(slip.out, out + "\n");
    expectLayout(out, {{"Csekk", 8, 200, true},
                       {"***7000 Ft***", 212, 37, true},
                       {"Előleg", 222, 150},
                       {"2031.01.15", 235, 10}});

    // A non-numeric amount and a subscriber missing from subs both exit with 2.
    EXPECT_EQ(admin({"print-slip", "123", "sok"}).exitCode, 2);
    EXPECT_EQ(admin({"print-slip", "555", "100"}).exitCode, 2) << "no such subscriber";
    // A seven-digit subscriber id exists but is refused with exit code 1, unlike the usage errors,
    // and the refusal leaves CsekkNyomt.log in the working folder.
    exec("INSERT INTO subs (id, name) VALUES (1234567, 'Hét Jegyű')");
    const Outcome refused = admin({"print-slip", "1234567", "100", "--out", out});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(QFile::exists(path("CsekkNyomt.log")));
}
