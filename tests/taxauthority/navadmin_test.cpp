// `kelvos-admin nav` as separate processes against the in-process stand-in:
// two workstations reporting one invoice at once, and the exit codes.
#include "tests/taxauthority/navoperations_fixture.h"

#include <QCoreApplication>
#include <QProcess>

using namespace kelvos;
using test::NavOperations;

namespace {

struct AdminRun {
    int exitCode = -1;
    QString out, err;
};

QString adminProgram()
{
    return QCoreApplication::applicationDirPath() + "/../kelvos-admin";
}

class AdminProcess {
public:
    AdminProcess(const std::string &database, const QString &home, const QStringList &navArgs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVOS_HOME", home);
        process_.setProcessEnvironment(env);
        process_.start(adminProgram(), QStringList{"nav"} + navArgs
                                           + QStringList{"--socket", QString::fromStdString(test::serverSocket()),
                                                         "--database", QString::fromStdString(database), "--user",
                                                         "root"});
    }
    AdminRun finish()
    {
        AdminRun r;
        if (!process_.waitForFinished(120000))
            return r;
        r.exitCode = process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
        r.out = QString::fromUtf8(process_.readAllStandardOutput());
        r.err = QString::fromUtf8(process_.readAllStandardError());
        return r;
    }

private:
    QProcess process_;
};

struct NavAdmin : NavOperations {
    QTemporaryDir workstation;

    void SetUp() override
    {
        NavOperations::SetUp();
        if (!QFile::exists(adminProgram()))
            GTEST_SKIP() << "kelvos-admin is not built";
        ASSERT_FALSE(SQL("UPDATE rendszer SET Ertek=" + sqlQuote(site.baseUrl())
                         + " WHERE Azonositonev='NavTeszt_NavEndpointURL'")
                         .NETERR());
    }
    AdminRun nav(const QStringList &args) { return AdminProcess(db.name(), workstation.path(), args).finish(); }
    using NavOperations::nav;
};

}  // namespace

// Two workstations report the same invoice at the same moment: it goes out once.
TEST_F(NavAdmin, TwoWorkstationsAtOnceSendTheInvoiceOnce)
{
    test::insertInvoice("500001", test::mixedLines());
    nav().setDelayMs(300);  // both are in the middle of their exchanges together
    QTemporaryDir second;
    AdminProcess a(db.name(), workstation.path(), {"ManageInvoiceRequest", "500001", "CREATE"});
    AdminProcess b(db.name(), second.path(), {"ManageInvoiceRequest", "500001", "CREATE"});
    const AdminRun ra = a.finish(), rb = b.finish();
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);
    EXPECT_EQ(nav().invoices().size(), 1u);
    EXPECT_EQ(std::min(ra.exitCode, rb.exitCode), 0) << ra.err.toStdString() << rb.err.toStdString();
    EXPECT_EQ(std::max(ra.exitCode, rb.exitCode), 1) << ra.err.toStdString() << rb.err.toStdString();
    EXPECT_TRUE((ra.err + rb.err).contains("Nincs újraküldés."));
    const Row h = header("500001");
    EXPECT_EQ(h.num("UploadedToNAV"), 2);
    EXPECT_EQ(h.text("NavTransactionId"), nav().invoice("500001")->transactionId);
}

// The exit code says what the invoice ended with.
TEST_F(NavAdmin, ExitCodeFollowsTheInvoicesOutcome)
{
    for (const char *n : {"500001", "500002", "500003"})
        test::insertInvoice(n, test::mixedLines());

    // A cut-off answer, and the authority holds the invoice: recovered, accepted, 0 with a warning.
    nav().dropUploads(1);
    AdminRun r = nav({"ManageInvoiceRequest", "500001", "CREATE"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Figyelmeztetés")) << r.err.toStdString();

    // A proxy error while the authority does not list it yet: pending, 3.
    nav().setListingDelayMs(60000);
    nav().proxyErrorUploads(1);
    r = nav({"ManageInvoiceRequest", "500002", "CREATE"});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    nav().setListingDelayMs(0);

    // Accepted, then ABORTED by the processing: the upload is 0, the status check 1.
    ASSERT_FALSE(SQL("UPDATE rendszer SET Ertek='11111111' WHERE Azonositonev='NavTeszt_XmlTaxpayerId'").NETERR());
    r = nav({"ManageInvoiceRequest", "500003", "CREATE"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = nav({"CheckFromNavInvoiceStatus", "500003", "NOW"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(header("500003").text("NavInvoiceStatus"), "ABORTED");

    // The database answers that there is no such invoice: 2.
    r = nav({"CheckFromNavInvoiceStatus", "999999", "NOW"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.contains("999999: nincs ilyen számla"));
}
