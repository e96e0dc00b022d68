// The demo loader against the test server: the invariants the program relies
// on, determinism, and the refusal to load over existing subscribers.
#include "admin/demo.h"
#include "data/sqlfunc.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvos;

namespace {

// Only the main database name is set; the other names keep their defaults.
admin::DatabaseNames namesOf(const test::FreshDatabase &db)
{
    admin::DatabaseNames names;
    names.main = db.name();
    return names;
}

// The subscriber count and the seed decide the generated data. The result is the loader's error
// text, and an empty string on success.
std::string load(const test::FreshDatabase &db, int subscribers, unsigned seed)
{
    admin::DemoOptions o;
    o.subscribers = subscribers;
    o.seed = seed;
    return admin::loadDemo({test::serverSocket(), "root", ""}, namesOf(db), o);
}

// Returns the first field of the first row as a number. A failed query is reported together with
// its SQL, but the row is still read.
double scalar(const std::string &sql)
{
    Result r = SQL(sql);
    EXPECT_FALSE(r.NETERR()) << r.errorText() << "\n" << sql;
    return r.GETROW(1).FIELDGET(1).num();
}

// A fingerprint of the data a demo load writes into one database.
std::string fingerprint(const std::string &db)
{
    // Each table is named with the backquoted database as prefix, so one connection can
    // fingerprint any of the fresh databases.
    const std::string q = "`" + db + "`.";
    std::string out;
    // Each query adds up the CRC32 of every row's columns joined with "|", so the sum does not
    // depend on row order. The per-table sums are joined with ";" into one string.
    for (const std::string &part :
         {"SELECT SUM(CRC32(CONCAT_WS('|',id,name,name2,city_id,street_id,hsz,tipus,fizmod,aktiv,adoszam,bankszla,nyitoft,szerzdat,ft_status))) FROM " + q + "subs",
          "SELECT SUM(CRC32(CONCAT_WS('|',id,provlocation_id,product_id,db,eft,kezdete,lej,huseg_lej))) FROM " + q + "rates",
          "SELECT SUM(CRC32(CONCAT_WS('|',id,biz,jel,storno,datum,db,ft,cikk,sub_id))) FROM " + q + "invoices",
          "SELECT SUM(CRC32(CONCAT_WS('|',bizszam,sub_id,kelt,netto,brutto,NavTransactionId))) FROM " + q + "invoiceheaders",
          "SELECT SUM(CRC32(CONCAT_WS('|',id,serial,provlocation_id,pin))) FROM " + q + "digits",
          "SELECT SUM(CRC32(CONCAT_WS('|',telszam,sub_id,jelszo))) FROM " + q + "phones",
          "SELECT SUM(CRC32(CONCAT_WS('|',hash,amount,sub_id))) FROM " + q + "bank_deposits",
          "SELECT SUM(CRC32(CONCAT_WS('|',modul,msg,`date`))) FROM " + q + "system_events"}) {
        Result r = SQL(part);
        EXPECT_FALSE(r.NETERR()) << r.errorText();
        // The cast to long long writes each sum as a whole number, without decimal formatting.
        out += std::to_string((long long)r.GETROW(1).FIELDGET(1).num()) + ";";
    }
    return out;
}

}  // namespace

TEST(Demo, LoadsAConsistentYearOfData)
{
    test::FreshDatabase db;
    // 300 subscribers with seed 7. The counts below assume a fresh database, so subscriber ids
    // start at 1.
    ASSERT_EQ(load(db, 300, 7), "");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs"), 300);

    // Every code of the lists the windows offer occurs.
    for (const auto &[column, values] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"aktiv", {"A", "S", "M", "L", "U"}},
             {"billing_cycle", {"Havi", "Kézi", "Időszakos"}},
             {"fizmod", {"CSEKK", "BANK", "KÉSZPÉNZ", "ÁTUTALÁS"}},
             {"szla_kezbesites", {"Dijbeszedo", "Kihordo", "Posta", "Email", "Egyeb", "Reszletes", "Plusz1", "Plusz2", "SargaCsekk"}},
             {"tipus", {"MAGÁNSZEMÉLY", "NYARALÓ", "CÉG", "INTÉZMÉNY"}}}) {
        // BINARY compares the bytes, so an accented code has to match exactly, not only by
        // collation.
        for (const std::string &v : values)
            EXPECT_GT(scalar("SELECT COUNT(*) FROM subs WHERE BINARY " + column + "=" + sqlQuote(v)), 0) << column << " " << v;
    }
    // More than two thirds of the 300 subscribers are active.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs WHERE aktiv='A'") > 200, true);

    // Company tax numbers: 8 digits, VAT code, county; the 8th digit checks the first seven.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM subs WHERE tipus IN ('CÉG','INTÉZMÉNY')"), 0);
    // Weights 9,7,3,1,9,7,3 on the first seven digits, check digit = (10 - sum % 10) % 10.
    // Example: 1234567 gives 9+14+9+4+45+42+21 = 144, so the digit is (10-4)%10 = 6 and the number
    // starts 12345676. A sum ending in 0 gives the check digit 0.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs WHERE tipus IN ('CÉG','INTÉZMÉNY') AND NOT ("
                     " adoszam REGEXP '^[0-9]{8}-[1-5]-[0-9]{2}$' AND"
                     " (10 - (9*SUBSTR(adoszam,1,1) + 7*SUBSTR(adoszam,2,1) + 3*SUBSTR(adoszam,3,1) + SUBSTR(adoszam,4,1)"
                     " + 9*SUBSTR(adoszam,5,1) + 7*SUBSTR(adoszam,6,1) + 3*SUBSTR(adoszam,7,1)) % 10) % 10 = SUBSTR(adoszam,8,1))"),
              0);
    // The composed house number text, and direct-debit payers with account and bank.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs WHERE BINARY hsz <> CONCAT(hazszam, IF(epulet<>'',CONCAT(' ',epulet),''),"
                     " IF(lepcsohaz<>'',CONCAT('/',lepcsohaz),''), IF(szint<>'',CONCAT(' ',szint),''),"
                     " IF(ajto<>'',CONCAT('/',ajto),''), IF(hrsz<>'',CONCAT(' ',hrsz),''))"),
              0);
    // At least one subscriber has a building or a lot number, so the optional parts of the
    // composed text are used.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM subs WHERE epulet<>'' OR hrsz<>''"), 0);
    // Every BANK payer has a bank, an account of 16 or 24 digits only, and a direct-debit start
    // date.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs WHERE fizmod='BANK' AND (bank_id=0 OR LENGTH(bankszla) NOT IN (16,24)"
                     " OR bankszla REGEXP '[^0-9]' OR ugiro_start_date IS NULL)"),
              0);
    // The left joins turn a missing city or street into NULL, which counts as a failure. Postcodes
    // have 4 digits and area codes 2.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs s LEFT JOIN cities c ON c.id=s.city_id LEFT JOIN streets t ON t.id=s.street_id"
                     " WHERE c.id IS NULL OR t.id IS NULL OR c.irsz NOT REGEXP '^[0-9]{4}$' OR c.Phone_area NOT REGEXP '^[0-9]{2}$'"),
              0);
    // Each street name is the public-space name and its type, joined by one space.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM streets WHERE BINARY name <> CONCAT(kozterulet_neve,' ',kozterulet_tipusa)"), 0);

    // Products of every group the program treats specially.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM products WHERE Csoport=2 AND Itj='64.20.18' AND Status=1"), 0);
    // ext_package is compared as text here, and as a number in the next query.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM products WHERE Csoport=4 AND Itj='64.20.16' AND ext_package<>''"), 0);
    // Adding 0 converts the text column to a number, so only a positive numeric value counts.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM products WHERE Csoport=9 AND ext_package+0>0"), 0);
    // Promotions whose main item is a product of group 8.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM akcios a JOIN products p ON p.Id=a.focikk AND p.Csoport=8"), 0);
    // None of the promotion rows carries a discount.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM akcios WHERE akcios_kedv>0 OR duo_kedv>0 OR trio_kedv>0"), 0);

    // Fee items in force, ended and still to come; loyalty ends.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM rates WHERE kezdete<=CURDATE() AND lej IN ('2050-01-01','2050-01-02')"), 0);
    // Fee items that have already ended.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM rates WHERE lej<CURDATE()"), 0);
    // Fee items that start in the future.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM rates WHERE kezdete>CURDATE()"), 0);
    // Fee items with a loyalty period and its end date.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM rates WHERE huseg_lej IS NOT NULL AND huseg>0"), 0);
    // Each fee item belongs to the same subscriber as the location it is charged at.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM rates r JOIN provlocations p ON p.id=r.provlocation_id WHERE p.sub_id<>r.sub_id"), 0);

    // Numbers with the area code of their location's settlement; devices placed and in stock.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phones WHERE telszam NOT REGEXP '^[0-9]{9}$'"), 0);
    // The first two of the nine digits equal the area code of the city where the number's location
    // is.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phones f JOIN provlocations p ON p.id=f.provlocation_id"
                     " JOIN cities c ON c.id=p.city_id WHERE LEFT(f.telszam,2)<>c.Phone_area"),
              0);
    // The comparison returns 1 only when no telephone number occurs twice.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT telszam) = COUNT(*) FROM phones"), 1);
    // Devices with location 0, which are not placed at any location.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM digits WHERE provlocation_id=0"), 0);
    // Devices placed at a location of the subscriber they are recorded for.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM digits d JOIN provlocations p ON p.id=d.provlocation_id AND p.sub_id=d.sub_id"), 0);
    // All five device types are present.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT type) FROM digit_types WHERE type IN ('SMART','BOX_PAIR','CAM_PAIR','SMART_PAIR','WEBKOD')"), 5);

    // Invoices: unique numbers above the tax authority's lower bound, dated
    // in the last year, counters above every number used.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM invoiceheaders"), 1000);
    // Zero means no invoice number is used twice.
    EXPECT_EQ(scalar("SELECT COUNT(*) - COUNT(DISTINCT bizszam) FROM invoiceheaders"), 0);
    // Every header has a number above 462809 and finished=1, and is dated after one year ago, no
    // later than today and not before 2020-05-01.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoiceheaders WHERE bizszam<=462809 OR finished<>1 OR kelt<'2020-05-01'"
                     " OR kelt>CURDATE() OR kelt<=DATE_SUB(CURDATE(), INTERVAL 1 YEAR)"),
              0);
    // Each sales line (jel='S') has a header with the same number, subscriber and void flag, and
    // its type is SZAMLA.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices i LEFT JOIN invoiceheaders h ON h.bizszam=i.biz"
                     " WHERE i.jel='S' AND (h.id IS NULL OR h.sub_id<>i.sub_id OR h.storno<>i.storno OR i.tipus<>'SZAMLA')"),
              0);
    // Ertek is stored as text; adding 0 makes it a number. The invoice counter is not below the
    // highest invoice number.
    EXPECT_GE(scalar("SELECT Ertek+0 FROM rendszer WHERE Azonositonev='SzamlaSzam'"),
              scalar("SELECT MAX(bizszam) FROM invoiceheaders"));
    // Likewise, the document counter is not below the highest payment number.
    EXPECT_GE(scalar("SELECT Ertek+0 FROM rendszer WHERE Azonositonev='BizSzam'"),
              scalar("SELECT MAX(CAST(biz AS UNSIGNED)) FROM invoices WHERE jel='B'"));
    // No payment number is also an invoice number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE jel='B' AND CAST(biz AS UNSIGNED) IN"
                     " (SELECT bizszam FROM invoiceheaders)"),
              0);

    // Header totals are those the invoice model computes from the lines:
    // gross and net per VAT rate, VAT = gross - net.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoiceheaders h JOIN (SELECT biz, SUM(c) c, SUM(db) db, SUM(brutto) brutto,"
                     " SUM(netto) netto FROM (SELECT biz, afa, COUNT(id) c, SUM(db) db, SUM(db*ft) brutto,"
                     " SUM(db*ft)/(1+(afa/100)) netto FROM invoices WHERE jel='S' GROUP BY biz, afa) g GROUP BY biz) x"
                     " ON x.biz=h.bizszam WHERE h.itemCount<>x.c OR h.db<>x.db OR h.brutto<>x.brutto"
                     " OR ABS(h.netto-x.netto)>0.0001 OR ABS(h.afa-(x.brutto-x.netto))>0.0001"),
              0);
    // Some invoices have lines at the 5% VAT rate.
    EXPECT_GT(scalar("SELECT COUNT(DISTINCT biz) FROM invoices WHERE jel='S' AND afa=5"), 0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM invoices WHERE jel='S' AND ft<0"), 0);       // discount lines
    EXPECT_GT(scalar("SELECT COUNT(*) FROM invoices WHERE jel='S' AND forras='T'"), 0);  // telephone traffic
    // Line numbers run 1..n within each invoice.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT biz FROM invoices WHERE jel='S' GROUP BY biz"
                     " HAVING MIN(NavLineNumber)<>1 OR MAX(NavLineNumber)<>COUNT(*)) x"),
              0);
    // More than 90% of the headers are uploaded (UploadedToNAV=2) with status DONE.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM invoiceheaders WHERE UploadedToNAV=2 AND NavInvoiceStatus='DONE'"),
              0.9 * scalar("SELECT COUNT(*) FROM invoiceheaders"));
    // Batch invoices belong to a run whose counters match them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM cities_for_invoices r LEFT JOIN (SELECT cities_for_invoices_id id, COUNT(*) n"
                     " FROM invoiceheaders WHERE keszites_mod='csoportos' GROUP BY 1) h ON h.id=r.id"
                     " WHERE IFNULL(h.n,0)<>r.count_invoices OR r.count_invoices<>r.count_inv_dijbeszedo+r.count_inv_kihordo"
                     "+r.count_inv_posta+r.count_inv_email+r.count_inv_egyeb+r.count_inv_reszletes+r.count_inv_plusz1"
                     "+r.count_inv_plusz2+r.count_inv_sargacsekk"),
              0);

    // Payments and voided rows; processed bank records point at their payment.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM invoices WHERE jel='B' AND storno=' '"),
              0.6 * scalar("SELECT COUNT(*) FROM invoiceheaders"));
    // Some rows are voided.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM invoices WHERE storno='F'"), 0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM bank_deposits"), 0);
    // Every processed bank record points at a payment row with the same document number, amount
    // and subscriber.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM bank_deposits d LEFT JOIN invoices i ON i.id=d.invoice_id"
                     " WHERE d.status='processed' AND (i.id IS NULL OR i.jel<>'B' OR i.biz<>d.biz OR i.ft<>d.amount"
                     " OR i.sub_id<>d.sub_id)"),
              0);
    // Each bank record's hash is the MD5 of its stored record.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM bank_deposits WHERE hash<>MD5(csvrecord)"), 0);

    // The payment grades agree with the database's own regrading.
    const double before = scalar("SELECT SUM(CRC32(CONCAT(id,ft_status))) FROM subs");
    // The stored procedure regrades every subscriber on the server.
    EXPECT_FALSE(SQL("CALL P_ft_status()").NETERR());
    // The checksum of id and grade is unchanged, so the procedure assigned the same grades the
    // loader wrote.
    EXPECT_EQ(scalar("SELECT SUM(CRC32(CONCAT(id,ft_status))) FROM subs"), before);
    // Some subscribers are graded as owing.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM subs WHERE ft_status='tartozik'"), 0);

    // Open alerts, fault reports and help-desk rows of this load.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM system_events WHERE type NOT IN ('default','hidden') AND resolved IS NULL"), 0);
    // The ticketing database is addressed by its fixed name. The id range 1..300 picks the rows
    // that belong to this load's subscribers.
    EXPECT_GT(scalar("SELECT COUNT(*) FROM `ticketing_dev`.phonebooks WHERE customer_id BETWEEN 1 AND 300"), 0);
    EXPECT_GT(scalar("SELECT COUNT(*) FROM `ticketing_dev`.tickets WHERE customer_id BETWEEN 1 AND 300"), 0);
}

TEST(Demo, SameSeedGivesSameData)
{
    test::FreshDatabase a;
    test::FreshDatabase b;
    test::FreshDatabase c;
    // Three separate databases: two with the same seed, one with the next seed.
    ASSERT_EQ(load(a, 120, 42), "");
    ASSERT_EQ(load(b, 120, 42), "");
    ASSERT_EQ(load(c, 120, 43), "");
    // The fingerprint names each database explicitly, so the three loads can be compared over one
    // connection.
    const std::string fa = fingerprint(a.name());
    EXPECT_EQ(fa, fingerprint(b.name()));
    // A different seed has to change at least one table's checksum.
    EXPECT_NE(fa, fingerprint(c.name()));
}

TEST(Demo, RefusesADatabaseThatHasSubscribers)
{
    test::FreshDatabase db;
    // One subscriber is enough to make the load refuse.
    ASSERT_FALSE(SQL("INSERT INTO subs (name, aktiv) VALUES ('Kovács János', 'A')").NETERR());
    // The invoice counter is kept so the test can show the refused load did not advance it.
    const double counter = scalar("SELECT Ertek+0 FROM rendszer WHERE Azonositonev='SzamlaSzam'");

    const std::string error = load(db, 50, 1);
    // The message states how many subscribers the database already holds.
    EXPECT_NE(error.find("már 1 előfizető"), std::string::npos) << error;
    EXPECT_NE(error.find("Nem módosítottam semmit"), std::string::npos) << error;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM subs"), 1);
    // The lookup and invoice tables are still empty, so the refusal came before any write.
    for (const char *table : {"cities", "streets", "products", "invoices", "invoiceheaders", "system_events"})
        EXPECT_EQ(scalar(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(scalar("SELECT Ertek+0 FROM rendszer WHERE Azonositonev='SzamlaSzam'"), counter);
}
