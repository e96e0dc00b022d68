// The request frame: answer reading, hashes, token decryption, UTC times and
// the request documents against the published schema.
#include "data/globals.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "tests/taxauthority/nav_fixture.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace kelvos;

// Each case gives a parent element, a child element and the text GETXMLVALUEV3 must return. The
// cases run over four answers: a token exchange, one with namespace prefixes, one with attributes
// on tags, and one with escaped text.
TEST(NavFrame, GetXmlValueFindsTheChildOfTheParent)
{
    // requestId sits under header, not under result. The case with the parent "nincs" relies on
    // this to show that, when the parent is missing, the child is searched for in the whole
    // answer.
    const QString token = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TokenExchangeResponse xmlns=\"x\">"
                          "<header><requestId>R1</requestId></header><result><funcCode>OK</funcCode></result>"
                          "<software><softwareId>S</softwareId></software>"
                          "<encodedExchangeToken>QUJD</encodedExchangeToken></TokenExchangeResponse>";
    // Every tag carries an ns2 or ns3 prefix, so the lookup has to match names whatever their
    // prefix. The two taxpayerAddress blocks show that only the first match is returned.
    const QString prefixed = "<?xml version=\"1.0\"?><ns2:QueryTaxpayerResponse xmlns:ns2=\"a\" xmlns:ns3=\"b\">"
                             "<ns3:result><ns3:funcCode>OK</ns3:funcCode><ns3:message>első</ns3:message></ns3:result>"
                             "<ns2:taxpayerAddress><ns3:city>Pécs</ns3:city></ns2:taxpayerAddress>"
                             "<ns2:taxpayerAddress><ns3:city>Mohács</ns3:city></ns2:taxpayerAddress>"
                             "</ns2:QueryTaxpayerResponse>";
    // funcCode appears both inside a result tag written with an attribute and outside it. message
    // appears once with an attribute and once bare. Together they show that a tag with attributes
    // does not count as the plain tag.
    const QString attributes = "<?xml version=\"1.0\"?><r><result kind=\"x\"><funcCode>IN</funcCode></result>"
                               "<funcCode>OUT</funcCode><message lang=\"hu\">szöveg</message><message>m2</message></r>";
    // Values are the text the markup stands for: references and CDATA decoded.
    const QString escaped = "<?xml version=\"1.0\"?><r><taxpayerName>Teszt &amp; Társa Kft.</taxpayerName>"
                            "<message>&lt;a&gt; &quot;b&quot; &apos;c&apos; &#38;&#x26;&#X151; &#337;</message>"
                            "<cdata><![CDATA[<nem> &amp; elem]]> &amp; vége</cdata>"
                            "<odd>&nbsp; &#xD800; &#; & magában; &amp;amp;</odd></r>";
    struct Case {
        const QString &xml;
        // Plain UTF-8 pointers. expected goes through QString::fromUtf8 at the comparison, so
        // accented letters compare as characters.
        const char *parent, *child, *expected;
    } cases[] = {
        {token, "result", "funcCode", "OK"},
        {token, "TokenExchangeResponse", "encodedExchangeToken", "QUJD"},
        {token, "result", "errorCode", ""},
        {token, "nincs", "requestId", "R1"},  // missing parent: the whole answer is searched
        {prefixed, "result", "funcCode", "OK"},
        {prefixed, "result", "message", "első"},
        {prefixed, "taxpayerAddress", "city", "Pécs"},  // the first address only
        {prefixed, "QueryTaxpayerResponse", "city", "Pécs"},
        {attributes, "result", "funcCode", "IN"},  // "<result kind=..>" is not "<result>": first funcCode of all
        {attributes, "r", "message", "m2"},  // a child written with attributes is not found as "<message>"
        {"", "result", "funcCode", ""},
        {"<a><funcCode>félbe", "a", "funcCode", ""},
        {escaped, "r", "taxpayerName", "Teszt & Társa Kft."},
        {escaped, "r", "message", "<a> \"b\" 'c' &&ő ő"},
        {escaped, "r", "cdata", "<nem> &amp; elem & vége"},
        {escaped, "r", "odd", "&nbsp; &#xD800; &#; & magában; &amp;"},  // unknown or invalid references stay
    };
    // The parent and child are streamed into the failure text, so a failing row can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(GETXMLVALUEV3(c.xml, c.parent, c.child), QString::fromUtf8(c.expected)) << c.parent << "/" << c.child;
}

// Each expected value is 128 upper-case hex digits, a 512-bit digest. A change in encoding, letter
// case or concatenation order would show up as a mismatch.
TEST(NavFrame, PasswordHashAndSignaturesAgreeWithIndependentDigests)
{
    // Expected values computed with the openssl command line tool.
    EXPECT_EQ(navPasswordHash("Teszt-Jelszo-2024"),
              "1A4913629833879640BCE5335BC0DD5B7AAC63097ADCD80ACDD7E2342885593CCFAB2C13EB9CC9D08C04E51EDD47F6EE27E2209D"
              "55D043315AA95351E46F6FFA");
    // compact is the same moment as the 14 digits that follow the 11-character prefix of rid. The
    // timestamp test checks the same relation for real headers.
    const QString rid = "ULMARNETKFT20240310083015123", compact = "20240310083015";
    const QString key = "kt-4f1c-9b2e7d0a5c3f48e1KELVOS4T";
    // With no operation and no documents, the signature depends only on the request id, the
    // compact timestamp and the signing key.
    EXPECT_EQ(navRequestSignature(rid, compact, key),
              "35DFA72C6FA69AA561D8BCEF1F2AF965B5890EA8B19BFB2FA4134DCDAA801C7818CA340B0FBE1C5766C8B39543C7D786A4B2052C"
              "B0B3401C657D7C93FFEFC4C1");
    // With data: the index hash is SHA3-512("CREATE" + base64(document)); the operation is upper-cased.
    EXPECT_EQ(navRequestSignature(rid, compact, key, "create", {"<x/>"}),
              "B0CA68730B76F30808AFC8B4B625D1AB2A9F4DF48802529D2C05E2A9D15684835C6DCEE9BCFF9B646F9613714BDB1E935184737C"
              "A2950B603E4BC6A1354931FE");
    // Swapping the two documents changes the signature, so the per-document hashes are combined in
    // order rather than as an unordered set.
    EXPECT_NE(navRequestSignature(rid, compact, key, "CREATE", {"<x/>", "<y/>"}),
              navRequestSignature(rid, compact, key, "CREATE", {"<y/>", "<x/>"}));
}

// The token is encrypted with navcrypto and decrypted through NAVDECRYPTV3. Both sides must agree
// on AES-128 in ECB mode, a 16-byte key and base64 text.
TEST(NavFrame, TokenDecryptionRoundTrip)
{
    const std::string key = "7e3b9a1c5d2f4e6a";
    // Lengths of 1, exactly 16, and more than two blocks test padding below, at and past the block
    // boundary.
    for (const std::string token : {"a", "0123456789abcdef", "e2b8f6a0-1c5d-4f3e-9b7a-28c4d6e1f093-kelvos"}) {
        const auto sealed = navcrypto::aes128EcbEncrypt(token, key);
        ASSERT_TRUE(sealed);
        // Whatever the input length, the sealed bytes must fill whole 16-byte blocks.
        EXPECT_EQ(sealed->size() % 16, 0u);
        const QString encoded = QString::fromStdString(navcrypto::base64Encode(*sealed));
        EXPECT_EQ(NAVDECRYPTV3(encoded, QString::fromStdString(key)).toStdString(), token);
        // With a wrong key, either an empty result or a different text is accepted. ECB decryption
        // with the wrong key need not fail outright; it only must not give back the token.
        EXPECT_TRUE(NAVDECRYPTV3(encoded, "rossz-kulcs-0000").isEmpty() ||
                    NAVDECRYPTV3(encoded, "rossz-kulcs-0000").toStdString() != token);
    }
    // Text that is not base64 yields an empty string, not partly decoded bytes.
    EXPECT_TRUE(NAVDECRYPTV3("nem base64!", QString::fromStdString(key)).isEmpty());
    // "YWI=" checks that the trailing '=' padding is both written and accepted.
    EXPECT_EQ(navcrypto::base64Decode("YWI="), "ab");
    EXPECT_EQ(navcrypto::base64Encode("ab"), "YWI=");
}

// TZ is forced to a zone that differs from UTC, so a header built from local time would be caught.
// The caller's TZ is restored at the end.
TEST(NavFrame, TimestampsAreUtcWhateverTheLocalZone)
{
    // setenv may invalidate the pointer getenv returned, so its text is copied into previous
    // before TZ is changed.
    const char *saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    setenv("TZ", "Europe/Budapest", 1);
    tzset();
    // The software settings are given eight empty entries before the header is built, the same
    // count the settings test further down fills.
    G.CSOFTWARE = QStringList(8);
    // The header's values land in G.AHEADERDATA: index 2 is the ISO timestamp with milliseconds, 3
    // its compact form and 4 the request id.
    XMLSIMPLEHEADERV3();
    const QDateTime utcNow = QDateTime::currentDateTimeUtc();
    const QDateTime stamp = QDateTime::fromString(G.AHEADERDATA[2], Qt::ISODateWithMs);
    EXPECT_TRUE(G.AHEADERDATA[2].endsWith("Z"));
    // Five seconds allows for a slow run. A timestamp left in Budapest time would be off by a
    // whole hour or two.
    EXPECT_LT(std::abs(stamp.secsTo(utcNow)), 5) << G.AHEADERDATA[2].toStdString();
    // The compact form must be the same instant as the ISO stamp, written in UTC as
    // yyyyMMddhhmmss.
    EXPECT_EQ(G.AHEADERDATA[3], stamp.toUTC().toString("yyyyMMddhhmmss"));
    EXPECT_TRUE(QRegularExpression("^ULMARNETKFT\\d{17}$").match(G.AHEADERDATA[4]).hasMatch());
    // The 14 characters after the 11-character prefix of the request id must equal the compact
    // timestamp. The last 3 of its 17 digits follow them.
    EXPECT_EQ(G.AHEADERDATA[4].mid(11, 14), G.AHEADERDATA[3]);
    // A winter and a summer moment given in local time come out one and two hours earlier.
    EXPECT_EQ(NAVTIMESTAMPV3(QString("2024-01-15 10:30:00")), "2024-01-15T09:30:00.000Z");
    // In January Budapest is UTC+1, so 10:30 becomes 09:30Z. In July it is UTC+2 (summer time), so
    // 10:30 becomes 08:30Z.
    EXPECT_EQ(NAVTIMESTAMPV3(QString("2024-07-15 10:30:00")), "2024-07-15T08:30:00.000Z");
    // Two headers in a row never share a request id.
    XMLSIMPLEHEADERV3();
    const QString first = G.AHEADERDATA[4];
    // Two headers built back to back can fall in the same millisecond, yet their request ids must
    // still differ.
    XMLSIMPLEHEADERV3();
    EXPECT_NE(first, G.AHEADERDATA[4]);
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    // tzset is needed again after the restore, so later tests see the caller's zone and not
    // Budapest.
    tzset();
}

TEST(NavFrame, DateFormat)
{
    // A QDate, dotted text and dashed text all come out as yyyy-MM-dd.
    EXPECT_EQ(NAVDATEFORMATV3(Value(QDate(2021, 1, 5))), "2021-01-05");
    EXPECT_EQ(NAVDATEFORMATV3(Value("2021.02.03")), "2021-02-03");
    EXPECT_EQ(NAVDATEFORMATV3(Value("2021-02-03")), "2021-02-03");
    // Text that is not a date gives an empty string and sets the global error flag checked on the
    // next line.
    EXPECT_EQ(NAVDATEFORMATV3(Value("tegnap")), "");
    EXPECT_TRUE(G.LGLOBALNAVERROR);
}

TEST(NavFrame, RequestsWithHostileSettingsStayValid)
{
    if (!test::navSchemasPresent())
        GTEST_SKIP() << test::navSchemasMissing();
    test::PrivateHome home;
    G.CNAVUSERNAME = "kelvosteszt01";
    G.CNAVTAXNUMBER = "12345676";
    G.CNAVPASSWORD = "jelszó";
    G.CNAVSIGNKEY = "kulcs";
    // The software name holds & and quotes, and the developer name holds a closing tag. Any of
    // these would break the request document unless escaped.
    G.CSOFTWARE = {"HU12345676-KELVOS4", "Kelvos & \"Társa\"", "LOCAL_SOFTWARE", "4", "DOX_STUDIO</softwareDevName>",
                   "fejlesztes@kelvos.example", "HU", "12345676"};
    const QString request =
        navRequestOpen("TokenExchangeRequest") + XMLSIMPLEHEADERV3() + navRequestClose("TokenExchangeRequest");
    EXPECT_EQ(test::schemaErrors(request, "invoiceApi.xsd"), "");
    // Read back, the escaped settings are the texts as they were given.
    EXPECT_EQ(GETXMLVALUEV3(request, "software", "softwareName"), "Kelvos & \"Társa\"");
    EXPECT_EQ(GETXMLVALUEV3(request, "software", "softwareDevName"), "DOX_STUDIO</softwareDevName>");
}
