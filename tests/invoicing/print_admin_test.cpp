// kelvos-admin print-invoice and print-slip, each run as a process.
#include "tests/invoicing/print_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

using namespace kelvos;
using namespace kelvos::test;

namespace {

struct Outcome {
    int code = -1;
    QString out, err;
};

class PrintAdmin : public PrintFixture {
protected:
    Outcome admin(QStringList args)
    {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../kelvos-admin");
        if (!QFileInfo(program).isExecutable()) {
            ADD_FAILURE() << "kelvos-admin is not built: " << program.toStdString();
            return {};
        }
        args << "--socket" << QString::fromStdString(serverSocket()) << "--user"
             << "root"
             << "--database" << QString::fromStdString(db.name());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVOS_HOME", home.path());
        env.insert("KELVOS_DRIVE_ROOT", home.path());
        env.remove("KELVOS_DB_PASSWORD");
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

}  // namespace

TEST_F(PrintAdmin, PrintInvoiceCountsAndReportsPathPagesAndCounters)
{
    invoice("500001", {{"Kábel TV", 1, 7000}}, today(), 3, "invoices", "SargaCsekk");
    const QString out = path("szamla.pdf");
    const Outcome first = admin({"print-invoice", "500001", "--out", out});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, out + "\t1\t1\t1\n");
    const QString text = pdfText(out);
    EXPECT_TRUE(text.contains("eredeti példány"));
    EXPECT_TRUE(text.contains("Fiz.hat:")) << "the yellow cheque the desk preselects for its delivery";

    const Outcome preview = admin({"print-invoice", "500001", "--preview", "--slip", "takszov", "--out", out});
    ASSERT_EQ(preview.code, 0) << preview.err.toStdString();
    EXPECT_EQ(preview.out, out + "\t1\t1\t1\n") << "a preview counts nothing";
    EXPECT_TRUE(pdfText(out).contains("Próba"));
    EXPECT_TRUE(pdfText(out).contains("***7000 Ft***"));

    const Outcome unknown = admin({"print-invoice", "999999"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, "A kért számlaszámot nem találom az adatbázisban!\n");
    EXPECT_EQ(admin({"print-invoice", "500001", "--slip", "zöld"}).code, 2);
}

TEST_F(PrintAdmin, PrintSlipWritesTheLoneSlip)
{
    const QString out = path("csekk.pdf");
    const Outcome slip = admin({"print-slip", "123", "7000", "--remark", "Előleg", "--due", "2031.01.15", "--out", out});
    ASSERT_EQ(slip.code, 0) << slip.err.toStdString();
    EXPECT_EQ(slip.out, out + "\n");
    expectLayout(out, {{"Csekk", 8, 200, true},
                       {"***7000 Ft***", 212, 37, true},
                       {"Előleg", 222, 150},
                       {"2031.01.15", 235, 10}});

    EXPECT_EQ(admin({"print-slip", "123", "sok"}).code, 2);
    EXPECT_EQ(admin({"print-slip", "555", "100"}).code, 2) << "no such subscriber";
    exec("INSERT INTO subs (id, name) VALUES (1234567, 'Hét Jegyű')");
    const Outcome refused = admin({"print-slip", "1234567", "100", "--out", out});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(QFile::exists(path("CsekkNyomt.log")));
}
