// The demo works end to end: the tax authority stand-in, loaded with what
// kelvos-admin exports of a demo database, knows its reported invoices and
// its companies.
#include "admin/demo.h"
#include "admin/demo_navexport.h"
#include "data/globals.h"
#include "shell/rendszer.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navoperations.h"
#include "tests/support/testdb.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tools/sim/nav_demo.h"
#include "tools/sim/sim.h"

using namespace kelvos;

namespace {

struct NavDemo : ::testing::Test {
    test::FreshDatabase db;
    test::PrivateHome home;
    sim::Sim site;
    sim::NavDemoData demo;

    void SetUp() override
    {
        admin::DatabaseNames names;
        names.main = db.name();
        admin::DemoOptions options;
        // 80 subscribers; the status test expects more than 100 reported invoices from them.
        options.subscribers = 80;
        // An empty string means the demo loaded.
        ASSERT_EQ(admin::loadDemo({test::serverSocket(), "root", ""}, names, options), "");
        G.LDEV = true;
        G.AUSER.login = "teszt";
        SETSERVICESETTINGS();
    }

    // Exports the database, loads the file into a fresh stand-in and points the client at it.
    void exportAndStart()
    {
        const std::string file = (home.path() + "/nav-demo.tsv").toStdString();
        admin::NavDemoCounts counts;
        ASSERT_EQ(admin::exportNavDemo(file, counts), "");
        std::string error;
        ASSERT_TRUE(sim::readNavDemo(file, demo, error)) << error;
        EXPECT_EQ(long(demo.invoices.size()), counts.invoices);
        EXPECT_EQ(long(demo.taxpayers.size()), counts.taxpayers);
        ASSERT_TRUE(site.start());
        site.nav().preload(demo);
        G.CNAVENDPOINTURL = QString::fromStdString(site.baseUrl());
    }

    Row reported(const std::string &condition)
    {
        // Only uploaded invoices (UploadedToNAV=2); the newest matching one is taken, and exactly
        // one row is expected.
        Result r = SQL("SELECT bizszam, NavTransactionId, NavInvoiceStatus FROM invoiceheaders WHERE UploadedToNAV=2 "
                       "AND " + condition + " ORDER BY bizszam DESC LIMIT 1");
        EXPECT_EQ(r.LASTREC(), 1) << condition;
        return r.GETROW(1);
    }
};

}  // namespace

TEST_F(NavDemo, StatusOfADemoInvoiceIsTheOneItReached)
{
    exportAndStart();
    ASSERT_GT(demo.invoices.size(), 100u);
    // The newest invoice of every status the demo reached.
    Result statuses = SQL("SELECT DISTINCT NavInvoiceStatus FROM invoiceheaders WHERE UploadedToNAV=2");
    ASSERT_GE(statuses.LASTREC(), 1);
    // Result rows are numbered from 1 through LASTREC().
    for (long i = 1; i <= statuses.LASTREC(); ++i) {
        const std::string status = statuses.GETROW(i).text("NavInvoiceStatus");
        const Row invoice = reported("NavInvoiceStatus=" + sqlQuote(status));
        const QString transaction = QString::fromStdString(invoice.text("NavTransactionId"));
        // answer[0] must be "OK", and answer[3] must be the status the database recorded for this
        // transaction.
        const QStringList answer = QUERYTRANSACTIONSTATUSREQUESTV3(transaction);
        ASSERT_GE(answer.size(), 4);
        EXPECT_EQ(answer[0], "OK") << status;
        EXPECT_EQ(answer[3].toStdString(), status) << transaction.toStdString();
    }

    // An accepted invoice is served back as the client would have sent it.
    const Row done = reported("NavInvoiceStatus='DONE'");
    const QString number = QString::number(qlonglong(done.num("bizszam")));
    bool answered = false;
    QString transaction;
    // Both the answered flag and the transaction id come back through the pointer arguments.
    const QString data = QUERYINVOICEDATAREQUESTV3(number, &answered, &transaction);
    EXPECT_TRUE(answered);
    EXPECT_EQ(transaction.toStdString(), done.text("NavTransactionId"));
    EXPECT_TRUE(data.contains("<invoiceNumber>" + number + "</invoiceNumber>")) << data.left(400).toStdString();
}

TEST_F(NavDemo, ADemoCompanyIsAKnownTaxpayer)
{
    // One company carries an ampersand: the client shows the name as registered.
    Result company = SQL("SELECT id, adoszam FROM subs WHERE adoszam<>'' ORDER BY id LIMIT 1");
    ASSERT_EQ(company.LASTREC(), 1);
    const std::string taxNumber = company.GETROW(1).text("adoszam");
    // Renamed before exportAndStart() so the exported file carries the ampersand.
    ASSERT_FALSE(SQL("UPDATE subs SET name='Teszt & Társa Kft.' WHERE id=" + NUMTEXT(company.GETROW(1).num("id")))
                     .NETERR());
    exportAndStart();
    const QStringList taxpayer = NAVRESTAPIV3("QueryTaxpayerRequest", QString::fromStdString(taxNumber));
    ASSERT_EQ(taxpayer.size(), int(TaxpayerFieldCount));
    EXPECT_EQ(taxpayer[TaxpayerFuncCode], "OK");
    EXPECT_EQ(taxpayer[TaxpayerName], "Teszt & Társa Kft.");
    // The taxpayer id is the first eight characters of the stored tax number.
    EXPECT_EQ(taxpayer[TaxpayerId].toStdString(), taxNumber.substr(0, 8));
    EXPECT_EQ(taxpayer[TaxpayerValidity], "true");
}
