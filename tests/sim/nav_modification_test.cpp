// The stand-in refuses a modifying invoice (MODIFY, STORNO) the way the real
// service does: it must name its original, that original must be an accepted
// invoice of the supplier unless the document says it never was reported, each
// modification of one original has its own index, and every line is a new
// line numbered after the original's lines. The documents are the client's own.
#include "tests/taxauthority/navoperations_fixture.h"
#include "tools/sim/nav_demo.h"

using namespace kelvos;
using test::NavOperations;

namespace {

std::vector<test::FixtureLine> creditLines(std::vector<int> references)
{
    std::vector<test::FixtureLine> lines;
    for (int reference : references)
        lines.push_back({-1, 1270, 27, "Alapcsomag", "db", "61.10", "SERVICE", reference});
    return lines;
}

void insertCredit(const std::string &number, const std::string &original, const char *withoutMaster,
                  std::vector<int> references)
{
    test::insertInvoice(number, creditLines(std::move(references)), "Kiss Éva", "", "JOVAIR");
    ASSERT_FALSE(SQL("UPDATE invoiceheaders SET NavOriginalInvoiceNumber=" + sqlQuote(original)
                     + ", NavModifyWithoutMaster=" + sqlQuote(withoutMaster) + " WHERE bizszam=" + sqlQuote(number))
                     .NETERR());
}

std::vector<std::string> errorCodes(const sim::NavStoredInvoice &item)
{
    std::vector<std::string> codes;
    for (const sim::NavValidation &v : item.business)
        if (v.resultCode == "ERROR")
            codes.push_back(v.errorCode);
    return codes;
}

}  // namespace

TEST_F(NavOperations, ModifyingInvoicesAreCheckedAgainstTheirOriginal)
{
    const auto threeLines = [] {
        std::vector<test::FixtureLine> lines = test::mixedLines();
        lines.resize(3);
        return lines;
    };
    for (const char *original : {"500001", "500002"}) {
        test::insertInvoice(original, threeLines());
        upload(original);
        ASSERT_EQ(nav().invoice(original)->outcome, "DONE");
    }
    // A plain invoice sent as a cancellation names no original.
    test::insertInvoice("500003", threeLines());

    const struct {
        const char *number, *original, *withoutMaster;
        std::vector<int> references;
        std::vector<std::string> errors;  // empty: accepted
    } cases[] = {
        {"500010", "500001", "0", {4, 5, 6}, {}},
        {"500011", "500001", "0", {4, 5, 6}, {"MODIFICATION_INDEX_NOT_UNIQUE"}},
        {"500012", "499999", "0", {1}, {"ORIGINAL_INVOICE_UNKNOWN"}},
        {"500013", "499999", "1", {1}, {}},
        {"500014", "500002", "0", {3, 4}, {"LINE_NUMBER_REFERENCE_TOO_LOW"}},
        {"500015", "500002", "0", {0, 5}, {"LINE_MODIFICATION_REFERENCE_MISSING"}},
        // the refused ones took no index of 500002
        {"500016", "500002", "0", {4, 5, 6}, {}},
    };
    for (const auto &c : cases) {
        insertCredit(c.number, c.original, c.withoutMaster, c.references);
        NAVRESTAPIV3("ManageInvoiceRequest", QString(c.number), "STORNO");
        const auto stored = nav().invoice(c.number);
        ASSERT_TRUE(stored) << c.number;
        EXPECT_EQ(stored->outcome, c.errors.empty() ? "DONE" : "ABORTED") << c.number;
        EXPECT_EQ(errorCodes(*stored), c.errors) << c.number;
    }
    NAVRESTAPIV3("ManageInvoiceRequest", "500003", "STORNO");
    EXPECT_EQ(errorCodes(*nav().invoice("500003")), std::vector<std::string>{"MISSING_INVOICE_REFERENCE"});

    // The line a refusal points at, and the outcome the status check records.
    const auto low = nav().invoice("500014");
    ASSERT_EQ(low->business.size(), 1u);
    EXPECT_EQ(low->business[0].line, 1);
    EXPECT_EQ(low->business[0].value, "3");
    NAVRESTAPIV3("CheckFromNavInvoiceStatus", "500014", "NOW");
    EXPECT_EQ(header("500014").text("NavInvoiceStatus"), "ABORTED");
    EXPECT_EQ(header("500014").text("NavValidationResultCode"), "ERROR");
}

// The original must be the supplier's own: an accepted invoice of that number sent by
// another taxpayer's technical user does not count.
TEST_F(NavOperations, TheOriginalMustBeTheSuppliersOwn)
{
    sim::NavUser other;
    other.login = "masikado01";
    other.taxNumber = "13579241";
    sim::NavStoredInvoice original;
    original.invoiceNumber = "500001";
    original.transactionId = "ELOZOTRANZAKCIO0001";
    original.operation = "CREATE";
    original.status = original.outcome = "DONE";
    insertCredit("500010", "500001", "0", {4});
    for (const bool ownInvoice : {false, true}) {
        sim::SimConfig config;
        config.nav.users = ownInvoice ? std::vector<sim::NavUser>{sim::NavUser{}, other}
                                      : std::vector<sim::NavUser>{other, sim::NavUser{}};
        sim::Sim authority(config);
        ASSERT_TRUE(authority.start());
        sim::NavDemoData reported;  // by the first technical user
        reported.invoices.push_back(original);
        authority.nav().preload(reported);
        G.CNAVENDPOINTURL = QString::fromStdString(authority.baseUrl());
        SQL("UPDATE invoiceheaders SET UploadedToNAV=0, NavTransactionId=NULL WHERE bizszam=500010");  // never sent
        NAVRESTAPIV3("ManageInvoiceRequest", "500010", "STORNO");
        const auto stored = authority.nav().invoice("500010");
        ASSERT_TRUE(stored);
        EXPECT_EQ(errorCodes(*stored),
                  ownInvoice ? std::vector<std::string>{} : std::vector<std::string>{"ORIGINAL_INVOICE_UNKNOWN"});
    }
}
