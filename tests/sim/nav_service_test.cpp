// The Online Invoice stand-in checks what the real service checks and answers
// with documents of the published schema. The requests are built here by hand
// with OpenSSL, independently of the program's own client.
#include "platform/http.h"
#include "tools/sim/nav_schema_dir.h"
#include "tools/sim/sim.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

using namespace kelvos;

namespace {

// Hashes text with md and returns the digest as uppercase hex, two digits per byte, so a SHA-512
// digest becomes 128 characters.
std::string digestHex(const EVP_MD *md, const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr);
    std::string hex;
    // Two hex digits plus the terminating NUL that snprintf writes.
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", digest[i]);
        hex += pair;
    }
    return hex;
}

// SHA-512 is used for the password hash; SHA3-512 is used for the request signature and for each
// item's hash inside it.
std::string sha512(const std::string &text) { return digestHex(EVP_sha512(), text); }
std::string sha3(const std::string &text) { return digestHex(EVP_sha3_512(), text); }

std::string toBase64(const std::string &bytes)
{
    // EVP_EncodeBlock writes 4 characters for every started 3-byte group, plus a NUL. For 5 bytes
    // the buffer is 4*((5+2)/3)+1 = 9, and it is then cut to the 8 characters the call reports.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                      reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()))));
    return out;
}

std::string fromBase64(const std::string &text)
{
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    // EVP_DecodeBlock counts '=' padding as decoded zero bytes. A 4-character text ending in one
    // '=' reports 3 bytes, and 3 - 1 = 2 are kept.
    const size_t padding = text.size() >= 2 ? (text.end()[-1] == '=') + (text.end()[-2] == '=') : 0;
    // A negative result means the text was not valid base64, and it gives an empty string.
    out.resize(n < 0 ? 0 : size_t(n) - padding);
    return out;
}

// Decrypts AES-128-ECB with OpenSSL's default block padding. It reads 16 bytes from key and
// returns an empty string if any step fails, including a padding check that fails under a wrong
// key.
std::string aesDecrypt(const std::string &cipher, const std::string &key)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // One extra block of room, because EVP_DecryptUpdate may write up to a block more than its
    // input length before the final step trims the padding.
    std::string plain(cipher.size() + 16, '\0');
    int n = 0, last = 0;
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                                       reinterpret_cast<const unsigned char *>(key.data()), nullptr) == 1
                    && EVP_DecryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char *>(cipher.data()),
                                         int(cipher.size())) == 1
                    && EVP_DecryptFinal_ex(ctx, out + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? plain.substr(0, size_t(n + last)) : std::string();
}

// UTC now plus an offset, in the form the API sends.
std::string utcTimestamp(int offsetSeconds = 0)
{
    using namespace std::chrono;
    // The offset is applied before both the seconds and the milliseconds are taken, so the two
    // parts come from the same instant.
    const auto now = system_clock::now() + seconds(offsetSeconds);
    const time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    // The format always produces 24 characters: a 10-character date, 'T', hours to milliseconds,
    // and 'Z'. The token exchange test checks this length.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
    return text;
}

std::string today()
{
    // The first 10 characters are the UTC date in YYYY-MM-DD form.
    return utcTimestamp().substr(0, 10);
}

// Texts of every element of that local name, whatever its prefix.
std::vector<std::string> values(const std::string &xml, const std::string &name)
{
    std::vector<std::string> found;
    // Finds every "name>" and keeps only opening tags. Because ">" must follow the name directly,
    // an element written with attributes is never matched.
    for (size_t at = xml.find(name + ">"); at != std::string::npos; at = xml.find(name + ">", at + 1)) {
        const size_t open = xml.rfind('<', at);
        const std::string prefix = xml.substr(open + 1, at - open - 1);
        // Whatever lies between '<' and the name must be empty or a namespace prefix ending in
        // ':'. This rejects "</name>", "</common:name>" and longer names such as "xname>", which
        // has prefix "x".
        const bool opening = prefix.empty() || (prefix.back() == ':' && prefix.find_first_of("/ ") == std::string::npos);
        if (open == std::string::npos || !opening)
            continue;
        const size_t start = at + name.size() + 1;
        // Takes the text up to the next "</". For an element with children, this stops at the
        // first child's closing tag.
        found.push_back(xml.substr(start, xml.find("</", start) - start));
    }
    return found;
}

std::string value(const std::string &xml, const std::string &name)
{
    const std::vector<std::string> all = values(xml, name);
    // An element with empty text gives the same result as a missing element, so callers cannot
    // tell the two apart.
    return all.empty() ? std::string() : all.front();
}

// invoiceApi.xsd, parsed once; null when the schema folder is missing on this machine.
xmlSchemaPtr apiSchema()
{
    // The function-local static parses the schema once per process. A null result is cached as
    // well, so a folder that appears later in the run is not picked up.
    static xmlSchemaPtr schema = [] {
        const std::string file = sim::defaultNavSchemaDir() + "/invoiceApi.xsd";
        if (!std::filesystem::exists(file))
            return xmlSchemaPtr(nullptr);
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(file.c_str());
        xmlSchemaPtr parsed = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        return parsed;
    }();
    return schema;
}

bool validAnswer(const std::string &body)
{
    // XML_PARSE_NONET keeps the parser from fetching anything over the network while it reads the
    // answer.
    xmlDocPtr doc = xmlReadMemory(body.data(), int(body.size()), "answer.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        return false;
    // Requires a loaded schema; post only calls this after apiSchema() returned non-null.
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(apiSchema());
    const int result = xmlSchemaValidateDoc(validator, doc);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(doc);
    // Only 0 counts as valid; libxml2 returns positive numbers for validation errors and negative
    // numbers for internal failures.
    return result == 0;
}

// Skips the test, with the message naming the missing folder. Tests whose expected codes depend on
// schema validation use it; the other tests run either way.
#define NEED_SCHEMAS()                                                                    \
    if (!apiSchema()) {                                                                   \
        GTEST_SKIP() << sim::navSchemaMissingMessage(sim::defaultNavSchemaDir());          \
    }

// Builds an invoice whose net 1000 plus VAT 270 gives the summary gross 1270. Only the line's
// gross follows the gross argument, so passing 1275 makes the line and the summary disagree. The
// default issueDate is computed again on every call.
std::string invoiceXml(const std::string &number, const std::string &supplier = "12345676",
                       const std::string &gross = "1270", const std::string &issueDate = today())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<InvoiceData xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\" "
           "xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\" "
           "xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\">"
           "<invoiceNumber>" + number + "</invoiceNumber><invoiceIssueDate>" + issueDate
           + "</invoiceIssueDate><completenessIndicator>false</completenessIndicator><invoiceMain><invoice>"
             "<invoiceHead><supplierInfo><supplierTaxNumber><base:taxpayerId>" + supplier
           + "</base:taxpayerId><base:vatCode>2</base:vatCode><base:countyCode>13</base:countyCode></supplierTaxNumber>"
             "<supplierName>Kelvos Kft.</supplierName><supplierAddress><base:detailedAddress>"
             "<base:countryCode>HU</base:countryCode><base:postalCode>2030</base:postalCode><base:city>Érd</base:city>"
             "<base:streetName>Szabadság</base:streetName><base:publicPlaceCategory>tér</base:publicPlaceCategory>"
             "<base:number>4.</base:number></base:detailedAddress></supplierAddress></supplierInfo>"
             "<customerInfo><customerVatStatus>PRIVATE_PERSON</customerVatStatus></customerInfo>"
             "<invoiceDetail><invoiceCategory>NORMAL</invoiceCategory><invoiceDeliveryDate>" + issueDate
           + "</invoiceDeliveryDate><currencyCode>HUF</currencyCode><exchangeRate>1</exchangeRate>"
             "<paymentMethod>TRANSFER</paymentMethod><invoiceAppearance>PAPER</invoiceAppearance></invoiceDetail>"
             "</invoiceHead><invoiceLines><mergedItemIndicator>false</mergedItemIndicator><line>"
             "<lineNumber>1</lineNumber><lineExpressionIndicator>true</lineExpressionIndicator>"
             "<lineDescription>Kábeltelevízió alapcsomag</lineDescription><quantity>1</quantity>"
             "<unitOfMeasure>MONTH</unitOfMeasure><unitPrice>1000</unitPrice><lineAmountsNormal>"
             "<lineNetAmountData><lineNetAmount>1000</lineNetAmount><lineNetAmountHUF>1000</lineNetAmountHUF>"
             "</lineNetAmountData><lineVatRate><vatPercentage>0.27</vatPercentage></lineVatRate><lineVatData>"
             "<lineVatAmount>270</lineVatAmount><lineVatAmountHUF>270</lineVatAmountHUF></lineVatData>"
             "<lineGrossAmountData><lineGrossAmountNormal>" + gross + "</lineGrossAmountNormal>"
             "<lineGrossAmountNormalHUF>" + gross + "</lineGrossAmountNormalHUF></lineGrossAmountData>"
             "</lineAmountsNormal></line></invoiceLines><invoiceSummary><summaryNormal><summaryByVatRate>"
             "<vatRate><vatPercentage>0.27</vatPercentage></vatRate><vatRateNetData>"
             "<vatRateNetAmount>1000</vatRateNetAmount><vatRateNetAmountHUF>1000</vatRateNetAmountHUF></vatRateNetData>"
             "<vatRateVatData><vatRateVatAmount>270</vatRateVatAmount><vatRateVatAmountHUF>270</vatRateVatAmountHUF>"
             "</vatRateVatData></summaryByVatRate><invoiceNetAmount>1000</invoiceNetAmount>"
             "<invoiceNetAmountHUF>1000</invoiceNetAmountHUF><invoiceVatAmount>270</invoiceVatAmount>"
             "<invoiceVatAmountHUF>270</invoiceVatAmountHUF></summaryNormal><summaryGrossData>"
             "<invoiceGrossAmount>1270</invoiceGrossAmount><invoiceGrossAmountHUF>1270</invoiceGrossAmountHUF>"
             "</summaryGrossData></invoiceSummary></invoice></invoiceMain></InvoiceData>";
}

// The annulment timestamp is taken when the document is built.
std::string annulmentXml(const std::string &number)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceAnnulment "
           "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/annul\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"
           "<annulmentReference>" + number + "</annulmentReference><annulmentTimestamp>" + utcTimestamp()
           + "</annulmentTimestamp><annulmentCode>ERRATIC_DATA</annulmentCode>"
             "<annulmentReason>Hibás adattartalom</annulmentReason></InvoiceAnnulment>";
}

// An upload or annulment item as it goes into the request and into the signature.
struct Item {
    // Indexes start at 1, matching what uploadCall assigns.
    int index = 1;
    std::string operation;  // CREATE, MODIFY, STORNO or ANNUL
    // The encoded document exactly as it appears in the body. The signature hashes the operation
    // followed by this text.
    std::string base64;
};

// One request, with everything the tests vary.
struct Call {
    explicit Call(std::string op) : operation(std::move(op)) {}
    std::string operation;
    // Appended after the software element, just before the closing root tag.
    std::string body;  // the operation's own elements
    // Only these items feed the signature. The body's operation list is built separately, which
    // lets tests sign one thing and send another.
    std::vector<Item> signedItems;
    // Left empty, requestXml generates a fresh id.
    std::string requestId;
    std::string timestamp = utcTimestamp();
    std::string requestVersion = "3.0";
    // The tests treat a default-constructed NavUser as the user the service accepts, and change
    // single fields to make it fail.
    sim::NavUser user;
};

// Keeps generated ids distinct when several requests are sent within the same second.
int requestCounter = 0;

std::string requestXml(const Call &call)
{
    // Generated ids look like "TEST" + seconds since the epoch + "N" + counter, for example
    // "TEST<t>N3" for the third request.
    const std::string id = call.requestId.empty() ? "TEST" + std::to_string(std::time(nullptr)) + "N"
                                                        + std::to_string(++requestCounter)
                                                  : call.requestId;
    const std::string &ts = call.timestamp;
    // Keeps only the digits of date and time: 24-character "YYYY-MM-DDThh:mm:ss.sssZ" becomes
    // 14-character "YYYYMMDDhhmmss", without milliseconds.
    const std::string compact = ts.substr(0, 4) + ts.substr(5, 2) + ts.substr(8, 2) + ts.substr(11, 2)
                                + ts.substr(14, 2) + ts.substr(17, 2);
    // The signed text is the id, the compact time and the sign key, followed by one SHA3 hash per
    // item in vector order. The exchange token and the body are not part of it.
    std::string signedText = id + compact + call.user.signKey;
    for (const Item &item : call.signedItems)
        signedText += sha3(item.operation + item.base64);
    std::string root = call.operation;
    // Builds the root name from the operation: "tokenExchange" becomes "TokenExchangeRequest".
    root[0] = char(std::toupper(root[0]));
    root += "Request";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root
           + " xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/api\" xmlns:common=\"http://schemas.nav.gov.hu/NTCA/1.0/common\">"
             "<common:header><common:requestId>" + id + "</common:requestId><common:timestamp>" + ts
           + "</common:timestamp><common:requestVersion>" + call.requestVersion
           + "</common:requestVersion><common:headerVersion>1.0</common:headerVersion></common:header>"
             "<common:user><common:login>" + call.user.login
           + "</common:login><common:passwordHash cryptoType=\"SHA-512\">" + sha512(call.user.password)
           + "</common:passwordHash><common:taxNumber>" + call.user.taxNumber
           + "</common:taxNumber><common:requestSignature cryptoType=\"SHA3-512\">" + sha3(signedText)
           + "</common:requestSignature></common:user><software><softwareId>HU12345676KELVOS04</softwareId>"
             "<softwareName>Kelvos</softwareName><softwareOperation>LOCAL_SOFTWARE</softwareOperation>"
             "<softwareMainVersion>4</softwareMainVersion><softwareDevName>Kelvos</softwareDevName>"
             "<softwareDevContact>fejlesztes@kelvos.test</softwareDevContact></software>"
           + call.body + "</" + root + ">";
}

std::string operationsXml(const std::vector<Item> &items, bool annulment)
{
    // Items are written in vector order, not sorted by index, so a test can list them out of index
    // order.
    std::string xml = annulment ? "<annulmentOperations>" : "<invoiceOperations><compressedContent>false</compressedContent>";
    for (const Item &item : items) {
        xml += annulment ? "<annulmentOperation><index>" + std::to_string(item.index)
                               + "</index><annulmentOperation>ANNUL</annulmentOperation><invoiceAnnulment>"
                               + item.base64 + "</invoiceAnnulment></annulmentOperation>"
                         : "<invoiceOperation><index>" + std::to_string(item.index) + "</index><invoiceOperation>"
                               + item.operation + "</invoiceOperation><invoiceData>" + item.base64
                               + "</invoiceData></invoiceOperation>";
    }
    return xml + (annulment ? "</annulmentOperations>" : "</invoiceOperations>");
}

// Each test starts with a fresh sim::Sim on a default NavConfig. Tests call start again to switch
// to another configuration partway through.
struct NavServiceTest : ::testing::Test {
    std::unique_ptr<sim::Sim> sim;

    void SetUp() override { start({}); }

    void start(sim::NavConfig nav)
    {
        // The running instance is stopped before its replacement is created and started.
        if (sim)
            sim->stop();
        sim::SimConfig config;
        config.nav = std::move(nav);
        sim = std::make_unique<sim::Sim>(config);
        ASSERT_TRUE(sim->start());
    }

    // Posts a document; every answer the service gives must be of the schema.
    http::Response post(const std::string &operation, const std::string &xml)
    {
        http::Request r;
        r.method = "POST";
        // The operation name becomes the last path segment of the endpoint.
        r.url = sim->baseUrl() + "/invoiceService/v3/" + operation;
        r.headers = {{"Content-Type", "application/xml"}, {"Accept", "application/xml"}};
        r.body = xml;
        http::Response answer = http::send(r);
        // Answers that never completed have no body to check, and without a loaded schema there is
        // nothing to check against. Otherwise every response in every test is validated here.
        if (answer.completed() && apiSchema()) {
            EXPECT_TRUE(validAnswer(answer.body)) << answer.body;
        }
        return answer;
    }
    http::Response post(const Call &call) { return post(call.operation, requestXml(call)); }

    std::string token()
    {
        const http::Response answer = post(Call{"tokenExchange"});
        EXPECT_EQ(value(answer.body, "funcCode"), "OK") << answer.body;
        // The encoded token is base64 of AES ciphertext made with the user's exchange key;
        // decrypting it gives the token to send back in exchangeToken.
        return aesDecrypt(fromBase64(value(answer.body, "encodedExchangeToken")), sim::NavUser().exchangeKey);
    }

    Call uploadCall(const std::vector<std::pair<std::string, std::string>> &invoices, const std::string &exchangeToken)
    {
        Call call{"manageInvoice"};
        for (const auto &[operation, document] : invoices)
            call.signedItems.push_back({int(call.signedItems.size()) + 1, operation, toBase64(document)});
        call.body = "<exchangeToken>" + exchangeToken + "</exchangeToken>" + operationsXml(call.signedItems, false);
        return call;
    }

    // Uploads the invoices in one request and returns the transaction id.
    std::string upload(const std::vector<std::pair<std::string, std::string>> &invoices)
    {
        // Fetches a fresh token for each upload, since a token serves only one upload.
        const http::Response answer = post(uploadCall(invoices, token()));
        EXPECT_EQ(answer.status, 200) << answer.body;
        return value(answer.body, "transactionId");
    }

    std::string status(const std::string &transactionId)
    {
        Call call{"queryTransactionStatus"};
        call.body = "<transactionId>" + transactionId + "</transactionId><returnOriginalRequest>false</returnOriginalRequest>";
        return post(call).body;
    }

    std::string invoiceData(const std::string &number)
    {
        Call call{"queryInvoiceData"};
        call.body = "<invoiceNumberQuery><invoiceNumber>" + number
                    + "</invoiceNumber><invoiceDirection>OUTBOUND</invoiceDirection></invoiceNumberQuery>";
        return post(call).body;
    }
};

}  // namespace

TEST_F(NavServiceTest, TokenExchangeGivesATokenEncryptedWithTheExchangeKey)
{
    const http::Response answer = post(Call{"tokenExchange"});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(value(answer.body, "funcCode"), "OK");
    EXPECT_EQ(value(answer.body, "softwareId"), "HU12345676KELVOS04");  // the request's software comes back

    // The decrypted token must be at least 32 characters long and contain a dash.
    const std::string token = aesDecrypt(fromBase64(value(answer.body, "encodedExchangeToken")), sim::NavUser().exchangeKey);
    EXPECT_GE(token.size(), 32u);
    EXPECT_NE(token.find('-'), std::string::npos);
    EXPECT_EQ(value(answer.body, "tokenValidityFrom").size(), 24u);
    // A plain string comparison is enough here, because the fixed-width UTC timestamps sort in
    // time order.
    EXPECT_LT(value(answer.body, "tokenValidityFrom"), value(answer.body, "tokenValidityTo"));
    EXPECT_NE(this->token(), token);  // every exchange a fresh one
    // Two exchanges: the post above and the one inside this->token().
    EXPECT_EQ(sim->nav().requestCount("tokenExchange"), 2);
}

TEST_F(NavServiceTest, RequestsFailingAHeaderCheckAreRefusedWithTheirCode)
{
    NEED_SCHEMAS();
    // This id is sent once successfully here, so that the "reused request id" case below repeats
    // an id the service has already seen.
    Call reused{"tokenExchange"};
    reused.requestId = "TESTREUSED" + std::to_string(std::time(nullptr));
    ASSERT_EQ(value(post(reused).body, "funcCode"), "OK");

    struct Case {
        const char *what;
        std::function<void(Call &)> change;
        const char *errorCode;
    };
    // Each case starts from a valid call and changes exactly one thing. The id with a dash and the
    // missing tax number are only caught by schema validation, which is why the test needs the
    // schemas.
    const Case cases[] = {
        {"wrong password", [](Call &c) { c.user.password = "rossz"; }, "INVALID_SECURITY_USER"},
        {"unknown login", [](Call &c) { c.user.login = "ismeretlen01"; }, "INVALID_SECURITY_USER"},
        {"another tax number", [](Call &c) { c.user.taxNumber = "13579241"; }, "INVALID_SECURITY_USER"},
        {"wrong signature key", [](Call &c) { c.user.signKey += "x"; }, "INVALID_REQUEST_SIGNATURE"},
        {"local time sent as UTC", [](Call &c) { c.timestamp = utcTimestamp(3600); }, "INVALID_TIMESTAMP"},
        {"stale timestamp", [](Call &c) { c.timestamp = utcTimestamp(-400); }, "INVALID_TIMESTAMP"},
        {"reused request id", [&](Call &c) { c.requestId = reused.requestId; }, "REQUEST_ID_NOT_UNIQUE"},
        {"version 2.0", [](Call &c) { c.requestVersion = "2.0"; }, "INVALID_REQUEST_VERSION"},
        {"request id with a dash", [](Call &c) { c.requestId = "RID-1"; }, "SCHEMA_VIOLATION"},
        {"taxpayer query without tax number", [](Call &c) { c.operation = "queryTaxpayer"; }, "SCHEMA_VIOLATION"},
    };
    for (const Case &c : cases) {
        Call call{"tokenExchange"};
        c.change(call);
        const http::Response answer = post(call);
        EXPECT_EQ(answer.status, 400) << c.what;
        EXPECT_EQ(value(answer.body, "funcCode"), "ERROR") << c.what;
        EXPECT_EQ(value(answer.body, "errorCode"), c.errorCode) << c.what << "\n" << answer.body;
    }

    // A body that is not well-formed XML, and a well-formed request sent to the wrong endpoint,
    // both get INVALID_REQUEST rather than a header code.
    const http::Response broken = post("tokenExchange", "<TokenExchangeRequest><common:header>");
    EXPECT_EQ(value(broken.body, "errorCode"), "INVALID_REQUEST");
    const http::Response misplaced = post("queryTaxpayer", requestXml(Call{"tokenExchange"}));
    EXPECT_EQ(value(misplaced.body, "errorCode"), "INVALID_REQUEST");
    EXPECT_NE(value(post(Call{"tokenExchange"}).body, "funcCode"), "ERROR");  // a correct one still passes
}

TEST_F(NavServiceTest, AnExchangeTokenServesOneUploadOfItsUserWithinItsValidity)
{
    NEED_SCHEMAS();
    const std::string exchangeToken = token();
    const auto doc = std::make_pair(std::string("CREATE"), invoiceXml("TK/1"));
    // The first upload uses up the token, so the identical second upload is refused; a token the
    // service never issued is refused too.
    EXPECT_EQ(value(post(uploadCall({doc}, exchangeToken)).body, "funcCode"), "OK");
    EXPECT_EQ(value(post(uploadCall({doc}, exchangeToken)).body, "errorCode"), "INVALID_EXCHANGE_TOKEN");
    EXPECT_EQ(value(post(uploadCall({doc}, "11111111-2222-3333-4444-555555555555")).body, "errorCode"),
              "INVALID_EXCHANGE_TOKEN");

    sim::NavConfig shortLived;
    // A zero validity, plus the short sleep below, makes the token expire before it is used.
    shortLived.tokenValiditySeconds = 0;
    start(shortLived);
    const std::string expired = token();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(value(post(uploadCall({doc}, expired)).body, "errorCode"), "INVALID_EXCHANGE_TOKEN");
}

TEST_F(NavServiceTest, TheSignatureOfAnUploadCoversEveryItemInIndexOrder)
{
    NEED_SCHEMAS();
    const std::string a = invoiceXml("IX/1"), b = invoiceXml("IX/2");

    // Items listed out of index order are signed in index order.
    Call call = uploadCall({{"CREATE", a}, {"CREATE", b}}, token());
    // Swaps the two items only in the body. signedItems stays in index order, so the service must
    // sort by index to reproduce the signature.
    std::vector<Item> listed = {call.signedItems[1], call.signedItems[0]};
    // The body is rebuilt with the same exchange token, read back out of the old body with
    // value().
    call.body = "<exchangeToken>" + value(call.body, "exchangeToken") + "</exchangeToken>" + operationsXml(listed, false);
    EXPECT_EQ(value(post(call).body, "funcCode"), "OK");

    const struct {
        const char *what;
        std::function<void(Call &)> change;
    } tampered[] = {
        {"another operation signed", [](Call &c) { c.signedItems[0].operation = "MODIFY"; }},
        {"other data signed", [&](Call &c) { c.signedItems[0].base64 = toBase64(b); }},
        {"no index hash", [](Call &c) { c.signedItems.clear(); }},
    };
    for (const auto &t : tampered) {
        // Each tampered call gets its own token, so a refusal can only come from the signature.
        Call changed = uploadCall({{"CREATE", a}}, token());
        t.change(changed);
        EXPECT_EQ(value(post(changed).body, "errorCode"), "INVALID_REQUEST_SIGNATURE") << t.what;
    }
    EXPECT_FALSE(sim->nav().invoice("IX/1")->transactionId.empty());
    // Only IX/1 and IX/2 from the accepted upload exist.
    EXPECT_EQ(sim->nav().invoices().size(), 2u);  // refused uploads store nothing
}

TEST_F(NavServiceTest, StatusGoesFromReceivedToTheOutcomeWithItsMessages)
{
    NEED_SCHEMAS();
    sim::NavConfig slow;
    // Tells the service when to finish the transaction: the first status query answers RECEIVED,
    // the second PROCESSING, and the third gives the outcome.
    slow.queriesUntilDone = 2;
    start(slow);
    // ST/2 is marked to receive a demanded warning, which shows up later as DEMANDED_WARNING with
    // result WARN.
    sim->nav().warnInvoice("ST/2");
    std::string invalid = invoiceXml("ST/3");
    // A zero-length replace inserts an element that the schema does not allow, just before
    // completenessIndicator.
    invalid.replace(invalid.find("<completenessIndicator>"), 0, "<unknownElement>1</unknownElement>");
    const std::string id = upload({{"CREATE", invoiceXml("ST/1")}, {"CREATE", invoiceXml("ST/2")}, {"CREATE", invalid}});
    ASSERT_GE(id.size(), 16u);
    // The transaction id must be at least 16 characters, using only uppercase letters and digits.
    EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);

    EXPECT_EQ(values(status(id), "invoiceStatus"), (std::vector<std::string>{"RECEIVED", "RECEIVED", "RECEIVED"}));
    EXPECT_EQ(sim->nav().invoice("ST/1")->status, "RECEIVED");
    const std::string processing = status(id);
    EXPECT_EQ(values(processing, "invoiceStatus"), (std::vector<std::string>{"PROCESSING", "PROCESSING", "PROCESSING"}));
    EXPECT_TRUE(value(processing, "validationResultCode").empty());

    const std::string done = status(id);
    EXPECT_EQ(values(done, "invoiceStatus"), (std::vector<std::string>{"DONE", "DONE", "ABORTED"}));
    EXPECT_EQ(values(done, "index"), (std::vector<std::string>{"1", "2", "3"}));
    // Only invoices that have messages carry a result code, so three invoices give two codes:
    // ST/2's warning and ST/3's error.
    EXPECT_EQ(values(done, "validationResultCode"), (std::vector<std::string>{"WARN", "ERROR"}));
    EXPECT_EQ(values(done, "validationErrorCode"), (std::vector<std::string>{"DEMANDED_WARNING", "SCHEMA_VIOLATION"}));
    EXPECT_NE(done.find("unknownElement"), std::string::npos);  // libxml2's own text

    const std::optional<sim::NavStoredInvoice> aborted = sim->nav().invoice("ST/3");
    ASSERT_TRUE(aborted);
    EXPECT_EQ(aborted->status, "ABORTED");
    EXPECT_EQ(aborted->technical.at(0).errorCode, "SCHEMA_VIOLATION");
    // The stored data of an aborted invoice is still the document exactly as it was sent.
    EXPECT_EQ(aborted->data, invalid);
    EXPECT_EQ(sim->nav().invoice("ST/2")->business.at(0).resultCode, "WARN");

    Call unknown{"queryTransactionStatus"};
    unknown.body = "<transactionId>NOSUCHTRANSACTION1</transactionId>";
    EXPECT_EQ(value(post(unknown).body, "errorCode"), "INVALID_TRANSACTION_ID");
}

TEST_F(NavServiceTest, BusinessChecksWarnOrAbort)
{
    NEED_SCHEMAS();
    // Uploading BC/1 first makes the first case below a duplicate invoice number.
    ASSERT_FALSE(upload({{"CREATE", invoiceXml("BC/1")}}).empty());
    const struct {
        std::string document;
        const char *status, *resultCode, *errorCode, *tag;
    } cases[] = {
        {invoiceXml("BC/1"), "ABORTED", "ERROR", "INVOICE_NUMBER_NOT_UNIQUE", "invoiceNumber"},
        {invoiceXml("BC/2", "13579241"), "ABORTED", "ERROR", "INVALID_SUPPLIER_TAX_NUMBER", "supplierTaxNumber"},
        {invoiceXml("BC/3", "12345676", "1275"), "DONE", "WARN", "INCORRECT_LINE_GROSS_AMOUNT", "lineGrossAmountNormal"},
        {invoiceXml("BC/4", "12345676", "1270", "2999-01-01"), "DONE", "WARN", "INVOICE_ISSUE_DATE_IN_FUTURE",
         "invoiceIssueDate"},
    };
    for (const auto &c : cases) {
        const std::string answer = status(upload({{"CREATE", c.document}}));
        EXPECT_EQ(value(answer, "invoiceStatus"), c.status) << c.errorCode;
        EXPECT_EQ(value(answer, "validationResultCode"), c.resultCode) << c.errorCode;
        EXPECT_EQ(value(answer, "validationErrorCode"), c.errorCode) << answer;
        EXPECT_EQ(value(answer, "tag"), c.tag) << c.errorCode;
    }
    // The line check points at the line; a gross line sum off by 5 also spoils the gross total.
    const std::string line = status(sim->nav().invoice("BC/3")->transactionId);
    EXPECT_EQ(value(line, "line"), "1");
    EXPECT_EQ(values(line, "validationErrorCode").back(), "INCORRECT_SUMMARY_GROSS_AMOUNT");
    // A correction of an accepted invoice number is no duplicate; without naming the invoice it
    // modifies it is refused for that alone.
    EXPECT_EQ(value(status(upload({{"MODIFY", invoiceXml("BC/1")}})), "validationErrorCode"),
              "MISSING_INVOICE_REFERENCE");
}

TEST_F(NavServiceTest, UploadFailuresOnDemand)
{
    NEED_SCHEMAS();
    sim->nav().failTokenExchanges(1);
    // This request uses up the single forced failure, so the token() calls below succeed.
    EXPECT_EQ(value(post(Call{"tokenExchange"}).body, "errorCode"), "INVALID_SECURITY_USER");

    // The next upload gets a 500 answer that carries no transaction id, and nothing is stored.
    sim->nav().refuseUploads(1);
    const http::Response refused = post(uploadCall({{"CREATE", invoiceXml("FD/1")}}, token()));
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(value(refused.body, "funcCode"), "ERROR");
    EXPECT_EQ(refused.body.find("transactionId"), std::string::npos);
    EXPECT_FALSE(sim->nav().invoice("FD/1"));

    // The answer is lost, the invoice has arrived: the invoice data query finds it as it was sent.
    sim->nav().dropUploads(1);
    const std::string document = invoiceXml("FD/2");
    const http::Response dropped = post(uploadCall({{"CREATE", document}}, token()));
    EXPECT_FALSE(dropped.completed());
    const std::string found = invoiceData("FD/2");
    EXPECT_EQ(value(found, "funcCode"), "OK");
    EXPECT_EQ(fromBase64(value(found, "invoiceData")), document);
    EXPECT_EQ(value(found, "transactionId"), sim->nav().invoice("FD/2")->transactionId);
    EXPECT_EQ(value(found, "insCusUser"), sim::NavUser().login);

    // An unknown invoice number still gets OK, just without an invoiceDataResult element.
    const std::string missing = invoiceData("FD/9");
    EXPECT_EQ(value(missing, "funcCode"), "OK");
    EXPECT_EQ(missing.find("invoiceDataResult"), std::string::npos);
    // Both the refused upload and the dropped upload count as manageInvoice requests.
    EXPECT_EQ(sim->nav().requestCount("manageInvoice"), 2);
}

TEST_F(NavServiceTest, AnnulmentsOfAcceptedInvoicesAwaitVerification)
{
    NEED_SCHEMAS();
    upload({{"CREATE", invoiceXml("AN/1")}});
    Call call{"manageAnnulment"};
    // AN/1 was accepted above, while AN/9 was never uploaded; both go in one annulment request
    // under indexes 1 and 2.
    call.signedItems = {{1, "ANNUL", toBase64(annulmentXml("AN/1"))}, {2, "ANNUL", toBase64(annulmentXml("AN/9"))}};
    call.body = "<exchangeToken>" + token() + "</exchangeToken>" + operationsXml(call.signedItems, true);
    const http::Response answer = post(call);
    EXPECT_EQ(value(answer.body, "funcCode"), "OK") << answer.body;

    const std::string result = status(value(answer.body, "transactionId"));
    // The annulment of the accepted invoice is DONE, and the one with no matching invoice is
    // ABORTED for its missing reference.
    EXPECT_EQ(values(result, "invoiceStatus"), (std::vector<std::string>{"DONE", "ABORTED"}));
    EXPECT_EQ(value(result, "validationErrorCode"), "ANNULMENT_REFERENCE_NOT_FOUND");
    EXPECT_EQ(value(result, "annulmentVerificationStatus"), "NOT_VERIFIABLE");
    // Both annulments are kept, including the aborted one, each with the invoice number, operation
    // and index it arrived with.
    const std::vector<sim::NavStoredInvoice> annulments = sim->nav().annulments();
    ASSERT_EQ(annulments.size(), 2u);
    EXPECT_EQ(annulments[0].invoiceNumber, "AN/1");
    EXPECT_EQ(annulments[0].operation, "ANNUL");
    EXPECT_EQ(annulments[1].index, 2);
}

TEST_F(NavServiceTest, TaxpayerQueryAnswersFromTheRegister)
{
    // Taxpayer queries need no exchange token and no signed items, only a body holding the tax
    // number.
    const auto query = [&](const std::string &taxNumber) {
        Call call{"queryTaxpayer"};
        call.body = "<taxNumber>" + taxNumber + "</taxNumber>";
        return post(call).body;
    };
    const std::string own = query("12345676");
    EXPECT_EQ(value(own, "taxpayerValidity"), "true");
    EXPECT_EQ(value(own, "taxpayerId"), "12345676");
    EXPECT_EQ(value(own, "vatCode"), "2");
    EXPECT_EQ(value(own, "taxpayerAddressType"), "HQ");
    EXPECT_EQ(value(own, "city"), "Érd");
    EXPECT_FALSE(value(own, "infoDate").empty());

    EXPECT_EQ(value(query("22334457"), "taxpayerValidity"), "false");
    // An unknown tax number still gets OK, with taxpayerValidity false and no taxpayerData
    // element.
    const std::string unknown = query("99999999");
    EXPECT_EQ(value(unknown, "funcCode"), "OK");
    EXPECT_EQ(value(unknown, "taxpayerValidity"), "false");
    EXPECT_EQ(unknown.find("taxpayerData"), std::string::npos);

    sim::NavTaxpayer added{"99999999", "1", "02", "Új & Társa Bt.", "7621", "Pécs", "Király", "utca", "1."};
    // setTaxpayers replaces the whole register, so 12345676, valid before, is reported invalid
    // afterwards.
    sim->nav().setTaxpayers({added});
    // The '&' in the stored name comes back escaped as an XML entity.
    EXPECT_EQ(value(query("99999999"), "taxpayerName"), "Új &amp; Társa Bt.");
    EXPECT_EQ(value(query("12345676"), "taxpayerValidity"), "false");
}

TEST_F(NavServiceTest, WithoutTheSchemaFolderTheServiceStillChecksTheUser)
{
    sim::NavConfig noSchemas;
    // A folder that does not exist turns schema checking off. The user checks and the
    // well-formedness check stay on, as the following requests show.
    noSchemas.schemaDir = "/nonexistent/navonline";
    start(noSchemas);
    EXPECT_FALSE(sim->nav().schemaChecking());
    EXPECT_EQ(value(post(Call{"tokenExchange"}).body, "funcCode"), "OK");
    Call wrong{"tokenExchange"};
    wrong.user.password = "rossz";
    EXPECT_EQ(value(post(wrong).body, "errorCode"), "INVALID_SECURITY_USER");
    EXPECT_EQ(value(post("tokenExchange", "nem XML").body, "errorCode"), "INVALID_REQUEST");
}
