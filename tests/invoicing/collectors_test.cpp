// The collectors of an invoice's lines and the order they are invoiced in.
#include "data/bproci.h"
#include "invoicing/gyujtok.h"
#include "tests/invoicing/ujszamla_fixture.h"

#include <gtest/gtest.h>

using namespace kelvos;

namespace {

struct Collectors : test::InvoiceData {};

// Lists the names in order, so whole collections compare in one expectation.
QStringList names(const std::vector<PreparedLine> &lines)
{
    QStringList out;
    for (const PreparedLine &l : lines)
        out << l.name;
    return out;
}

// Sets only what the sort key reads (location, code and name) plus the price.
PreparedLine line(const QString &location, const QString &code, const QString &name, double price = 100)
{
    PreparedLine l;
    l.location = location;
    l.code = code;
    l.name = name;
    l.unitPrice = price;
    return l;
}

}  // namespace

TEST_F(Collectors, FeeItemsInForceTodayWithoutPackagesOrZeroPricesForInvoices)
{
    rate(loc1, product("Alap csomag", 3000, 1, 27, "61.10.1", "termék megjegyzés"), 0, 2);
    rate(loc1, product("Internet", 5000, 2, 27, "61.10.2"), 4200, 1, -30, 365, "egyedi ár");
    rate(loc1, product("Ingyenes csatorna", 0), 0);
    rate(loc1, product("Duó csomag", 0, 8), 0);
    rate(loc1, product("Lejárt", 900), 0, 1, -60, 0);  // ended today: no longer in force
    rate(loc1, product("Jövőbeli", 900), 0, 1, 1, 365);
    rate(loc2, product("Második hely", 700), 0);

    // With "A", the group-8 package, zero-priced items and items not in force today are left out,
    // so three of the seven remain, loc1's first.
    const std::vector<PreparedLine> fees = DIJFELGYUJT(sub, "A");
    ASSERT_EQ(names(fees), (QStringList{"Alap csomag", "Internet", "Második hely"}));
    const PreparedLine &base = fees[0];
    EXPECT_EQ(base.location.toStdString(), loc1);
    EXPECT_EQ(base.quantity, 2);
    EXPECT_EQ(base.unitPrice, 3000);
    EXPECT_EQ(base.comment, "termék megjegyzés");
    EXPECT_EQ(base.origin, "N");
    EXPECT_EQ(base.start, QDate::currentDate().addDays(-30).toString("yyyy.MM.dd"));
    EXPECT_EQ(base.end, QDate::currentDate().addDays(365).toString("yyyy.MM.dd"));
    EXPECT_EQ(base.nature, "SERVICE");
    EXPECT_EQ(fees[1].unitPrice, 4200);  // the subscription's own price wins
    EXPECT_EQ(fees[1].comment, "egyedi ár");

    // The reports' form lists the package and the zero-priced item too.
    EXPECT_EQ(DIJFELGYUJT(sub).size(), 5u);
    // A subscriber argument that is not a plain id yields no lines.
    EXPECT_TRUE(DIJFELGYUJT("1 OR 1=1", "A").empty());
}

TEST_F(Collectors, TelephoneChargesOneLinePerNumberAndVatKey)
{
    // Only the three unbilled calls of 69111111 are expected to be collected; the 69222222 call
    // marked "I" is left out.
    std::vector<std::string> expected = {call(loc1, "69111111", "A27", 100), call(loc1, "69111111", "A27", 50.5),
                                         call(loc1, "69111111", "B5", 20)};
    call(loc1, "69222222", "A27", 999, "HIV", 60, 0, "I");  // billed already

    std::vector<std::string> ids;
    // The two A27 calls are summed into one line (100 + 50.5 = 150.5) and the B5 call gives
    // another. Lines are keyed by VAT rate so their order does not matter.
    const std::vector<PreparedLine> lines = TELFELGYUJT2020(sub, &ids);
    EXPECT_EQ(ids, expected);
    ASSERT_EQ(lines.size(), 2u);
    std::map<double, PreparedLine> byRate;
    for (const PreparedLine &l : lines)
        byRate[l.vatRate] = l;
    ASSERT_EQ(byRate.size(), 2u);
    EXPECT_DOUBLE_EQ(byRate[27].unitPrice, BRUTTO2020(150.5, 27));
    EXPECT_DOUBLE_EQ(byRate[5].unitPrice, BRUTTO2020(20, 5));
    const PreparedLine &l = byRate[27];
    EXPECT_EQ(l.name, "69111111 - telefon forgalmi díj");
    EXPECT_EQ(l.itemId, "11");
    EXPECT_EQ(l.quantity, 1);
    EXPECT_EQ(l.unit, "Db");
    EXPECT_EQ(l.origin, "T");
    EXPECT_EQ(l.code, "64.20.11");
    EXPECT_EQ(l.comment, "2026.11.01-2026.11.30");
    EXPECT_EQ(l.nature, "SERVICE");
    EXPECT_TRUE(l.start.isEmpty());
}

TEST_F(Collectors, OlderTelephoneCollectorCountsCallsAndConnectionFees)
{
    call(loc1, "69111111", "A27", 10, "HIV", 185);         // no unit price: 3 whole minutes
    call(loc1, "69111111", "A27", 30, "HIV", 0, 10);       // 30 / 10 = 3
    // The two KD calls with 2 and 3 add up to one connection-fee line with quantity 5.
    call(loc1, "69111111", "A27", 5, "KD", 2, 2.5);
    call(loc1, "69111111", "A27", 5, "KD", 3, 2.5);
    const std::vector<PreparedLine> lines = TELFELGYUJT(sub);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, "69111111 Belföldi hívás");
    EXPECT_EQ(lines[0].quantity, 3);
    EXPECT_EQ(lines[0].unit, "Perc");
    EXPECT_EQ(lines[1].quantity, 3);
    EXPECT_DOUBLE_EQ(lines[1].unitPrice, BRUTTO(10, 27));
    EXPECT_EQ(lines[2].name, "69111111 Kapcsolási díj");
    EXPECT_EQ(lines[2].quantity, 5);
    EXPECT_EQ(lines[2].unit, "Db");
}

TEST_F(Collectors, DiscountsFollowHowManyServicesOfThePackageTheLocationHas)
{
    const std::string tv = product("TV", 3000), net = product("Net", 4000), phone = product("Tel", 2000);
    const std::string duo = product("Trió akció", 0, 8);
    exec("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES (" + duo + ", " + tv
         + ", -100, -200, -300), (" + duo + ", " + net + ", -110, -220, -330), (" + duo + ", " + phone
         + ", -120, -240, -360)");
    // loc1 has the package plus TV and Net, two of its three services, so the duo amounts -200 and
    // -220 apply. Tel has no rate there and gets no line.
    rate(loc1, duo);
    rate(loc1, tv);
    rate(loc1, net);
    rate(loc2, tv);  // no package at the second location: no discount there

    const std::vector<PreparedLine> lines = KEDVEZMENYGYUJT({loc1, loc2});
    ASSERT_EQ(names(lines), (QStringList{"Trió akció {TV}", "Trió akció {Net}"}));
    EXPECT_EQ(lines[0].unitPrice, -200);  // two services of the package: the duo amount, as stored
    EXPECT_EQ(lines[1].unitPrice, -220);
    EXPECT_EQ(lines[0].quantity, 1);
    EXPECT_EQ(lines[0].location.toStdString(), loc1);
    EXPECT_EQ(lines[0].code, "61.10.1");
    EXPECT_TRUE(lines[0].comment.isEmpty());

    // The package itself is never offered; its discounts are.
    std::vector<std::string> ids;
    // The package's own name, without braces, must not appear among the collected lines.
    const QStringList all = names(collectInvoiceLines(sub, &ids));
    EXPECT_FALSE(all.contains("Trió akció"));
    EXPECT_TRUE(all.contains("Trió akció {Net}"));
}

TEST(CollectorOrder, TextKeyPutsFeesBeforeTrafficAndComparesLocationsAsText)
{
    std::vector<PreparedLine> lines = {
        line("99", "61.10.1", "fee 99"),
        line("100", "64.20.31", "b call"),
        line("100", "64.20.11", "negative", -5),
        line("100", "64.20.31", "a call"),
        line("100", "64.20.11", "traffic"),
        line("100", "61.10.1", "fee 100 first"),
        line("100", "61.10.1", "fee 100 second"),
    };
    // The key is text made of location, code, a digit and, for this line, the name. The negative
    // line's key ends at the digit.
    EXPECT_EQ(invoiceLineKey(lines[1]), "10064.20.313b call");
    EXPECT_EQ(invoiceLineKey(lines[2]), "10064.20.111");
    // Keys compare as text, so location "100" sorts before "99" because '1' < '9', and 61.10 fees
    // come before 64.20 traffic. The two "fee 100" lines keep their input order.
    sortInvoiceLines(lines);
    EXPECT_EQ(names(lines), (QStringList{"fee 100 first", "fee 100 second", "traffic", "negative", "a call",
                                         "b call", "fee 99"}));
}
