// The invoice data document: code tables, escaping, amounts and a small
// invoice validated against the published schema.
#include "data/globals.h"
#include "taxauthority/invoicedata.h"
#include "taxauthority/navframe.h"
#include "tests/support/testdb.h"
#include "tests/taxauthority/nav_fixture.h"
#include "shell/rendszer.h"

using namespace kelvos;

TEST(InvoiceData, CodeTables)
{
    // Payment names match only when exact: the lowercase "készpénz", "CSEKK" with a trailing space
    // and the empty name all fall back to OTHER.
    const std::pair<const char *, const char *> payments[] = {
        {"CSEKK", "TRANSFER"}, {"BANK", "TRANSFER"}, {"KÉSZPÉNZ", "CASH"}, {"ÁTUTALÁS", "TRANSFER"},
        {"készpénz", "OTHER"}, {"CSEKK ", "OTHER"}, {"", "OTHER"}};
    for (const auto &[name, code] : payments)
        EXPECT_EQ(NAVFIZMODV3(QString::fromUtf8(name)), code) << name;
    // Unit names tolerate case ("Ho", "ORA"), but "csomag" does not match "csom" and gives PIECE,
    // the same as the empty name.
    const std::pair<const char *, const char *> units[] = {
        {"db", "PIECE"}, {"hó", "MONTH"}, {"Ho", "MONTH"}, {"óra", "HOUR"}, {"ORA", "HOUR"}, {"kwh", "KWH"},
        {"m3", "CUBIC_METER"}, {"fm", "LINEAR_METER"}, {"nap", "DAY"}, {"perc", "MINUTE"}, {"kart", "CARTON"},
        {"csom", "PACK"}, {"csomag", "PIECE"}, {"", "PIECE"}, {"t", "TON"}, {"l", "LITER"}};
    for (const auto &[name, code] : units)
        EXPECT_EQ(NAVMEV3(QString::fromUtf8(name)), code) << name;
}

TEST(InvoiceData, EscapingAndAmounts)
{
    // Surrounding spaces are trimmed, and each of the five markup characters becomes a numeric
    // reference, e.g. & becomes &#38; and < becomes &#60;.
    EXPECT_EQ(DEMARKV3(Value("  A & B <Kft.> 'x' \"y\"  ")), "A &#38; B &#60;Kft.&#62; &#39;x&#39; &#34;y&#34;");
    EXPECT_EQ(DEMARKV3(Value(12.5)), "12.5");
    // Accented letters pass through unescaped.
    EXPECT_EQ(DEMARKV3(Value("Árvíztűrő")), "Árvíztűrő");
    EXPECT_EQ(navAmount(1000), "1000.00");
    EXPECT_EQ(navAmount(0.125), "0.13");    // halves away from zero
    EXPECT_EQ(navAmount(-0.125), "-0.13");
    // 1000 / 1.27 = 787.4015..., which rounds down to 787.40.
    EXPECT_EQ(navAmount(1000.0 / 1.27), "787.40");
    // A tiny negative amount rounds to zero and is written without a minus sign.
    EXPECT_EQ(navAmount(-0.001), "0.00");
}

namespace {

// Every test gets a fresh database and its own working folder, so archived files counted later
// start from none.
struct InvoiceDocument : ::testing::Test {
    test::FreshDatabase db;
    test::PrivateHome home;
    void SetUp() override
    {
        G.LDEV = true;
        SETSERVICESETTINGS();
    }
};

}  // namespace

TEST_F(InvoiceDocument, MixedRatesWithDiscountIsValidAndAddsUp)
{
    // Tests that validate against the schema are skipped, not failed, when the schema files are
    // absent.
    if (!test::navSchemasPresent())
        GTEST_SKIP() << test::navSchemasMissing();
    G.CNAVXMLSUPPLIERNAME = "Kelvos & Társa <Kábel> Kft.";  // a setting cannot break the document
    test::insertInvoice("500001", test::mixedLines());
    // The number is passed as text here and as a double in the crediting test; both forms find the
    // invoice.
    const QString x = XMLINVOICEWITHDISCOUNTV3(Value("500001"), "CREATE");
    // Stops the test so that the lookups below never run on an empty document.
    ASSERT_FALSE(x.isEmpty());
    EXPECT_EQ(test::schemaErrors(x, "invoiceData.xsd"), "") << x.toStdString();

    EXPECT_EQ(GETXMLVALUEV3(x, "InvoiceData", "invoiceIssueDate"), "2024-03-10");  // the invoice's own date
    EXPECT_EQ(GETXMLVALUEV3(x, "invoiceDetail", "invoiceDeliveryDate"), "2024-03-05");  // fulfilment date
    EXPECT_EQ(GETXMLVALUEV3(x, "invoiceDetail", "paymentDate"), "2024-03-18");
    EXPECT_EQ(GETXMLVALUEV3(x, "invoiceDetail", "paymentMethod"), "TRANSFER");
    // Names are escaped in the document and read back as given.
    EXPECT_TRUE(x.contains("<customerName>A &#38; B Kft.</customerName>"));
    EXPECT_EQ(GETXMLVALUEV3(x, "customerInfo", "customerName"), "A & B Kft.");
    EXPECT_EQ(GETXMLVALUEV3(x, "customerTaxNumber", "taxpayerId"), "12345678");
    EXPECT_EQ(GETXMLVALUEV3(x, "customerTaxNumber", "countyCode"), "02");
    EXPECT_TRUE(x.contains("<supplierName>Kelvos &#38; Társa &#60;Kábel&#62; Kft.</supplierName>"));
    EXPECT_EQ(GETXMLVALUEV3(x, "supplierInfo", "supplierName"), "Kelvos & Társa <Kábel> Kft.");

    // Line 1: one piece at gross 1270 and 27 %.
    EXPECT_EQ(GETXMLVALUEV3(x, "line", "lineNetAmount"), "1000.00");
    // 1270 gross at 27 % gives 1270 / 1.27 = 1000 net and 270 VAT.
    EXPECT_EQ(GETXMLVALUEV3(x, "line", "lineVatAmount"), "270.00");
    EXPECT_EQ(GETXMLVALUEV3(x, "line", "unitPrice"), "1000.00");
    EXPECT_EQ(GETXMLVALUEV3(x, "line", "vatPercentage"), "0.27");
    EXPECT_EQ(GETXMLVALUEV3(x, "line", "lineGrossAmountNormal"), "1270.00");
    EXPECT_TRUE(x.contains("<lineDescription>Internet &#60;100M&#62;</lineDescription><quantity>2</quantity>"
                           "<unitOfMeasure>MONTH</unitOfMeasure><unitPrice>500.00</unitPrice>"));
    // The discount line's gross of -127 gives -127 / 1.27 = -100 net.
    EXPECT_TRUE(x.contains("<lineNetAmount>-100.00</lineNetAmount>"));  // the discount line

    // Two rates; each rate's net from its summed gross (2413 / 1.27 = 1900).
    EXPECT_EQ(x.count("<summaryByVatRate>"), 2);
    EXPECT_TRUE(x.contains("<vatPercentage>0.27</vatPercentage></vatRate><vatRateNetData><vatRateNetAmount>1900.00"
                           "</vatRateNetAmount><vatRateNetAmountHUF>1900.00</vatRateNetAmountHUF></vatRateNetData>"
                           "<vatRateVatData><vatRateVatAmount>513.00</vatRateVatAmount>"));
    // At 5 % the single line's net is 210 / 1.05 = 200.
    EXPECT_TRUE(x.contains("<vatPercentage>0.05</vatPercentage></vatRate><vatRateNetData><vatRateNetAmount>200.00"));
    // Net is 1900 + 200 = 2100, VAT is 513 + 10 = 523, and gross is 1270 + 1270 + 210 - 127 =
    // 2623.
    EXPECT_EQ(GETXMLVALUEV3(x, "summaryNormal", "invoiceNetAmount"), "2100.00");
    EXPECT_EQ(GETXMLVALUEV3(x, "summaryNormal", "invoiceVatAmount"), "523.00");
    EXPECT_EQ(GETXMLVALUEV3(x, "summaryGrossData", "invoiceGrossAmount"), "2623.00");
    // An ordinary CREATE carries neither invoice nor line references.
    EXPECT_FALSE(x.contains("invoiceReference"));
    EXPECT_FALSE(x.contains("lineModificationReference"));
    // Each document is also archived once, under a name built from the operation and the invoice
    // number.
    EXPECT_EQ(home.files("_ManageInvoiceRequest_500001_InvoiceData.xml").size(), 1);
}

TEST_F(InvoiceDocument, PrivatePersonAndCreditingInvoice)
{
    if (!test::navSchemasPresent())
        GTEST_SKIP() << test::navSchemasMissing();
    // A crediting invoice: one negative line, no tax number, line reference 5, and the original
    // number 500000 that insertInvoice always writes.
    test::insertInvoice("500002", {{1, -1270, 27, "Alapcsomag jóváírás", "db", "61.10", "SERVICE", 5}},
                        "Kiss Éva", "", "JOVAIR");
    const QString x = XMLINVOICEWITHDISCOUNTV3(Value(500002.0), "STORNO");
    EXPECT_EQ(test::schemaErrors(x, "invoiceData.xsd"), "") << x.toStdString();
    // For a private person only the status is sent, and the name is left out entirely.
    EXPECT_TRUE(x.contains("<customerInfo><customerVatStatus>PRIVATE_PERSON</customerVatStatus></customerInfo>"));
    EXPECT_FALSE(x.contains("Kiss"));
    EXPECT_TRUE(x.contains("<invoiceReference><originalInvoiceNumber>500000</originalInvoiceNumber>"
                           "<modifyWithoutMaster>false</modifyWithoutMaster><modificationIndex>1</modificationIndex>"));
    EXPECT_TRUE(x.contains("<lineModificationReference><lineNumberReference>5</lineNumberReference>"
                           "<lineOperation>CREATE</lineOperation></lineModificationReference>"));
}

TEST_F(InvoiceDocument, UnknownInvoiceGivesNothing)
{
    // An unknown number yields an empty document and raises the global error flag instead of
    // throwing.
    EXPECT_EQ(XMLINVOICEWITHDISCOUNTV3(Value("999999"), "CREATE"), "");
    EXPECT_TRUE(G.LGLOBALNAVERROR);
}

TEST_F(InvoiceDocument, OnlyWellFormedTaxNumbersAreSplitIntoParts)
{
    if (!test::navSchemasPresent())
        GTEST_SKIP() << test::navSchemasMissing();
    struct Case {
        const char *taxNumber, *groupMember;
        bool customerNumber, memberNumber;
    } cases[] = {
        {"12345678-2-02", "", true, false},
        {"12345678-2-02", "87654321-4-41", true, true},
        {"12345678-2-02", "8765432<-4-41", true, false},  // a broken member number is left out
        {"1234567", "", false, false},                     // too short
        {"1234567&-2-02", "", false, false},               // long enough, but not a tax number
        {"12345678/2/02", "87654321-4-41", false, false},
    };
    // Numbers are pre-incremented, so the first case writes invoice 500101.
    int number = 500100;
    for (const Case &c : cases) {
        const std::string n = std::to_string(++number);
        test::insertInvoice(n, {{1, 1270, 27, "Alapcsomag", "db", "61.10", "SERVICE"}}, "Cég Kft.", c.taxNumber);
        // insertInvoice has no parameter for the group member number, so it is set afterwards.
        SQL("UPDATE invoiceheaders SET groupMemberTaxNumber=" + sqlQuote(c.groupMember) + " WHERE bizszam=" + n);
        // The flag is cleared each round so the check below sees only this document's warning.
        G.LGLOBALNAVWARNING = false;
        const QString x = XMLINVOICEWITHDISCOUNTV3(Value(n), "CREATE");
        EXPECT_EQ(test::schemaErrors(x, "invoiceData.xsd"), "") << c.taxNumber << " " << x.toStdString();
        // The customer stays DOMESTIC even when its malformed tax number is left out.
        EXPECT_TRUE(x.contains("<customerVatStatus>DOMESTIC</customerVatStatus>")) << c.taxNumber;
        EXPECT_EQ(x.contains("<customerTaxNumber>"), c.customerNumber) << c.taxNumber;
        EXPECT_EQ(x.contains("<groupMemberTaxNumber>"), c.memberNumber) << c.groupMember;
        // A warning is expected when the customer number was dropped, or when a member number was
        // given but dropped; e.g. the third case warns because "8765432<" is not a tax number.
        EXPECT_EQ(G.LGLOBALNAVWARNING, !c.customerNumber || (*c.groupMember && !c.memberNumber)) << c.taxNumber;
    }
}
