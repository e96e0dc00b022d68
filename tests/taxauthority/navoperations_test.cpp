// The operations against the tax authority stand-in: token, upload, status,
// invoice data, taxpayer and annulment, with their database effects and
// files, run under the Hungarian time zone.
#include "tests/taxauthority/navoperations_fixture.h"

using namespace kelvos;
using test::NavOperations;

// Queries a taxpayer by the full tax number and checks the answer fields, the stored copy, the
// sent request and the files and log lines it leaves.
TEST_F(NavOperations, TaxpayerQuery)
{
    const QStringList answer = NAVRESTAPIV3("QueryTaxpayerRequest", "12345676-2-02");
    // The answer is a list read through the Taxpayer* index constants, so its length must match
    // TaxpayerFieldCount.
    ASSERT_EQ(answer.size(), TaxpayerFieldCount);
    EXPECT_EQ(answer[TaxpayerFuncCode], "OK");
    EXPECT_EQ(answer[TaxpayerId], "12345676");
    EXPECT_FALSE(answer[TaxpayerName].isEmpty());
    EXPECT_FALSE(answer[TaxpayerCity].isEmpty());
    // The same answer is also kept in G.ATAXPAYER for later use.
    EXPECT_EQ(G.ATAXPAYER, answer);
    ASSERT_EQ(nav().requestCount("queryTaxpayer"), 1);
    if (test::navSchemasPresent()) {
        EXPECT_EQ(test::schemaErrors(QString::fromStdString(nav().requests("queryTaxpayer")[0]), "invoiceApi.xsd"), "");
    }
    // File names and the wait message carry only the eight-digit taxpayer id, not the full tax
    // number.
    EXPECT_EQ(home.files("_QueryTaxpayerRequest_12345676_").size(), 2);
    EXPECT_TRUE(test::scripted().log.contains("wait:QueryTaxpayerRequestV3(12345676)"));
    EXPECT_TRUE(logText("").contains("• BEGIN NavRestApiV3(QueryTaxpayerRequest, 12345676-2-02, , )"));
    EXPECT_TRUE(logText("").contains("• END NavRestApiV3("));

    // Seven digits: nothing is sent and nothing is returned.
    EXPECT_TRUE(NAVRESTAPIV3("QueryTaxpayerRequest", "1234567").isEmpty());
    EXPECT_EQ(nav().requestCount("queryTaxpayer"), 1);
}

TEST_F(NavOperations, RefusedTokenIsRetriedBoundedAndNothingIsUploaded)
{
    test::insertInvoice("500001", test::mixedLines());
    // 100 refusals is more than the three-attempt bound, so every token attempt fails.
    nav().failTokenExchanges(100);
    upload("500001");
    EXPECT_EQ(nav().requestCount("tokenExchange"), 3);
    EXPECT_EQ(nav().requestCount("manageInvoice"), 0);
    EXPECT_EQ(logText("WARNING_").count("Tokenre várakozás mielőtt meghívódik a ManageInvoiceRequestV3(500001, CREATE)"), 3);
    EXPECT_EQ(pauses("VÁRAKOZÁS NAV SZERVERRE TOKEN KÉRÉSHEZ... [ERROR] :: 1 sec"), 3);
    // After the last failure the token setting holds an error text instead of a token.
    EXPECT_EQ(G.CNAVTOKEN, "ERROR 1");
    // 3 in UploadedToNAV marks a failed upload. The successful tests expect 2.
    EXPECT_EQ(header("500001").num("UploadedToNAV"), 3);
    EXPECT_TRUE(G.LGLOBALNAVERROR);
}

TEST_F(NavOperations, UploadAndStatusDone)
{
    test::insertInvoice("500001", test::mixedLines());
    upload("500001");
    const auto stored = nav().invoice("500001");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(G.LGLOBALNAVERROR) << logText("ERROR_").toStdString();
    Row h = header("500001");
    // 2 in UploadedToNAV marks a successful upload, and the transaction id comes from the
    // service's answer.
    EXPECT_EQ(h.num("UploadedToNAV"), 2);
    EXPECT_EQ(h.text("NavTransactionId"), stored->transactionId);
    const QString request = QString::fromStdString(nav().requests("manageInvoice").at(0));
    // The row keeps the request id of the manageInvoice request that was actually sent.
    EXPECT_EQ(h.text("NavRID"), GETXMLVALUEV3(request, "header", "requestId").toStdString());
    EXPECT_EQ(home.files("_ManageInvoiceRequest_500001_RESPONSE_OK.xml").size(), 1);
    EXPECT_EQ(home.files("_ManageInvoiceRequest_500001_CREATE.xml").size(), 1);
    if (test::navSchemasPresent()) {
        EXPECT_EQ(test::schemaErrors(request, "invoiceApi.xsd"), "");
        EXPECT_EQ(test::schemaErrors(QString::fromStdString(stored->data), "invoiceData.xsd"), "");
    }
    // No secret reaches the archive or the trace log.
    const QString hash = navPasswordHash(G.CNAVPASSWORD);
    for (const QString &file : home.files(".xml") + home.files(".log")) {
        QFile f(home.path() + "/" + file);
        f.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(text.contains(hash)) << file.toStdString();
        EXPECT_FALSE(text.contains(G.CNAVTOKEN)) << file.toStdString();
    }

    // "NOW" queries at once, without the countdown that WAIT_5_SEC shows.
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "NOW");
    h = header("500001");
    EXPECT_EQ(h.text("NavInvoiceStatus"), "DONE");
    EXPECT_EQ(h.text("NavValidationResultCode"), "");
    EXPECT_EQ(h.num("NavError"), 0);
    EXPECT_EQ(nav().requestCount("queryInvoiceData"), 1);
    EXPECT_EQ(pauses("mp múlva kezdődik"), 0);  // "NOW" does not count down
    // A clean status check shows no message to the user.
    EXPECT_FALSE(test::scripted().log.join("|").contains("msg:"));
}

TEST_F(NavOperations, AnswerWithoutTransactionIdIsRetriedAfterAPause)
{
    test::insertInvoice("500001", test::mixedLines());
    // The first upload's answer carries no transaction id, so the client pauses one second and
    // sends again.
    nav().refuseUploads(1);
    upload("500001");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 2);
    EXPECT_EQ(home.files("_ManageInvoiceRequest_500001_RESPONSE_NoTransactionIds.xml").size(), 1);
    // The answer without transaction ids is filed once, under the Error folder.
    EXPECT_EQ(home.files("_RESPONSE_NoTransactionIds.xml").filter("/Error/").size(), 1);
    EXPECT_EQ(pauses("VÁRAKOZÁS NAV SZERVERRE V3: 1 sec"), 1);
    EXPECT_TRUE(logText("").contains("  - nTryCounter: 1"));
    EXPECT_EQ(header("500001").num("UploadedToNAV"), 2);
}

TEST_F(NavOperations, ExhaustedAttemptsMarkTheUploadFailed)
{
    test::insertInvoice("500001", test::mixedLines());
    // Every upload is refused, so all three attempts are used. The invoice ends as failed, and the
    // error log names its WHERE clause.
    nav().refuseUploads(100);
    upload("500001");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 3);
    EXPECT_EQ(header("500001").num("UploadedToNAV"), 3);
    EXPECT_TRUE(logText("ERROR_").contains("WHERE bizszam=500001 -> SIKERTELEN FELKÜLDÉS"));
}

TEST_F(NavOperations, DroppedUploadIsAskedAboutBeforeAnyResend)
{
    test::insertInvoice("500001", test::mixedLines());
    // The service keeps the first upload but drops its answer. The client then asks for the
    // invoice data instead of sending the invoice again.
    nav().dropUploads(1);
    upload("500001");
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);  // the authority had it: not sent twice
    EXPECT_GE(nav().requestCount("queryInvoiceData"), 1);
    const auto stored = nav().invoice("500001");
    ASSERT_TRUE(stored);
    const Row h = header("500001");
    EXPECT_EQ(h.num("UploadedToNAV"), 2);
    EXPECT_EQ(h.text("NavTransactionId"), stored->transactionId);  // learnt from the invoice data answer

    // The status check can follow it up like any other upload.
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "NOW");
    EXPECT_EQ(header("500001").text("NavInvoiceStatus"), "DONE");
}

TEST_F(NavOperations, StatusOutcomesAreWrittenBack)
{
    test::insertInvoice("500001", test::mixedLines());
    test::insertInvoice("500002", test::mixedLines());
    test::insertInvoice("500003", test::mixedLines());
    nav().warnInvoice("500002");
    upload("500001");
    upload("500002");
    // Once the supplier's tax number differs from the technical user's, the service aborts 500003.
    // SETSERVICESETTINGS then reloads the settings, which also resets the endpoint, so the
    // endpoint is pointed at the service again.
    G.CNAVXMLTAXPAYERID = "11111111";  // another supplier than the technical user's: refused
    upload("500003");
    SETSERVICESETTINGS();
    G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());

    // One selection of invoices is followed by one status query per invoice, as the counts below
    // check.
    NAVRESTAPIV3("CheckFromNavAllInvoiceStatus");
    struct Expect {
        const char *number, *status, *code;
        int error;
    } expected[] = {{"500001", "DONE", "", 0}, {"500002", "DONE", "WARN", 1}, {"500003", "ABORTED", "ERROR", 1}};
    for (const Expect &e : expected) {
        const Row h = header(e.number);
        EXPECT_EQ(h.text("NavInvoiceStatus"), e.status) << e.number;
        EXPECT_EQ(h.text("NavValidationResultCode"), e.code) << e.number;
        EXPECT_EQ(h.num("NavError"), e.error) << e.number;
        const QString t = QString::fromStdString(h.text("NavTransactionId"));
        // A status answer is stored only for invoices with an error or warning, under
        // TransactionErrors/INVOICE_<transaction id>.xml.
        EXPECT_EQ(storedStatusAnswerPath(t).isEmpty(), e.error == 0) << e.number;
        if (e.error) {
            EXPECT_TRUE(storedStatusAnswerPath(t).endsWith("/TransactionErrors/INVOICE_" + t + ".xml"));
        }
    }
    const int queries = nav().requestCount("queryTransactionStatus");
    EXPECT_EQ(queries, 3);
    // The selection and every status update are in the user's SQL log.
    QFile sqlLog(home.path() + "/LOG-TESZT/teszt_sql.log");
    ASSERT_TRUE(sqlLog.open(QIODevice::ReadOnly));
    const QString sqlText = QString::fromUtf8(sqlLog.readAll());
    EXPECT_EQ(sqlText.count("SELECT * FROM invoiceheaders WHERE 1 AND kelt > "), 1);
    EXPECT_EQ(sqlText.count("UPDATE invoiceheaders SET NavInvoiceStatus="), 3);
    // Finished invoices are not asked again; this run logged no error of its own.
    NAVRESTAPIV3("CheckFromNavAllInvoiceStatus");
    EXPECT_EQ(nav().requestCount("queryTransactionStatus"), queries);
    EXPECT_FALSE(G.LGLOBALNAVERROR);
}

TEST_F(NavOperations, AnAnswerThatIsNotTheApisKeepsTheStoredStatus)
{
    test::insertInvoice("500002", test::mixedLines());
    nav().warnInvoice("500002");
    upload("500002");
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500002", "NOW");
    ASSERT_EQ(header("500002").num("NavError"), 1);

    // A wrong address answers 404 with a page of its own.
    G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl()) + "/nincs";
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500002", "NOW");
    const Row h = header("500002");
    EXPECT_EQ(h.text("NavInvoiceStatus"), "DONE");
    EXPECT_EQ(h.text("NavValidationResultCode"), "WARN");
    EXPECT_EQ(h.num("NavError"), 1);
    EXPECT_TRUE(G.LGLOBALNAVERROR);
    EXPECT_EQ(home.files("_QueryTransactionStatusRequest_ERROR_").filter("/Error/").size(), 1);
}

TEST_F(NavOperations, ReceivedStaysPendingUntilFinal)
{
    test::insertInvoice("500001", test::mixedLines());
    // The first two status queries answer with a non-final state and the third with DONE, so three
    // runs are needed.
    nav().setQueriesUntilDone(2);
    upload("500001");
    NAVRESTAPIV3("CheckFromNavAllInvoiceStatus");
    const std::string first = header("500001").text("NavInvoiceStatus");
    EXPECT_TRUE(first == "RECEIVED" || first == "PROCESSING") << first;
    NAVRESTAPIV3("CheckFromNavAllInvoiceStatus");
    NAVRESTAPIV3("CheckFromNavAllInvoiceStatus");
    EXPECT_EQ(header("500001").text("NavInvoiceStatus"), "DONE");
    EXPECT_EQ(nav().requestCount("queryTransactionStatus"), 3);
}

TEST_F(NavOperations, WaitingModeCountsDownAndSummaryReportsOnlyThisRun)
{
    test::insertInvoice("500001", test::mixedLines());
    // Flags left set from earlier must not make this run report an error it did not have.
    G.LGLOBALNAVERROR = G.LGLOBALNAVWARNING = true;  // left over from an earlier run
    // WAIT_5_SEC counts down 5 to 1, one 1000 ms pause per step, before querying.
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500001", "WAIT_5_SEC");
    for (int n = 5; n >= 1; --n)
        EXPECT_EQ(pauses(QString("Lekérdezés NAV-tól %1 mp múlva kezdődik...:1000").arg(n)), 1);
    // The invoice was never sent: a warning, and no error message.
    EXPECT_EQ(test::scripted().messages.size(), 1);
    EXPECT_TRUE(test::scripted().log.filter("msg:FIGYELMEZTETÉS !!!").size() == 1);
}

TEST_F(NavOperations, AnnulmentOfThreeInvoicesInOneRequest)
{
    const QStringList numbers{"500001", "500002", "500003"};
    for (const QString &n : numbers) {
        test::insertInvoice(n.toStdString(), test::mixedLines());
        upload(n.toStdString());
    }
    // All three numbers go in one annulment request. The annulment gets its own transaction, and
    // each invoice gets an index from 1 to 3 in the order given.
    NAVRESTAPIV3("ManageAnnulmentRequest", numbers);
    ASSERT_EQ(nav().requestCount("manageAnnulment"), 1);
    const auto annulments = nav().annulments();
    ASSERT_EQ(annulments.size(), 3u);
    std::string transaction;
    for (int i = 0; i < 3; ++i) {
        const Row h = header(numbers[i].toStdString());
        EXPECT_EQ(h.num("NavAnnulIndex"), i + 1);
        if (i == 0)
            transaction = h.text("NavTransactionIdAnnul");
        EXPECT_EQ(h.text("NavTransactionIdAnnul"), transaction);
        EXPECT_EQ(h.text("NavInvoiceStatusAnnul"), "DONE");
        // The annulment writes its own columns, so the upload's success mark stays 2.
        EXPECT_EQ(h.num("UploadedToNAV"), 2);  // the annulment keeps its own columns
    }
    EXPECT_FALSE(transaction.empty());
    if (test::navSchemasPresent()) {
        for (const auto &a : annulments)
            EXPECT_EQ(test::schemaErrors(QString::fromStdString(a.data), "invoiceAnnulment.xsd"), "");
        EXPECT_EQ(test::schemaErrors(QString::fromStdString(nav().requests("manageAnnulment")[0]), "invoiceApi.xsd"), "");
    }
    // Five countdown pauses appear, which is one five-second countdown: only the first invoice
    // waits.
    EXPECT_EQ(pauses("mp múlva kezdődik"), 5);  // the first invoice waits, the others not
}
