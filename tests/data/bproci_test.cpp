// The shared utilities that need neither the database nor windows.
#include "data/bproci.h"
#include "data/globals.h"
#include "platform/paths.h"
#include "tests/support/scripted_ui.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <set>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

// One row of a table-driven test: an input text and the exact result expected for it.
struct TextCase {
    const char *input;
    const char *expected;
};

// Truncates the file and writes the content. The QFile closes when the helper returns, so the data
// is on disk before the code under test reads it. A failed open returns only from this helper.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

}  // namespace

TEST(PayerId, LuhnCheckDigits)
{
    // The identifier is "1", the id padded to six digits, then a Luhn check digit. For 123 the
    // payload is 1000123. Doubling every second digit from the right gives 6+2+2+0+0+0+2 = 12, so
    // the check digit is (10 − 2) = 8.
    EXPECT_EQ(SUBID2LUHN(123), "10001238");
    EXPECT_EQ(SUBID2LUHN(1), "10000016");
    EXPECT_EQ(SUBID2LUHN(999999), "19999994");
    EXPECT_EQ(LUHN("7992739871"), "79927398713");  // the textbook example of the scheme
    EXPECT_TRUE(CHECKLUHN("10001238"));
    EXPECT_FALSE(CHECKLUHN("10001237"));
    EXPECT_FALSE(CHECKLUHN("1000123A"));
    EXPECT_FALSE(CHECKLUHN(""));
    // Leading zeros are dropped, while "100012" has none and comes back unchanged.
    EXPECT_EQ(GETIDFROMLUHN("000123"), "123");
    EXPECT_EQ(GETIDFROMLUHN("100012"), "100012");
}

TEST(PayerId, IdsAboveSixDigitsHaveNone)
{
    // Cutting 1000123 to its last six digits would give subscriber 123's identifier.
    EXPECT_EQ(SUBID2LUHN(1000123), "");
    // A negative id also yields no identifier.
    EXPECT_EQ(SUBID2LUHN(-5), "");
}

TEST(PayerId, FoundAfterIds)
{
    // An identifier needs upper-case "IDS" followed directly by eight digits that start with 1 and
    // pass the check. It then returns the six-digit id without leading zeros. "NotFound" means
    // "IDS" was there but the digits failed; "" means no "IDS" at all. For IDS11112109 the payload
    // 1111210 sums to 11, so 9 is correct and the id is 111210.
    const TextCase cases[] = {
        {"befizetes IDS10001238", "123"},
        {"IDS10001237", "NotFound"},           // wrong check digit
        {"atutalas 2020.05", ""},              // no identifier written
        {"ids10001238", ""},                   // the letters are upper case
        {"  IDS10000016 januar  ", "1"},
        {"IDS11112109", "111210"},             // the search for "10" found subscriber 9 here
        {"IDS100012389", "NotFound"},          // a ninth digit: a longer number
        {"IDS 10001238", "NotFound"},          // only the digits right after "IDS" count
        {"IDS20001238", "NotFound"},           // a payer identifier starts with 1
        {"IDS1000123", "NotFound"},            // seven digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(GETIDSFROMCSVRECORD(c.input), c.expected) << c.input;
}

TEST(PayerId, SixDigitsAfterId)
{
    // "ID" matches in any case and must be followed by a 0. Exactly six digits count, and all
    // zeros give "". When the first "ID" is followed by something else, as inside "VIDEO", a later
    // one is used.
    const TextCase cases[] = {
        {"id000123 szamla", "123"},
        {"ID0001234", ""},                     // a seventh digit
        {"VIDEO ID000456 dij", "456"},         // a later "ID" when the first is not followed by 0
        {"szamla ID000000", ""},               // all zeros name nobody
        {"ID12345678", ""},                    // the cut at eight characters hid the ninth digit
        {"12000123 befizetes", ""},            // no "ID" written at all
        {"ID00012", ""},                       // too short
    };
    for (const auto &c : cases)
        EXPECT_EQ(GETIDFROMCSVRECORD(c.input), c.expected) << c.input;
}

TEST(AmountInWords, Ftki)
{
    // Zero gives an empty text. A thousands or millions group ends in "-" even when nothing
    // follows it, and negative amounts start with "mínusz ".
    const std::pair<double, const char *> cases[] = {
        {0, ""},
        {10, "tiz"},
        {20, "husz"},
        {21, "huszonegy"},
        {100, "egyszáz"},
        {110, "egyszáztiz"},
        {1000, "egyezer-"},
        {2000, "kettőezer-"},
        {12345, "tizenkettőezer-háromszáznegyvenöt"},
        {1000100, "egymillio-egyszáz"},
        {1234567, "egymillio-kettőszázharmincnégyezer-ötszázhatvanhét"},
        {1000000000, "egymilliárd-"},
        {-21, "mínusz huszonegy"},
        {-12345, "mínusz tizenkettőezer-háromszáznegyvenöt"},
    };
    for (const auto &[amount, words] : cases)
        EXPECT_EQ(FTKI(amount), words) << amount;
}

TEST(AmountInWords, ChequeLines)
{
    using Lines = std::pair<std::string, std::string>;
    // The first line takes the groups of a thousand and above; the second line takes the remainder
    // below 1000, prefixed with "-". Either line can be empty, as with 2000 and 999. The minus
    // sign goes on the first line.
    EXPECT_EQ(FTKICSEKK(12345), Lines("TIZENKETTŐEZER-", "-HÁROMSZÁZNEGYVENÖT"));
    EXPECT_EQ(FTKICSEKK(2000), Lines("KETTŐEZER-", ""));
    EXPECT_EQ(FTKICSEKK(1001001), Lines("EGYMILLIO-EGYEZER-", "-EGY"));
    EXPECT_EQ(FTKICSEKK(999), Lines("", "-KILENCSZÁZKILENCVENKILENC"));
    EXPECT_EQ(FTKICSEKK(-12345), Lines("MÍNUSZ TIZENKETTŐEZER-", "-HÁROMSZÁZNEGYVENÖT"));
}

TEST(Conversions, Any2Str)
{
    // Nil, logical and date values have fixed texts; a date reads yyyy.MM.dd. A2S also trims the
    // result.
    EXPECT_EQ(ANY2STR(Value(5)), "5");
    EXPECT_EQ(ANY2STR(Value(12.5)), "12.5");
    EXPECT_EQ(ANY2STR(Value()), "Nil");
    EXPECT_EQ(ANY2STR(Value::logical(true)), "True");
    EXPECT_EQ(ANY2STR(Value::logical(false)), "False");
    EXPECT_EQ(ANY2STR(Value(QDate(2020, 6, 9))), "2020.06.09");
    EXPECT_EQ(A2S(Value("  Kovács  ")), "Kovács");
    EXPECT_EQ(NTRIM(-3), "-3");
}

TEST(Conversions, TextHelpers)
{
    // An empty text counts as numeric, while a sign or a space does not.
    EXPECT_TRUE(NUMERIKUS("0123"));
    EXPECT_TRUE(NUMERIKUS(""));
    EXPECT_FALSE(NUMERIKUS("12 3"));
    EXPECT_FALSE(NUMERIKUS("-1"));
    EXPECT_EQ(NL2BR("egy\nkettő\n"), "egy<br>kettő<br>");

    using Parts = std::pair<std::string, std::string>;
    // The split falls at the first slash after the host. SPLITURLADMIN instead splits just before
    // "/admin", keeping the path in front of it with the host.
    EXPECT_EQ(SPLITURL("https://www.example.hu/api/getSimplePays/MjAyMA=="),
              Parts("https://www.example.hu", "/api/getSimplePays/MjAyMA=="));
    EXPECT_EQ(SPLITURL("https://www.example.hu"), Parts("https://www.example.hu", ""));
    EXPECT_EQ(SPLITURLADMIN("https://site.hu/ticketing/admin/pdf"), Parts("https://site.hu/ticketing", "/admin/pdf"));

    const std::vector<std::string> fields = {"a", "", "c", ""};
    // The whole record is trimmed first, then split at ";" with empty fields kept. The trailing
    // ";" therefore still yields an empty fourth field. An empty record gives one empty field.
    EXPECT_EQ(EXTRACTCSVRECORD("  a;;c; "), fields);
    EXPECT_EQ(EXTRACTCSVRECORD("x|y", "|"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(EXTRACTCSVRECORD(""), (std::vector<std::string>{""}));
}

TEST(TimeStamps, Formats)
{
    const QDateTime lateEvening(QDate(2021, 12, 31), QTime(23, 30, 15, 250), QTimeZone::utc());
    // With 1 the time moves one hour ahead, so 23:30 UTC becomes 00:30 on the next day; 0 keeps it
    // as given.
    EXPECT_EQ(TIMESTAMP(1, lateEvening), "2022-01-01T00:30:15.250Z");
    EXPECT_EQ(TIMESTAMP(0, lateEvening), "2021-12-31T23:30:15.250Z");
    // "S" gives the first day of the month at midnight, and "E" the last day at noon. In 2024
    // February has 29 days.
    EXPECT_EQ(XMLDATE(QDate(2024, 2, 17), "S"), "2024-02-01T00:00:00Z");
    EXPECT_EQ(XMLDATE(QDate(2024, 2, 17), "E"), "2024-02-29T12:00:00Z");
    EXPECT_EQ(D2C(QDate(2020, 5, 1)), "2020-05-01");
    EXPECT_EQ(D2C(), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
    EXPECT_EQ(T2C("08:05:09"), "080509");
    // Fourteen characters, all digits.
    EXPECT_EQ(LOGTIMESTAMP().size(), 14u);
    EXPECT_TRUE(NUMERIKUS(LOGTIMESTAMP()));
    EXPECT_EQ(GMT().timeSpec(), Qt::UTC);
}

TEST(Arithmetic, GrossAndNet)
{
    // BRUTTO and NETTO round to two decimals: 100 / 1.27 = 78.740… becomes 78.74. The 2020
    // variants return the unrounded value, which is why 0.0127 survives there but becomes 0.01
    // with BRUTTO.
    EXPECT_DOUBLE_EQ(BRUTTO(1000, 27), 1270);
    EXPECT_DOUBLE_EQ(NETTO(1270, 27), 1000);
    EXPECT_DOUBLE_EQ(NETTO(100, 27), 78.74);
    EXPECT_DOUBLE_EQ(NETTO2020(100, 27), 100.0 / 127 * 100);
    EXPECT_DOUBLE_EQ(BRUTTO2020(0.01, 27), 0.0127);
    EXPECT_DOUBLE_EQ(BRUTTO(0.01, 27), 0.01);
    // Halves go away from zero, also where binary fractions fall just below them.
    EXPECT_DOUBLE_EQ(ROUND(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(ROUND(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(ROUND(2.345, 2), 2.35);
}

TEST(Arithmetic, Sums)
{
    // Positions are 1-based and the range is inclusive. (2,3) sums 2+3 = 5, (3) sums from 3 to the
    // end = 7, and an end past the list is clamped, giving 9.
    const std::vector<Value> list = {Value(1), Value(2), Value(3), Value(4)};
    EXPECT_EQ(SUMT(list), 10);
    EXPECT_EQ(SUMT(list, 2, 3), 5);
    EXPECT_EQ(SUMT(list, 3), 7);
    EXPECT_EQ(SUMT(list, 2, 99), 9);
    // For rows, the arguments pick the columns and then the rows. Columns 2..3 give 10+20+30+1+2 =
    // 63, since the row missing column 3 adds nothing there. Rows 2..2 of those columns give 20+2
    // = 22.
    const std::vector<std::vector<Value>> rows = {{Value("a"), Value(10), Value(1)},
                                                  {Value("b"), Value(20), Value(2)},
                                                  {Value("c"), Value(30)}};
    EXPECT_EQ(SUMT(rows, 2), 60);
    EXPECT_EQ(SUMT(rows, 2, 3), 63);
    EXPECT_EQ(SUMT(rows, 2, 3, 2, 2), 22);
}

TEST(PasswordHash, KeyedWithTheInstallationSalt)
{
    // The hash depends on the global G.CSALT, so it is set before each call. Changing it changes
    // the result.
    G.CSALT = "kelvos-teszt-só";
    // Computed with: openssl dgst -sha512 -hmac (twice for the inner parts, once over their join).
    const std::string expected = "e7c9a24a86130ee1209073005ec0c058fc0e04cff8955ec24daa3b14f65613be"
                                 "fbe0e44681ccd258c7f2c85485f398139920130874d48f291d4fda94c638e722";
    EXPECT_EQ(SHA512SALT("Titok123"), expected);
    EXPECT_EQ(SHA512SALT("  Titok123 "), expected);  // the password is trimmed
    G.CSALT = "más";
    EXPECT_NE(SHA512SALT("Titok123"), expected);
}

TEST(RandomText, LettersAndDigitsThatDiffer)
{
    // Twenty strings of 24 letters and digits must all differ. A length of 0 gives an empty
    // string.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string t = RANDOMTEXT(24);
        ASSERT_EQ(t.size(), 24u);
        EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                  std::string::npos);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(RANDOMTEXT(0), "");
}

TEST(TextFiles, LastRecordOfACsvFile)
{
    const QString path = QDir(homeDir()).filePath("bank.csv");
    // The last record comes back with both kinds of quote turned into "#". The text after the
    // final CRLF, starting with the 0x1A byte, is not taken as a record. A wait notice naming the
    // path is shown.
    writeFile(path, "fej;lec\r\n\"Kiss\";'12';IDS10001238\r\nO'Brien;\"5\"\r\n\x1a szemet");
    EXPECT_EQ(IMPORTCSVRECORD(path), "O#Brien;#5#");
    EXPECT_TRUE(scripted().log.contains("wait:TÜRELEM! Adatok legyűjtése: " + path));

    // When the file holds only one line, that line comes back with its quotes untouched and
    // without its newline.
    writeFile(path, "\"csak\";fejlec\n");
    EXPECT_EQ(IMPORTCSVRECORD(path), "\"csak\";fejlec");

    // A missing file returns "" and shows an error message with the path.
    EXPECT_EQ(IMPORTCSVRECORD(QDir(homeDir()).filePath("nincs.csv")), "");
    EXPECT_TRUE(scripted().log.contains("msg:Hiba::(1) FILE NYITÁSI HIBA! File: " + QDir(homeDir()).filePath("nincs.csv")));
}

TEST(TextFiles, LinesAndInvoiceTexts)
{
    writeFile(QDir(homeDir()).filePath("lista.txt"), "egy\r\nkettő\r\n");
    // The name is looked up in the home folder. CRLF lines are split with no empty element after
    // the last one. A missing file shows a system error message and gives an empty list.
    EXPECT_EQ(TOMBTOLT("lista.txt"), (std::vector<std::string>{"egy", "kettő"}));
    EXPECT_TRUE(TOMBTOLT("hianyzik.txt").empty());
    EXPECT_EQ(scripted().messages, QStringList{"Rendszerhiba! Hiányzó állomány: hianyzik.txt"});

    // SZAMLA2.TXT is removed so that the second text is surely absent.
    QFile::remove(homePath("SZAMLA2.TXT"));
    writeFile(QDir(homeDir()).filePath("SZAMLA.TXT"), "Fizetési határidő: 8 nap\r\nKöszönjük!");
    EXPECT_EQ(SZLADUMA(), (std::vector<std::string>{"Fizetési határidő: 8 nap", "Köszönjük!"}));
    EXPECT_TRUE(SZLADUMA2().empty());
    // The one message is still the earlier one from the missing list file.
    EXPECT_EQ(scripted().messages.size(), 1);  // a missing invoice text is no error
}

TEST(Arrays, Searches)
{
    const std::vector<Value> list = {Value(5), Value("alma "), Value(5.0), Value("körte")};
    // Positions are 1-based and the last equal item wins. 5 equals 5.0, strings compare trimmed,
    // and neither a prefix nor the text "5" matches.
    EXPECT_EQ(TOMBKER(list, Value(5)), 3);  // the last one equal
    EXPECT_EQ(TOMBKER(list, Value(" alma")), 2);
    EXPECT_EQ(TOMBKER(list, Value("alm")), 0);
    EXPECT_EQ(TOMBKER(list, Value("5")), 0);

    const QStringList names = {"Budapest", "Budaörs", "Szeged"};
    // The search is 1-based and matches by trimmed prefix, so "Buda" finds "Budapest" first. It
    // returns -1 when nothing matches.
    EXPECT_EQ(ZS_ASCAN(names, " Budaö "), 2);
    EXPECT_EQ(ZS_ASCAN(names, "Buda"), 1);
    EXPECT_EQ(ZS_ASCAN(names, "Pécs"), -1);
}
