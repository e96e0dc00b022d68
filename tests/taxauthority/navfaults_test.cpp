// The Online Invoice client when things go wrong between it and the
// authority: lost and foreign answers, an authority that lists an invoice only
// after processing it, a second upload of one invoice, a database that fails
// right after the authority accepted, and a lost annulment answer.
#include "data/connection.h"
#include "tests/taxauthority/navoperations_fixture.h"

#include <thread>

using namespace kelvos;
using test::NavOperations;

namespace {

void setSettleSeconds(int seconds)
{
    ASSERT_FALSE(SQL("UPDATE rendszer SET Ertek='" + std::to_string(seconds)
                     + "' WHERE Azonositonev='NavTeszt_UjrakuldesVarakozasMp'")
                     .NETERR());
}

}  // namespace

// A proxy's error page or a cut-off body after the request was sent says
// nothing of the upload: the invoice stays pending, is not sent again, and the
// status check records what the authority holds once it lists it.
TEST_F(NavOperations, AnswerThatIsNotTheApisLeavesTheUploadPendingUntilTheAuthorityListsIt)
{
    const std::function<void(sim::NavService &)> faults[] = {
        [](sim::NavService &s) { s.proxyErrorUploads(1); },  // 502 page after the upload was stored
        [](sim::NavService &s) { s.dropUploads(1); },        // stored, then the body is cut off
        // stored, and the answer's transaction id is not of the API's form: never stored as it came
        [](sim::NavService &s) { s.foreignTransactionIds(1); },
    };
    int number = 500001;
    for (const auto &fault : faults) {
        const std::string n = std::to_string(number++);
        SCOPED_TRACE(n);
        test::insertInvoice(n, test::mixedLines());
        nav().setListingDelayMs(60000);
        fault(nav());
        const int sent = nav().requestCount("manageInvoice");
        upload(n);
        EXPECT_EQ(nav().requestCount("manageInvoice"), sent + 1);
        EXPECT_EQ(navLastUploadOutcome(), NavUploadOutcome::Pending);
        Row h = header(n);
        EXPECT_EQ(h.num("UploadedToNAV"), 1);
        EXPECT_EQ(h.text("NavTransactionId"), "");
        EXPECT_TRUE(logText("WARNING_").contains("ManageInvoiceRequestV3(" + QString::fromStdString(n)
                                                 + ", CREATE) -> FÜGGŐBEN"));

        // Not listed yet, and the settling time has not passed: nothing is sent.
        NAVRESTAPIV3("CheckFromNavInvoiceStatus", QString::fromStdString(n), "NOW");
        EXPECT_EQ(nav().requestCount("manageInvoice"), sent + 1);
        EXPECT_EQ(header(n).num("UploadedToNAV"), 1);

        // Once listed, the check records the transaction the invoice came with.
        nav().setListingDelayMs(0);
        NAVRESTAPIV3("CheckFromNavInvoiceStatus", QString::fromStdString(n), "NOW");
        h = header(n);
        EXPECT_EQ(h.num("UploadedToNAV"), 2);
        EXPECT_EQ(h.text("NavTransactionId"), nav().invoice(n)->transactionId);
        EXPECT_EQ(h.text("NavInvoiceStatus"), "DONE");
        EXPECT_EQ(nav().requestCount("manageInvoice"), sent + 1);
    }
    EXPECT_EQ(nav().invoices().size(), 3u);
}

// An upload that never reached the authority is sent again by the status
// check, but only once the settling time after the lost answer has passed.
TEST_F(NavOperations, PendingUploadIsResentOnlyAfterTheSettlingTime)
{
    setSettleSeconds(2);
    test::insertInvoice("500001", test::mixedLines());
    nav().unreachedUploads(1);
    upload("500001");
    ASSERT_EQ(header("500001").num("UploadedToNAV"), 1);
    EXPECT_TRUE(nav().invoices().empty());

    NAVRESTAPIV3("CheckFromNavAllInvoiceStatus");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);
    EXPECT_TRUE(logText("WARNING_").contains("újraküldés legkorábban"));

    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "NOW");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 2);
    ASSERT_EQ(nav().invoices().size(), 1u);
    const Row h = header("500001");
    EXPECT_EQ(h.num("UploadedToNAV"), 2);
    EXPECT_EQ(h.text("NavTransactionId"), nav().invoices()[0].transactionId);
    EXPECT_EQ(h.text("NavInvoiceStatus"), "DONE");
}

// An invoice with a live transaction, or one that is pending, is not uploaded
// again unless the operator forces it; an ABORTED one may be sent again.
TEST_F(NavOperations, SecondUploadOfOneInvoiceIsRefusedUnlessForced)
{
    test::insertInvoice("500001", test::mixedLines());
    upload("500001");
    const std::string transaction = header("500001").text("NavTransactionId");
    ASSERT_FALSE(transaction.empty());

    upload("500001");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);
    EXPECT_EQ(navLastUploadOutcome(), NavUploadOutcome::Refused);
    EXPECT_EQ(header("500001").text("NavTransactionId"), transaction);
    ASSERT_EQ(test::scripted().messages.size(), 1);
    EXPECT_TRUE(test::scripted().messages[0].contains("már befogadta"));

    // Pending after a lost answer: refused as well.
    test::insertInvoice("500002", test::mixedLines());
    nav().setListingDelayMs(60000);
    nav().dropUploads(1);
    upload("500002");
    upload("500002");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 2);
    EXPECT_TRUE(test::scripted().messages.last().contains("folyamatban van vagy függőben"));

    // The operator's explicit resend goes out.
    NAVRESTAPIV3("ManageInvoiceRequest", "500001", "CREATE", "FORCE");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 3);

    // An invoice the authority ABORTED may be corrected and sent again.
    test::insertInvoice("500003", test::mixedLines());
    G.CNAVXMLTAXPAYERID = "11111111";
    upload("500003");
    SETSERVICESETTINGS();
    G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500003", "NOW");
    ASSERT_EQ(header("500003").text("NavInvoiceStatus"), "ABORTED");
    upload("500003");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 5);
    EXPECT_EQ(navLastUploadOutcome(), NavUploadOutcome::Accepted);
}

// The authority accepted, then the header update failed (the database went
// away): the header stays pending, a retry is refused, and the status check
// repairs the header from the authority's invoice data.
TEST_F(NavOperations, HeaderLostAfterAcceptanceIsRepairedByTheStatusCheck)
{
    test::insertInvoice("500001", test::mixedLines());
    // From now on the database refuses to record an accepted upload.
    auto admin = Connection::open(test::serverSocket(), "root", "", db.name());
    ASSERT_FALSE(admin->run("CREATE TRIGGER adatbazis_kiesik BEFORE UPDATE ON invoiceheaders FOR EACH ROW "
                            "IF NEW.UploadedToNAV = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kiesett'; END IF")
                     .NETERR());
    upload("500001");
    ASSERT_TRUE(nav().invoice("500001"));
    EXPECT_EQ(header("500001").num("UploadedToNAV"), 1);
    EXPECT_EQ(header("500001").text("NavTransactionId"), "");
    EXPECT_EQ(navLastUploadOutcome(), NavUploadOutcome::Pending);

    upload("500001");  // a retry while the header is pending
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);

    ASSERT_FALSE(admin->run("DROP TRIGGER adatbazis_kiesik").NETERR());
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "NOW");
    const Row h = header("500001");
    EXPECT_EQ(h.num("UploadedToNAV"), 2);
    EXPECT_EQ(h.text("NavTransactionId"), nav().invoice("500001")->transactionId);
    EXPECT_EQ(h.text("NavInvoiceStatus"), "DONE");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);
    EXPECT_TRUE(logText("WARNING_").contains("a fejléc helyreállítva: tranzakció "
                                             + QString::fromStdString(h.text("NavTransactionId")) + ", sorszám 1"));
}

// A lost annulment answer: the authority is asked, and the annulment it holds
// is recorded with its transaction and indexes; nothing is sent twice.
TEST_F(NavOperations, LostAnnulmentAnswerIsAskedAboutAndRecorded)
{
    const QStringList numbers{"500001", "500002"};
    for (const QString &n : numbers) {
        test::insertInvoice(n.toStdString(), test::mixedLines());
        upload(n.toStdString());
    }
    nav().dropAnnulments(1);
    NAVRESTAPIV3("ManageAnnulmentRequest", numbers);
    EXPECT_EQ(nav().requestCount("manageAnnulment"), 1);
    const auto annulments = nav().annulments();
    ASSERT_EQ(annulments.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const Row h = header(numbers[i].toStdString());
        EXPECT_EQ(h.text("NavTransactionIdAnnul"), annulments[0].transactionId);
        EXPECT_EQ(h.num("NavAnnulIndex"), i + 1);
        EXPECT_EQ(h.text("NavInvoiceStatusAnnul"), "DONE");
    }
    // Asked again, the annulment the authority holds is not sent a second time.
    ASSERT_FALSE(SQL("UPDATE invoiceheaders SET NavTransactionIdAnnul=NULL WHERE bizszam='500002'").NETERR());
    NAVRESTAPIV3("ManageAnnulmentRequest", QStringList{"500002"});
    EXPECT_EQ(nav().requestCount("manageAnnulment"), 1);
    EXPECT_EQ(header("500002").text("NavTransactionIdAnnul"), annulments[0].transactionId);
}

// A re-check the authority refuses (it does not know the transaction) keeps the
// stored status and shows the authority's error.
TEST_F(NavOperations, RecheckOfAnUnknownTransactionKeepsTheStoredStatus)
{
    test::insertInvoice("500001", test::mixedLines());
    nav().warnInvoice("500001");
    upload("500001");
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "NOW");
    ASSERT_EQ(header("500001").text("NavInvoiceStatus"), "DONE");
    ASSERT_FALSE(SQL("UPDATE invoiceheaders SET NavTransactionId='ISMERETLEN12345' WHERE bizszam='500001'").NETERR());

    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "NOW");
    const Row h = header("500001");
    EXPECT_EQ(h.text("NavInvoiceStatus"), "DONE");
    EXPECT_EQ(h.text("NavValidationResultCode"), "WARN");
    EXPECT_EQ(h.num("NavError"), 1);
    EXPECT_TRUE(test::scripted().messages.join("|").contains("INVALID_TRANSACTION_ID"));
}
