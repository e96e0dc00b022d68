// The server-side routines of db/routines.sql and the settings rows of
// db/seed.sql, on a fresh database of the test server.
#include "data/sqlfunc.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kelvos;

namespace {

struct Routines : ::testing::Test {
    kelvos::test::FreshDatabase db;

    static void exec(const std::string &statement)
    {
        Result r = SQL(statement);
        ASSERT_FALSE(r.NETERR()) << r.errorText() << "\n" << statement;
    }
    static Value value(const std::string &statement)
    {
        Result r = SQL(statement);
        EXPECT_FALSE(r.NETERR()) << r.errorText() << "\n" << statement;
        return r.GETROW(1).FIELDGET(1);
    }
    static double num(const std::string &statement) { return value(statement).num(); }
};

}  // namespace

// Opening balance + live payments - live invoice lines of this year's ledger.
// Voided rows, year-end closing rows and the archive stay out: the opening
// balance already holds the earlier years.
TEST_F(Routines, BalanceCountsLiveRowsOfTheCurrentLedgerOnTopOfTheOpeningBalance)
{
    exec("INSERT INTO subs (id, name, nyitoft, aktiv) VALUES (1,'Kiss Anna',-5000,'M'), (2,'Nagy Béla',0,'A'),"
         " (3,'Tóth Cecília',100,'A'), (4,'Kerek Dénes',0,'S'), (5,'Vissza Vilma',0,'A')");
    exec("INSERT INTO invoices (sub_id, biz, jel, tipus, storno, datum, db, ft, afa) VALUES"
         " (1,'463001','S','SZAMLA',' ','2025-01-05',2,3000,27),"
         " (1,'463001','S','SZAMLA',' ','2025-01-05',1,6000,27),"
         " (1,'463002','S','SZAMLA','F','2025-02-05',1,9999,27),"
         " (1,'800001','B','PTAR',' ','2025-01-10',1,10000,0),"
         " (1,'800002','B','PTAR','F','2025-01-11',1,4000,0),"
         " (1,'800003','Z','ZARAS',' ','2025-01-01',1,123456,0),"
         " (2,'463003','S','SZAMLA',' ','2025-01-05',3,1270.3333,27),"
         " (2,'800004','B','BANK',' ','2025-01-20',1,3810.9999,0),"
         " (4,'463004','S','SZAMLA',' ','2025-01-05',1,1000.4,27),"
         " (4,'800005','B','PTAR',' ','2025-01-20',1,1000,0),"
         " (5,'800006','B','VISSZA',' ','2025-02-01',1,-300,0)");
    // Other subscribers' rows and last year's rows do not move the balance.
    exec("INSERT INTO invoices (sub_id, biz, jel, storno, datum, db, ft) VALUES (3,'463005','S','','2025-01-05',1,0)");
    exec("INSERT INTO invoices_archive (sub_id, biz, jel, storno, datum, db, ft) VALUES"
         " (1,'400001','S',' ','2024-01-05',1,50000), (1,'700001','B',' ','2024-01-05',1,777)");

    const std::vector<std::pair<int, double>> balances{
        {1, -7000}, {2, 0}, {3, 100}, {4, -0.4}, {5, -300}, {999, 0}};
    for (const auto &[id, expected] : balances)
        EXPECT_DOUBLE_EQ(num("SELECT F_Egyenleg(" + std::to_string(id) + ")"), expected) << "subscriber " << id;
    EXPECT_DOUBLE_EQ(num("SELECT F_egyenleg(1)"), -7000);  // the spelling the debt recovery uses

    // The grades follow the balance rounded to whole forints.
    exec("CALL P_ft_status()");
    const std::vector<std::pair<int, std::string>> grades{
        {1, "tartozik"}, {2, "nem tartozik"}, {3, "tulfizet"}, {4, "nem tartozik"}, {5, "tartozik"}};
    for (const auto &[id, grade] : grades)
        EXPECT_EQ(value("SELECT ft_status FROM subs WHERE id=" + std::to_string(id)).trimmed(), grade)
            << "subscriber " << id;
}

// In force while kezdete <= today <= lej: an item expiring today counts, one
// starting tomorrow or ending yesterday does not, nor one without a start.
TEST_F(Routines, FeeItemsInForceIncludeBothBoundaryDays)
{
    exec("INSERT INTO subs (id, name, aktiv) VALUES (1,'Kiss Anna','A'), (2,'Nagy Béla','A'), (3,'Tóth Cecília','A'),"
         " (4,'Új Ödön','U')");
    exec("INSERT INTO provlocations (id, sub_id) VALUES (10,1), (11,1), (12,2), (13,3)");
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES"
         " (10,100,1,CURDATE() - INTERVAL 10 DAY, CURDATE()),"
         " (10,101,1,CURDATE() + INTERVAL 1 DAY, '2050-01-02'),"
         " (10,102,1,CURDATE(), CURDATE()),"
         " (11,100,1,CURDATE() - INTERVAL 30 DAY, CURDATE() - INTERVAL 1 DAY),"
         " (11,101,1,NULL,'2050-01-02'),"
         " (11,109,1,CURDATE() - INTERVAL 1 YEAR,'2050-01-01'),"
         " (12,100,2,CURDATE() - INTERVAL 1 YEAR,'2050-01-02'),"
         " (13,100,3,CURDATE() - INTERVAL 1 YEAR, CURDATE() - INTERVAL 1 DAY)");

    const std::vector<std::pair<int, double>> perLocation{{10, 2}, {11, 1}, {12, 1}, {13, 0}, {99, 0}};
    for (const auto &[id, expected] : perLocation)
        EXPECT_EQ(num("SELECT F_hany_aktiv_dijtetele_van_provnak(" + std::to_string(id) + ")"), expected)
            << "location " << id;
    const std::vector<std::pair<int, double>> perSubscriber{{1, 3}, {2, 1}, {3, 0}, {4, 0}};
    for (const auto &[id, expected] : perSubscriber)
        EXPECT_EQ(num("SELECT F_hany_aktiv_dijtetele_van_subnak(" + std::to_string(id) + ")"), expected)
            << "subscriber " << id;

    // The batch invoicing's check for active subscribers without fee items.
    Result r = SQL("SELECT sub.id, F_hany_aktiv_dijtetele_van_subnak(sub.id) AS DijtetelekSzama FROM subs AS sub "
                   "WHERE sub.aktiv = \"A\" HAVING DijtetelekSzama=0");
    ASSERT_FALSE(r.NETERR()) << r.errorText();
    ASSERT_EQ(r.LASTREC(), 1);
    EXPECT_EQ(r.GETROW(1).FIELDGET("id").num(), 3);
}

// Recipe of package 108: components 100 (KTV), 101 (internet), 102
// (telephone) with single / two-service / three-service discounts.
TEST_F(Routines, PromotionalTierAndMonthlyAmountFollowTheComponentsInForce)
{
    exec("INSERT INTO products (Id, Csoport, Nev, Ft, Afa) VALUES (100,1,'KTV alap',3000,27), (101,2,'Internet 50',5000,27),"
         " (102,4,'Telefon',2000,27), (108,8,'Trió akció',0,27)");
    exec("INSERT INTO akcios (focikk, cikk, akcios_kedv, duo_kedv, trio_kedv) VALUES"
         " (108,100,-100,-300,-600), (108,101,-200,-500,-900), (108,102,-50,-150,-250)");
    exec("INSERT INTO provlocations (id, sub_id) VALUES (20,3), (21,3), (22,3)");
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej) VALUES"
         " (20,108,3,1,0,CURDATE() - INTERVAL 1 MONTH,'2050-01-01'),"
         " (20,100,3,1,0,CURDATE() - INTERVAL 1 MONTH,'2050-01-02'),"
         " (20,101,3,2,4500,CURDATE() - INTERVAL 1 MONTH,'2050-01-02'),"
         " (20,102,3,1,0,CURDATE() - INTERVAL 1 MONTH,CURDATE() - INTERVAL 1 DAY),"
         " (21,108,3,1,0,CURDATE() - INTERVAL 1 MONTH,'2050-01-01'),"
         " (21,100,3,1,0,CURDATE() - INTERVAL 1 MONTH,'2050-01-02'),"
         " (22,108,3,1,0,CURDATE(),'2050-01-01')");

    struct Case {
        int location;
        double tier, amount;
    };
    // 20: KTV 3000 + internet 2 x 4500 (individual price) at the two-service discount; the
    //     telephone item expired yesterday. 21: KTV alone. 22: the package without components.
    for (const Case &c : {Case{20, 2, 3000 + 9000 - 300 - 500}, Case{21, 1, 3000 - 100}, Case{22, 0, 0}}) {
        const std::string args = "(" + std::to_string(c.location) + ",108)";
        EXPECT_EQ(num("SELECT F_akcios_csomagok" + args), c.tier) << "location " << c.location;
        EXPECT_DOUBLE_EQ(num("SELECT F_akcio_kalk2" + args), c.amount) << "location " << c.location;
    }

    // A third service moves location 20 to the three-service tier.
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES (20,102,3,CURDATE(),'2050-01-02')");
    EXPECT_EQ(num("SELECT F_akcios_csomagok(20,108)"), 3);

    // The desk tree prices a package item without an individual price by the function.
    const double treePrice = num(
        "SELECT if(rates.eft <> 0, rates.eft, if(products.csoport=8, F_akcio_kalk2(provlocations.id,products.id),"
        "products.ft)) AS Dijft FROM provlocations LEFT JOIN rates ON rates.provlocation_id = provlocations.id "
        "LEFT JOIN products ON products.id = rates.product_id WHERE provlocations.id=20 AND products.csoport=8");
    EXPECT_DOUBLE_EQ(treePrice, 3000 + 9000 + 2000 - 600 - 900 - 250);
}

// Discount lines received during a promotional package's validity, and the
// debt recovery import that snapshots them with the balance.
TEST_F(Routines, DiscountsUsedAndTheDebtRecoveryImport)
{
    exec("INSERT INTO cities (id, name, irsz) VALUES (1,'Mohács','7700')");
    exec("INSERT INTO streets (id, name) VALUES (1,'Kossuth utca')");
    exec("INSERT INTO subs (id, name, city_id, street_id, hsz, tel, nyitoft, aktiv) VALUES"
         " (4,'Kerek Dénes',1,1,'12','+36301234567',-2000,'M'), (5,'Aktív Aladár',1,1,'3','',-9000,'A'),"
         " (6,'Rendes Rita',1,1,'5','',0,'M')");
    exec("INSERT INTO products (Id, Csoport, Nev) VALUES (100,1,'KTV alap'), (108,8,'Duó akció')");
    exec("INSERT INTO provlocations (id, sub_id) VALUES (30,4)");
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) VALUES"
         " (30,108,4,'2024-03-01','2025-02-28'), (30,100,4,'2024-03-01','2050-01-02')");
    exec("INSERT INTO invoices_archive (sub_id, biz, jel, storno, datum, db, ft, product_id, itj) VALUES"
         " (4,'410000','S',' ','2024-03-05',1,-300,100,'64.20.30'),"   // counts
         " (4,'410000','S',' ','2024-02-05',1,-300,100,'64.20.30'),"   // before the package
         " (4,'410001','S','F','2024-04-05',1,-300,100,'64.20.30'),"   // voided
         " (4,'410002','S',' ','2024-05-05',1,3000,100,'64.20.30')");  // not a discount
    exec("INSERT INTO invoices (sub_id, biz, jel, storno, datum, db, ft, product_id, itj) VALUES"
         " (4,'463100','S',' ','2025-01-05',2,-250,100,'64.20.30'),"   // counts twice (quantity 2)
         " (4,'463100','S',' ','2025-01-05',1,-99,11,'64.20.11'),"     // telephone traffic
         " (4,'463100','S',' ','2025-01-05',1,-77,100,'SZJ 64.20'),"   // old classification code
         " (4,'463101','S',' ','2025-03-05',1,-300,100,'64.20.30'),"   // after the package
         " (4,'800100','B',' ','2025-01-06',1,-1000,0,'')");           // a refund, not a line
    EXPECT_DOUBLE_EQ(num("SELECT F_akcio_igenybevett_kedvezmeny(4)"), -300 - 500);
    EXPECT_DOUBLE_EQ(num("SELECT F_akcio_igenybevett_kedvezmeny(5)"), 0);

    // The import opens a case for every inactive subscriber in debt whose newest case is not open.
    exec("INSERT INTO recuperations (sub_id, datum, status) VALUES (4,'2023-01-01','behajtva')");
    exec("CALL P_ft_status()");
    exec("INSERT INTO recuperations (sub_id,datum,name,irsz,city,address,tel,egyenleg,status,akcios_kedvezmeny,tmp) "
         "SELECT subs.id,curdate(),subs.name,cities.irsz,cities.name,CONCAT(streets.name,subs.HSZ) AS cim,subs.tel, "
         "F_egyenleg(subs.id) AS egyenleg,\"uj\",F_akcio_igenybevett_kedvezmeny(subs.id), "
         "(SELECT status FROM recuperations WHERE sub_id=subs.id ORDER BY datum DESC LIMIT 1) AS recuperations_status "
         "FROM subs LEFT JOIN cities on cities.id = subs.city_id LEFT JOIN streets on streets.id = subs.street_id "
         "WHERE aktiv !=\"A\" AND ft_status !=\"nem tartozik\" AND ft_status != \"tulfizet\" "
         "HAVING (recuperations_status is null OR recuperations_status NOT IN (\"uj\",\"behajthatatlan\",\"atadni\","
         "\"atadva\",\"felhivni\",\"torolni\",\"felhivva\",\"levelben_ertesitve\",\"levelet_atvette\","
         "\"levelet_nem_vette_at\",\"egyeb\"))");
    Result cases = SQL("SELECT sub_id, address, egyenleg, akcios_kedvezmeny, tmp, status FROM recuperations "
                       "WHERE status='uj' ORDER BY id");
    ASSERT_EQ(cases.LASTREC(), 1);
    Row c = cases.GETROW(1);
    EXPECT_EQ(c.num("sub_id"), 4);
    EXPECT_EQ(c.text("address"), "Kossuth utca12");
    // Opening -2000 minus this year's invoice lines (-500 - 99 - 77 - 300) plus the refund of -1000.
    EXPECT_DOUBLE_EQ(c.num("egyenleg"), -2000 + 500 + 99 + 77 + 300 - 1000);
    EXPECT_DOUBLE_EQ(c.num("akcios_kedvezmeny"), -800);
    EXPECT_EQ(c.text("tmp"), "behajtva");
}

// The settings rows the program reads at start-up and at the desk's opening.
TEST_F(Routines, SeedHoldsTheSettingsTheProgramStartsWith)
{
    const std::vector<std::pair<int, std::string>> required{
        {1, "CegNev"}, {1, "CegCim"}, {1, "CegAdoSzam"}, {1, "CegBankSzla"}, {1, "CegEmail"}, {1, "CegTel"},
        {1, "SzamlaSzam"}, {1, "BizSzam"}, {1, "KSA_req_id"}, {1, "TelefonAfa"},
        {1, "ExtLoginServer"}, {1, "ExtLoginDatabase"}, {3, "ExtLoginUser"}, {3, "ExtLoginPassword"},
        {1, "TicketingWebServer"}, {1, "TicketingServer"}, {1, "TicketingDatabase"},
        {3, "TicketingLoginUser"}, {3, "TicketingLoginPassword"},
        {1, "TicketingWebTestServer"}, {1, "TicketingTestServer"}, {1, "TicketingTestDatabase"},
        {3, "TicketingTestLoginUser"}, {3, "TicketingTestLoginPassword"},
        {1, "TicketingIndexDir"}, {1, "TicketingEditDir"}, {3, "TicketingPostUser"}, {3, "TicketingPostPassword"},
        {1, "ZozEradoUrl"}, {1, "HfcSoapEndpointURL"}, {1, "HfcSoapWSDL"}, {1, "HfcSmartConnectUrl"},
        {3, "HfcSoapUserName"}, {3, "HfcSmartConnPassWord"}, {1, "KsaEndpointURL"}, {1, "KsaEndpointURL2"},
        {2, "PdfSzlaIgenyekUjak"}, {2, "PdfSzlaIgenyekLemondasok"}, {2, "PdfSzlaIgenyUpdate"},
        {3, "PdfSzlaIgenyUserName"}, {3, "PdfSzlaIgenyPassword"}, {2, "BehajtoSzamlaszamUzenet"}};
    std::vector<std::string> navSuffixes{
        "BizszamTolNagyobb", "DatumTolNagyobb", "NavEndpointURL", "UserName", "Password", "SignKey", "KeyExchange",
        "TaxNumber", "XmlTaxpayerId", "XmlVatCode", "XmlCountyCode", "XmlSupplierName", "XmlCountryCode",
        "XmlPostalCode", "XmlCity", "XmlStreetName", "XmlPublicPlaceCategory", "XmlNumber", "XmlFloor", "XmlDoor",
        "XmlSupplierBankAccountNumber", "SoftWareArray"};
    std::vector<std::pair<int, std::string>> keys = required;
    for (const char *prefix : {"Nav_", "NavTeszt_"})
        for (const std::string &suffix : navSuffixes)
            keys.push_back({1, prefix + suffix});
    const std::vector<std::string> lists{"T_Tipus", "T_FizMod", "T_Mertekegyseg", "T_Panasz", "T_Bank", "T_PanaszKat",
                                         "T_CikkCsop", "T_DigitType", "T_KorlevelModok", "T_CegAdatok",
                                         "Nav_SoftWareArray", "NavTeszt_SoftWareArray"};
    for (const std::string &key : lists)
        keys.push_back({1, key});
    for (const auto &[group, key] : keys)
        EXPECT_EQ(num("SELECT COUNT(*) FROM rendszer WHERE Csoport=" + std::to_string(group) + " AND Azonositonev='"
                      + key + "'"),
                  1)
            << group << " " << key;

    auto setting = [](const std::string &key) {
        return value("SELECT Ertek FROM rendszer WHERE Azonositonev='" + key + "'").trimmed();
    };
    for (const std::string &key : lists) {
        const std::string v = setting(key);
        EXPECT_TRUE(v.size() > 2 && v.front() == '{' && v.back() == '}' && v.find("||") == std::string::npos) << key;
    }
    const std::string software = setting("NavTeszt_SoftWareArray");
    EXPECT_EQ(software.find('|'), 19u) << software;  // an 18-character software id first
    EXPECT_NE(software.find("|LOCAL_SOFTWARE|"), std::string::npos) << software;

    // Numbers are drawn above the tax authority status browser's lower bound.
    EXPECT_GT(std::stod(setting("SzamlaSzam")), std::stod(setting("NavTeszt_BizszamTolNagyobb")));
    EXPECT_GT(std::stod(setting("BizSzam")), std::stod(setting("SzamlaSzam")));

    // The signing key has 32 characters, the exchange key (an AES-128 key) 16.
    EXPECT_EQ(setting("NavTeszt_SignKey").size(), 32u);
    EXPECT_EQ(setting("NavTeszt_KeyExchange").size(), 16u);

    // The operator's tax number: 8 digits whose last is the check digit
    // (weights 9, 7, 3, 1, 9, 7, 3), VAT code, county code; the same taxpayer id on the XML keys.
    const std::string tax = setting("CegAdoSzam");
    ASSERT_EQ(tax.size(), 13u);
    ASSERT_EQ(tax[8], '-');
    ASSERT_EQ(tax[10], '-');
    const int weights[] = {9, 7, 3, 1, 9, 7, 3};
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (tax[i] - '0') * weights[i];
    EXPECT_EQ((10 - sum % 10) % 10, tax[7] - '0') << tax;
    EXPECT_EQ(setting("NavTeszt_XmlTaxpayerId"), tax.substr(0, 8));
    EXPECT_EQ(setting("NavTeszt_TaxNumber"), tax.substr(0, 8));
}
