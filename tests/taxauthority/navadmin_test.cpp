// `kelvos-admin nav` as separate processes against the in-process stand-in:
// two workstations reporting one invoice at once, and the exit codes.
#include "tests/support/admin_process.h"
#include "tests/taxauthority/navoperations_fixture.h"

#include <QCoreApplication>
#include <QProcess>

using namespace kelvos;
using test::NavOperations;

namespace {

using test::AdminRun;
using test::adminProgram;

// kelvos-admin nav as a process of its own, against the test's database and stand-in.
std::unique_ptr<QProcess> startNav(const std::string &database, const QString &home, const QStringList &navArgs)
{
    return test::startAdmin(QStringList{"nav"} + navArgs, {home, database});
}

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
    AdminRun nav(const QStringList &args) { return test::finishAdmin(*startNav(db.name(), workstation.path(), args)); }
    using NavOperations::nav;
};

}  // namespace

// Two workstations report the same invoice at the same moment: it goes out once.
TEST_F(NavAdmin, TwoWorkstationsAtOnceSendTheInvoiceOnce)
{
    test::insertInvoice("500001", test::mixedLines());
    nav().setDelayMs(300);  // both are in the middle of their exchanges together
    QTemporaryDir second;
    auto a = startNav(db.name(), workstation.path(), {"ManageInvoiceRequest", "500001", "CREATE"});
    auto b = startNav(db.name(), second.path(), {"ManageInvoiceRequest", "500001", "CREATE"});
    const AdminRun ra = test::finishAdmin(*a), rb = test::finishAdmin(*b);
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
