/*
 * Builds the register part of a demo dataset and drives the whole demo load into an empty main
 * database. A Demo object carries the connections, two row sinks, per-table id counters (lastId)
 * and the in-memory registers. The writers fill those registers and queue matching rows through
 * Batch objects, and later writers look up what earlier ones stored. loadDemo checks that the
 * database is empty and reads each table's highest id. It switches both sessions to bulk mode,
 * then runs the registers, subscribers, ledger, extras and side databases in turn, each only if
 * the previous step returned no error. It drains and drops the sinks, and finally recomputes the
 * desk's maintained values.
 */
#include "admin/demo.h"

#include "admin/balances.h"
#include "admin/demo_model.h"
#include "admin/demo_words.h"
#include "data/connection.h"
#include "data/sqlfunc.h"
#include "platform/text.h"

#include <QStringList>

#include <algorithm>

namespace kelvos::admin {

namespace demo {

Result Demo::query(const std::string &sql)
{
    // Both sinks are drained before the query runs on conn, so rows queued earlier are handed over
    // before the read.
    drain();
    return conn->run(sql);
}

std::string Demo::drain()
{
    // When both sinks report an error, the first sink's text is returned and the bulk sink's is
    // dropped.
    std::string error = sink ? sink->drain() : std::string();
    const std::string other = bulk ? bulk->drain() : std::string();
    return error.empty() ? other : error;
}

int Demo::productIndex(const std::string &name) const
{
    auto it = productByName.find(name);
    // Returns -1 for a name that is not in the catalogue.
    return it == productByName.end() ? -1 : it->second;
}

QDate endOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

QDate firstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

// Rounds to a multiple of unit, halves away from zero. With unit 100: 1250 becomes 1300, 1249
// becomes 1200, and -1250 becomes -1300.
long long roundHalfAway(long long v, long long unit)
{
    const long long half = unit / 2;
    if (v >= 0)
        return (v + half) / unit * unit;
    return -((-v + half) / unit * unit);
}

std::string monthName(int month)
{
    static const char *names[] = {"január", "február", "március", "április", "május", "június",
                                  "július", "augusztus", "szeptember", "október", "november", "december"};
    // Months 1 to 12 give január to december. 0 gives december and 13 gives január.
    return names[(month + 11) % 12];
}

namespace {

// The product catalogue: group, name, classification code, VAT, unit, gross
// price, status, outside package code, display name.
struct ProductSpec {
    // Register id, added to the products counter's value read at load time.
    int id;
    Group group;
    const char *nev;
    const char *itj;
    int afa;
    const char *me;
    // Gross price in whole units; writeProducts multiplies it by kFt.
    int ft;
    int status;
    const char *ext;
    const char *nice;
    // Loyalty months; 0 stands for the 12 months used in the description text.
    int promoMonths;
};

// The list is built once, on first use, and returned by reference.
const std::vector<ProductSpec> &catalogue()
{
    // Ids keep the gaps of a register that has grown for years; 11 is the
    // code of telephone traffic lines and 163 the payment reminder fee that
    // the postal dispatch list looks for.
    static const std::vector<ProductSpec> list = {
        {1, KTV, "Alapcsomag", "61.10.51", 27, "Hó", 3490, 1, "", "Kábel TV alapcsomag", 0},
        {2, KTV, "Családi csomag", "61.10.51", 27, "Hó", 5490, 1, "", "Kábel TV családi csomag", 0},
        {3, KTV, "Bővített csomag", "61.10.51", 27, "Hó", 7290, 1, "", "Kábel TV bővített csomag", 0},
        {4, KTV, "Szociális csomag", "61.10.51", 27, "Hó", 1990, 1, "", "Kábel TV szociális csomag", 0},
        {5, KTV, "Analóg alapcsomag", "61.10.51", 27, "Hó", 2990, 0, "", "Analóg kábel TV (megszűnt)", 0},
        {6, KTV, "Nyaraló KTV alapcsomag", "61.10.51", 27, "Hó", 1990, 1, "", "Kábel TV nyaralóknak", 0},
        {7, KTV, "KTV második csatlakozás", "61.10.51", 27, "Hó", 590, 1, "", "Második TV csatlakozás", 0},
        {11, PHONE, "Telefon forgalmi díj", "64.20.11", 27, "Db", 0, 0, "", "Telefon forgalom (számlázási kód)", 0},
        {21, INTERNET, "Internet 10M", "64.20.18", 5, "Hó", 3990, 1, "", "Internet 10/1 Mbit/s", 0},
        {22, INTERNET, "Internet 30M", "64.20.18", 5, "Hó", 5490, 1, "", "Internet 30/3 Mbit/s", 0},
        {23, INTERNET, "Internet 100M", "64.20.18", 5, "Hó", 6990, 1, "", "Internet 100/10 Mbit/s", 0},
        {24, INTERNET, "Internet 300M", "64.20.18", 5, "Hó", 8990, 1, "", "Internet 300/30 Mbit/s", 0},
        {25, INTERNET, "Internet 1000M", "64.20.18", 5, "Hó", 11990, 1, "", "Internet 1000/100 Mbit/s", 0},
        {26, INTERNET, "Internet 2M", "64.20.18", 5, "Hó", 2990, 0, "", "Internet 2 Mbit/s (megszűnt)", 0},
        {27, INTERNET, "Fix IP cím", "64.20.18", 5, "Hó", 1500, 1, "", "Fix IP cím", 0},
        {31, DATA, "Adatátviteli vonal 10M", "61.10.11", 27, "Hó", 14990, 1, "", "Bérelt adatvonal 10 Mbit/s", 0},
        {41, PHONE, "Netfone Alap", "64.20.16", 27, "Hó", 1490, 1, "NF_ALAP", "Telefon alapcsomag", 0},
        {42, PHONE, "Netfone Percdíjas", "64.20.16", 27, "Hó", 990, 1, "NF_PERC", "Telefon percdíjas csomag", 0},
        {43, PHONE, "Netfone Korlátlan", "64.20.16", 27, "Hó", 3990, 1, "NF_KORL", "Telefon korlátlan csomag", 0},
        {44, PHONE, "Netfone Üzleti", "64.20.16", 27, "Hó", 4990, 1, "NF_UZL", "Telefon üzleti csomag", 0},
        {51, ONCE, "Bekötési díj", "43.21.10", 27, "Db", 9990, 1, "", "Bekötés, szerelés", 0},
        {52, ONCE, "Áthelyezési díj", "43.21.10", 27, "Db", 6990, 1, "", "Szolgáltatás áthelyezése", 0},
        {53, ONCE, "Visszakapcsolási díj", "61.10.51", 27, "Db", 3990, 1, "", "Visszakapcsolás", 0},
        {61, DEVICES, "Set-top box bérleti díj", "77.39.19", 27, "Hó", 490, 1, "", "Set-top box bérlet", 0},
        {62, DEVICES, "WiFi router bérleti díj", "77.39.19", 27, "Hó", 590, 1, "", "Router bérlet", 0},
        {63, DEVICES, "Smart kártya pótlás", "26.30.50", 27, "Db", 4990, 1, "", "Kártya pótlás", 0},
        {71, SERVICE, "Kiszállási díj", "33.13.11", 27, "Db", 5000, 1, "", "Kiszállás", 0},
        {72, SERVICE, "Szerelési munkadíj", "33.13.11", 27, "Óra", 6500, 1, "", "Szerelés óradíj", 0},
        {81, PROMO, "Duo akció (TV+Net)", "64.20", 27, "Hó", 0, 1, "", "Duo akció", 12},
        {82, PROMO, "Trio akció (TV+Net+Tel)", "64.20", 27, "Hó", 0, 1, "", "Trio akció", 24},
        {83, PROMO, "Net+Tel akció", "64.20", 27, "Hó", 0, 1, "", "Net+Tel akció", 12},
        {84, PROMO, "Duo akció 2019", "64.20", 27, "Hó", 0, 0, "", "Régi duo akció", 12},
        {91, DIGITAL, "Digitális alapcsomag", "61.10.52", 27, "Hó", 990, 1, "101", "Digitális TV alapcsomag", 0},
        {92, DIGITAL, "HBO csomag", "61.10.52", 27, "Hó", 2990, 1, "201", "HBO prémium csomag", 0},
        {93, DIGITAL, "Sport csomag", "61.10.52", 27, "Hó", 1990, 1, "202", "Sport prémium csomag", 0},
        {94, DIGITAL, "Film+ csomag", "61.10.52", 27, "Hó", 1490, 1, "203", "Film+ prémium csomag", 0},
        {95, DIGITAL, "HD csomag", "61.10.52", 27, "Hó", 990, 1, "204", "HD csatornák", 0},
        {96, DIGITAL, "Felnőtt csomag", "61.10.52", 27, "Hó", 1490, 1, "205", "Felnőtt tartalom", 0},
        {101, OTHER, "Késedelmi kamat", "64.19.30", 27, "Db", 0, 1, "", "Késedelmi kamat", 0},
        {102, OTHER, "Adminisztrációs díj", "82.11.10", 27, "Db", 1000, 1, "", "Adminisztráció", 0},
        {111, DISCOUNT, "Hűségkedvezmény KTV", "64.20", 27, "Hó", -500, 1, "", "Hűségkedvezmény (KTV)", 12},
        {112, DISCOUNT, "Hűségkedvezmény Internet", "64.20", 5, "Hó", -700, 1, "", "Hűségkedvezmény (internet)", 12},
        {113, DISCOUNT, "Nyugdíjas kedvezmény", "64.20", 27, "Hó", -300, 1, "", "Nyugdíjas kedvezmény", 0},
        {163, OTHER, "Felszólító levél díja", "53.10.12", 27, "Db", 500, 1, "", "Fizetési felszólítás", 0},
    };
    return list;
}

// One device type with fixed id, name and kind.
struct DigitTypeSpec {
    int id;
    const char *name, *type;
    // Seven '0'/'1' characters, one per column in the order listed; each is written as a
    // one-character text.
    const char *flags;  // rca hdmi scart usb disk docsis lan
};

// Device types by fixed id: 5 is the smart card the conditional-access
// service knows, 15 the CI+ module that counts with it, 24 the subscriber's
// own modem (it keeps its assignment when removed).
const std::vector<DigitTypeSpec> &digitTypes()
{
    // Ids 1 to 25 are fixed, and writeDigitTypes raises the counter to at least 25 after writing
    // them.
    static const std::vector<DigitTypeSpec> list = {
        {1, "Motorola DCX700 box", "BOX", "1010000"},
        {2, "Kaon KSC-1120 HD box", "BOX_PAIR", "1110000"},
        {3, "Humax HD-Fox box", "BOX_PAIR", "0111000"},
        {4, "Technicolor TC7200 modem", "MODEM", "0000011"},
        {5, "Conax smart kártya", "SMART", "0000000"},
        {6, "Cisco EPC3208 modem", "MODEM", "0000011"},
        {7, "Kaon KCM3100 modem", "MODEM", "0000011"},
        {8, "TP-Link Archer C6 router", "ROUTER", "0000001"},
        {9, "ZTE F660 router", "ROUTER", "0000001"},
        {10, "Conax kártya párosítva", "SMART_PAIR", "0000000"},
        {11, "Távirányító", "EGYEB", "0000000"},
        {12, "Kaon KCF-SA700 HD box", "BOX_PAIR", "0110100"},
        {13, "Arris Touchstone modem", "MODEM", "0000011"},
        {14, "Humax PVR felvevős box", "BOX_PAIR", "0111100"},
        {15, "CI+ CAM modul", "CAM_PAIR", "0000000"},
        {16, "CAM modul", "CAM", "0000000"},
        {17, "Web TV hozzáférési kód", "WEBKOD", "0000000"},
        {18, "Hitron CGNV4 modem", "MODEM", "0000011"},
        {19, "Ubiquiti UniFi router", "ROUTER", "0000001"},
        {20, "Samsung SMT-C5400 box", "BOX", "1010000"},
        {21, "HDMI kábel", "EGYEB", "0000000"},
        {22, "Tápegység 12V", "EGYEB", "0000000"},
        {23, "Technicolor CGA2121 modem", "MODEM", "0000011"},
        {24, "Saját kábelmodem", "MODEM", "0000011"},
        {25, "Kaon smart pár (box+kártya)", "SMART_PAIR", "0110000"},
    };
    return list;
}

std::string writeStreetRegisters(Demo &d)
{
    // Only street types not already in koztertip are added, so a hand-filled register gets no
    // duplicates.
    Result kt = d.query("SELECT ktnev FROM koztertip");
    if (kt.NETERR())
        return kt.errorText();
    std::vector<std::string> have;
    for (long i = 1; i <= kt.LASTREC(); ++i)
        have.push_back(kt.GETROW(i).text("ktnev"));
    {
        // The block closes the types batch before the street batch is opened.
        Batch types(*d.sink, "koztertip", "ktnev");
        for (const char *t : streetTypes())
            if (std::find(have.begin(), have.end(), t) == have.end())
                types.add(Row().str(t).done());
    }

    // Streets: every name with its usual type, a few with a second type
    // (Fő utca and Fő tér), as the registers of an old operator hold them.
    Rng rng(d.seed, 1, 0x57);
    Batch streets(*d.sink, "streets", "id,name,kozterulet_neve,kozterulet_tipusa");
    auto add = [&](const std::string &neve, const std::string &tipus) {
        Street s;
        // The id comes from the streets counter, and the entry is also kept in d.streets, whose
        // positions the cities use as street references.
        s.id = int(d.nextId("streets"));
        s.neve = neve;
        s.tipus = tipus;
        s.name = neve + " " + tipus;
        streets.add(Row().num(s.id).str(s.name).str(s.neve).str(s.tipus).done());
        d.streets.push_back(s);
    };
    const auto &types = streetTypes();
    for (const char *n : streetNames()) {
        const std::string neve = n;
        std::string tipus = "utca";
        // The draw happens for every name, even when Dűlő, Tanya or Major force "út", so each
        // name's draws stay the same however the names are typed. Out of 100: 0–11 give út, 12–15
        // tér, 16–19 köz, 20–23 sor, 24–25 one of the street types from the seventh on, and the
        // rest utca.
        const int r = rng.below(100);
        if (neve == "Dűlő" || neve == "Tanya" || neve == "Major")
            tipus = "út";
        else if (r < 12)
            tipus = "út";
        else if (r < 16)
            tipus = "tér";
        else if (r < 20)
            tipus = "köz";
        else if (r < 24)
            tipus = "sor";
        else if (r < 26)
            tipus = types[size_t(6 + rng.below(int(types.size()) - 6))];
        add(neve, tipus);
        // About 8% of names get a second entry: an utca gains a tér, anything else gains an utca.
        if (rng.chance(0.08))
            add(neve, tipus == "utca" ? "tér" : "utca");
    }
    return {};
}

std::string writeCities(Demo &d)
{
    Rng rng(d.seed, 2, 0xC1);
    Batch cities(*d.sink, "cities", "id,name,irsz,Phone_area,delivery,eco_id,headstation_id");
    const int streetCount = int(d.streets.size());
    int index = 0;
    for (const SettlementInfo &s : settlements()) {
        City c;
        c.id = int(d.nextId("cities"));
        c.name = s.name;
        c.irsz = s.irsz;
        c.area = s.area;
        c.county = s.county;
        c.holiday = s.holiday;
        c.weight = s.population;
        // ecoId steps by 7 from 3000, so the third settlement (index 2) gets 3014.
        c.ecoId = 3000 + index * 7;
        // The head station follows the phone area code: 77 gives 3, 79 gives 4, 72 gives 2, and
        // any other code gives 1.
        c.headstation = std::string(s.area) == "77" ? 3 : (std::string(s.area) == "79" ? 4 : (std::string(s.area) == "72" ? 2 : 1));
        // The batch day cycles through 2 to 7 with the settlement's position.
        c.batchDay = 2 + index % 6;
        // Towns deliver by post, villages by the fee collector or a courier.
        c.delivery = s.population >= 60 ? "Posta" : (index % 3 == 0 ? "Kihordo" : "Dijbeszedo");
        // Every settlement uses its own part of the street register, bigger
        // places more of it; Fő utca and Kossuth Lajos utca are everywhere.
        const int want = std::min(streetCount, 6 + s.population / 3);
        std::vector<bool> used(size_t(streetCount), false);
        for (int k = 0; k < 2 && k < streetCount; ++k) {
            // Positions 0 and 37 modulo the register size are taken by every settlement before the
            // random picks.
            const int mainStreet = k == 0 ? 0 : 37 % streetCount;
            used[size_t(mainStreet)] = true;
            c.streets.push_back(mainStreet);
        }
        while (int(c.streets.size()) < want) {
            // A pick already used is drawn again, so a settlement's street positions are distinct.
            const int pick = rng.below(streetCount);
            if (!used[size_t(pick)]) {
                used[size_t(pick)] = true;
                c.streets.push_back(pick);
            }
        }
        cities.add(Row().num(c.id).str(c.name).str(c.irsz).str(c.area).str(c.delivery).num(c.ecoId).num(c.headstation).done());
        d.cities.push_back(std::move(c));
        ++index;
    }
    return {};
}

std::string writeBanks(Demo &d)
{
    struct BankSpec {
        const char *name, *code, *account, *ugiro;
    };
    // The operator's own accounts are those the statement files are
    // recognised by; the direct debits go through OTP and Bóly.
    static const std::vector<BankSpec> list = {
        {"OTP Bank Nyrt.", "117", "117310012001234500000005", "A123456760001"},
        {"Bólyi Takarékszövetkezet", "502", "5020010210045678", "A123456760002"},
        {"Mohácsi Takarékszövetkezet", "509", "5090002230011223", ""},
        {"Mecsekvidéke Takarékszövetk.", "507", "5070001110033445", ""},
        {"Borotai Takarékszövetkezet", "517", "5170001420055667", ""},
        {"K&H Bank Zrt.", "104", "", ""},
        {"Erste Bank Hungary Zrt.", "116", "", ""},
        {"CIB Bank Zrt.", "107", "", ""},
        {"Raiffeisen Bank Zrt.", "120", "", ""},
        {"UniCredit Bank Hungary Zrt.", "109", "", ""},
        {"MBH Bank Nyrt.", "103", "", ""},
        {"Gránit Bank Zrt.", "121", "", ""},
        {"Magnet Bank Zrt.", "162", "", ""},
        {"Takarékbank Zrt.", "500", "", ""},
    };
    // The bank code is kept only in d.banks and is not part of the row.
    Batch banks(*d.sink, "banks", "Id,Name,Bankszla,BankUgiro");
    for (const BankSpec &s : list) {
        Bank b;
        b.id = int(d.nextId("banks"));
        b.name = s.name;
        b.code = s.code;
        b.account = s.account;
        b.ugiro = s.ugiro;
        banks.add(Row().num(b.id).str(b.name).str(b.account).str(b.ugiro).done());
        d.banks.push_back(b);
    }
    return {};
}

std::string writeProducts(Demo &d)
{
    // Group numbers are positions in the product group list of the settings.
    static const char *groupNames[GROUP_COUNT] = {"Kábeltelevízió", "Internet", "Adatátvitel", "Telefon",
                                                  "Egyszeri díjak", "Eszközök", "Szerviz, kiszállás",
                                                  "Akciós csomag", "Digitális TV", "Egyéb", "Kedvezmények"};
    static const int fallback[GROUP_COUNT] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Reads the latest T_CikkCsop setting, a "{name|name|…}" list. A group's number is its name's
    // position plus one, e.g. "{Internet|Kábeltelevízió}" gives Internet 1 and Kábeltelevízió 2.
    Result r = d.query("SELECT Ertek FROM rendszer WHERE Azonositonev='T_CikkCsop' ORDER BY Id DESC LIMIT 1");
    QString list = QString::fromStdString(r.GETROW(1).text("Ertek"));
    QStringList items;
    // A value not in braces leaves the list empty, and every group gets its fallback number 1 to
    // 11.
    if (list.startsWith('{') && list.endsWith('}'))
        items = list.mid(1, list.size() - 2).split('|');
    for (int g = 0; g < GROUP_COUNT; ++g) {
        const int pos = int(items.indexOf(QString::fromUtf8(groupNames[g])));
        d.groupNumber[g] = pos >= 0 ? pos + 1 : fallback[g];
    }

    // Products keep their register ids; the id counter continues above them.
    const long long base = d.lastId["products"];
    Batch products(*d.sink, "products",
                   "Id,Csoport,Nev,nice_name,Itj,Afa,Me,Ft,Status,ext_package,akcios_utod_id,comment,"
                   "channels_package_id,jellemzo_akcio_honap,NavLineNatureIndicator");
    for (const ProductSpec &s : catalogue()) {
        Product p;
        p.id = int(base + s.id);
        p.group = s.group;
        p.nev = s.nev;
        p.nice = s.nice;
        p.itj = s.itj;
        p.afa = s.afa;
        p.me = s.me;
        p.ft = (long long)s.ft * kFt;
        p.status = s.status;
        p.ext = s.ext;
        p.promoMonths = s.promoMonths;
        // PRODUCT only for device-group items counted by the piece (Db); everything else is a
        // SERVICE.
        p.nature = s.group == DEVICES && p.me == std::string("Db") ? "PRODUCT" : "SERVICE";
        // Active cable packages 1 to 4 map to channel packages 1 to 4, and digital products 91 to
        // 96 map to 11 to 16. Others get NULL.
        if (s.group == KTV && s.status == 1 && s.id <= 4)
            p.channelsPackage = s.id;
        else if (s.group == DIGITAL)
            p.channelsPackage = 10 + (s.id - 90);
        if (s.id == 5)
            p.comment = "Kivezetve a digitális átállással";
        if (s.id == 4)
            p.comment = "Igazolás alapján";
        std::string successor;
        // Successors point at the replacement's id after the offset: 5 to 1, 26 to 21, and 84 to
        // 81.
        if (s.id == 5)
            successor = std::to_string(base + 1);
        else if (s.id == 26)
            successor = std::to_string(base + 21);
        else if (s.id == 84)
            successor = std::to_string(base + 81);
        Row row;
        row.num(p.id).num(d.groupNumber[p.group]).str(p.nev).str(p.nice).str(p.itj).num(p.afa).str(p.me).dec4(p.ft)
            .num(p.status).str(p.ext).str(successor).str(p.comment);
        if (p.channelsPackage)
            row.num(p.channelsPackage);
        else
            row.null();
        row.num(p.promoMonths).str(p.nature);
        products.add(row.done());
        // productByName holds the product's position in d.products, which productIndex and
        // product(...) use.
        d.productByName[p.nev] = int(d.products.size());
        d.products.push_back(std::move(p));
        d.lastId["products"] = std::max(d.lastId["products"], base + s.id);
    }
    // The product batch is flushed before the promotional rows that refer to these ids are queued.
    products.flush();

    // Promotional recipes: the discounts (negative gross amounts) each
    // component gets with one, two or three of the package's services.
    struct PartSpec {
        const char *package, *component;
        int single, duo, trio;
    };
    static const std::vector<PartSpec> parts = {
        {"Duo akció (TV+Net)", "Alapcsomag", 0, -500, -500},
        {"Duo akció (TV+Net)", "Családi csomag", 0, -700, -700},
        {"Duo akció (TV+Net)", "Bővített csomag", 0, -900, -900},
        {"Duo akció (TV+Net)", "Internet 30M", 0, -1000, -1000},
        {"Duo akció (TV+Net)", "Internet 100M", 0, -1200, -1200},
        {"Duo akció (TV+Net)", "Internet 300M", 0, -1500, -1500},
        {"Trio akció (TV+Net+Tel)", "Alapcsomag", 0, -500, -800},
        {"Trio akció (TV+Net+Tel)", "Családi csomag", 0, -700, -1000},
        {"Trio akció (TV+Net+Tel)", "Internet 30M", 0, -1000, -1300},
        {"Trio akció (TV+Net+Tel)", "Internet 100M", 0, -1200, -1600},
        {"Trio akció (TV+Net+Tel)", "Internet 300M", 0, -1500, -2000},
        {"Trio akció (TV+Net+Tel)", "Netfone Alap", 0, -300, -700},
        {"Trio akció (TV+Net+Tel)", "Netfone Korlátlan", 0, -500, -1000},
        {"Net+Tel akció", "Internet 30M", 0, -800, -800},
        {"Net+Tel akció", "Internet 100M", 0, -1000, -1000},
        {"Net+Tel akció", "Netfone Alap", 0, -400, -400},
        {"Net+Tel akció", "Netfone Korlátlan", 0, -600, -600},
        {"Duo akció 2019", "Alapcsomag", 0, -400, -400},
        {"Duo akció 2019", "Internet 10M", 0, -600, -600},
    };
    Batch akcios(*d.sink, "akcios", "focikk,cikk,akcios_kedv,duo_kedv,trio_kedv,status");
    for (const PartSpec &s : parts) {
        // Each package and component name must match a catalogue name exactly; otherwise
        // productIndex gives -1.
        const int pkg = d.productIndex(s.package), comp = d.productIndex(s.component);
        // Recipes are grouped by package in first-seen order, giving four promos: Duo, Trio,
        // Net+Tel and Duo 2019.
        auto it = std::find_if(d.promos.begin(), d.promos.end(), [&](const Promo &p) { return p.product == pkg; });
        if (it == d.promos.end()) {
            d.promos.push_back(Promo{pkg, {}});
            it = d.promos.end() - 1;
        }
        it->parts.push_back(PromoPart{comp, s.single, s.duo, s.trio});
        // A recipe row takes its package's status, so the Duo akció 2019 rows are written with
        // status 0.
        akcios.add(Row().num(d.product(pkg).id).num(d.product(comp).id).num(s.single).num(s.duo).num(s.trio)
                       .num(d.product(pkg).status).done());
    }

    Batch descs(*d.sink, "product_descs", "product_id,name");
    for (const Product &p : d.products)
        if (p.group == PROMO || p.group == DISCOUNT)
            descs.add(Row().num(p.id).str(p.nice + ": " + std::to_string(p.promoMonths ? p.promoMonths : 12)
                                          + " hónap hűségidővel").done());
    return {};
}

std::string writeDigitTypes(Demo &d)
{
    Result r = d.query("SELECT COUNT(*) AS n FROM digit_types");
    if (r.GETROW(1).num("n") > 0)
        return {};  // a register of its own is kept as it is
    Batch types(*d.sink, "digit_types", "id,name,type,rca,hdmi,scart,usb,disk,docsis,lan");
    for (const DigitTypeSpec &t : digitTypes()) {
        Row row;
        row.num(t.id).str(t.name).str(t.type);
        for (int i = 0; i < 7; ++i)
            row.str(std::string(1, t.flags[i]));
        types.add(row.done());
    }
    // When an existing register was kept, the counter stays at the highest id read at load time.
    d.lastId["digit_types"] = std::max<long long>(d.lastId["digit_types"], 25);
    return {};
}

}  // namespace

std::string loadRegisters(Demo &d)
{
    // The order matters: cities use d.streets, and the later writers use the products. The first
    // step that returns an error text stops the load.
    for (auto step : {writeStreetRegisters, writeCities, writeBanks, writeProducts, writeDigitTypes}) {
        const std::string error = step(d);
        if (!error.empty())
            return error;
    }
    // The latest CegBankSzla setting becomes the operator's account number.
    Result r = d.query("SELECT Ertek FROM rendszer WHERE Azonositonev='CegBankSzla' ORDER BY Id DESC LIMIT 1");
    d.companyAccount = r.GETROW(1).text("Ertek");
    d.clerks = {"kovacsne", "szabo.eva", "nagy.peter", "admin"};
    return {};
}

}  // namespace demo

namespace {

std::string countError(Result &r)
{
    return r.NETERR() ? r.errorText() : std::string();
}

// The desk's maintained values of every subscriber, computed from the loaded
// rows: the fee-item dates, then the balances.
std::string finishDeskState(Connection &conn)
{
    // The session's bulk flag is cleared before the desk values are computed.
    conn.run("SET @kelvos_bulk_load = NULL");
    std::string error = refreshDesk(conn);
    // The balances are checked and repaired only if refreshing the desk succeeded, and only on
    // rows it has already added or updated.
    if (error.empty())
        error = checkBalances(conn, true).error;
    return error;
}

}  // namespace

std::string loadDemo(const ServerLogin &login, const DatabaseNames &names, const DemoOptions &options)
{
    using namespace demo;
    // Zero or a negative count is refused before connecting.
    if (options.subscribers < 1)
        return "Az előfizetők száma legalább 1 legyen.";

    Demo d;
    d.login = login;
    d.names = names;
    d.options = options;
    d.seed = options.seed;
    d.conn = Connection::open(login.server, login.user, login.password, names.main);
    if (d.conn->errorFlag())
        return "Nem sikerült csatlakozni az adatbázishoz (" + names.main + "): " + d.conn->errorText();

    // A failing count means the schema is not there. Any existing subscriber makes the load refuse
    // to change anything.
    Result existing = d.conn->run("SELECT COUNT(*) AS n FROM subs");
    if (existing.NETERR())
        return "Az adatbázis (" + names.main + ") nincs előkészítve (kelvos-admin init-db): " + countError(existing);
    const long have = long(existing.GETROW(1).num("n"));
    if (have > 0)
        return "Az adatbázisban (" + names.main + ") már " + std::to_string(have)
               + " előfizető van; a demó adatokat csak üres adatbázisba töltöm be. Nem módosítottam semmit.";

    Result today = d.conn->run("SELECT CURDATE() AS ma");
    // Dates are based on the server's day, not the client's clock.
    d.today = today.GETROW(1).FIELDGET("ma").date();
    if (!d.today.isValid())
        return "Nem sikerült lekérdezni a szerver dátumát: " + today.errorText();

    // Ids continue above what the tables already hold (the settings rows
    // of init-db, a register filled by hand).
    for (const char *table : {"cities", "streets", "koztertip", "banks", "products", "akcios", "digit_types", "subs",
                              "provlocations", "rates", "digits", "digit_nodes", "digit_states", "phones",
                              "invoices", "invoiceheaders", "cities_for_invoices", "bank_deposits", "nf_invoices",
                              "system_events", "events", "recuperations"}) {
        const std::string key = table;
        // banks and products use Id, koztertip uses ktid, and every other table uses id. COALESCE
        // gives 0 for an empty table.
        const std::string col = key == "banks" || key == "products" ? "Id" : (key == "koztertip" ? "ktid" : "id");
        Result r = d.conn->run("SELECT COALESCE(MAX(" + col + "),0) AS m FROM " + key);
        if (r.NETERR())
            return "A(z) " + key + " tábla nem olvasható: " + r.errorText();
        d.lastId[key] = (long long)r.GETROW(1).num("m");
    }
    d.firstSubId = int(d.lastId["subs"]) + 1;

    // The desk's maintained values are computed once at the end (see
    // finishDeskState) instead of by the triggers for every row.
    d.conn->run("SET SESSION unique_checks=0, foreign_key_checks=0, @kelvos_bulk_load=1");
    d.sink = std::make_unique<Sink>(d.conn);
    // A second connection feeds the bulk sink. If it fails to open, bulk stays null and drain
    // skips it.
    d.conn2 = Connection::open(login.server, login.user, login.password, names.main);
    if (!d.conn2->errorFlag()) {
        d.conn2->run("SET SESSION unique_checks=0, foreign_key_checks=0, @kelvos_bulk_load=1");
        d.bulk = std::make_unique<Sink>(d.conn2);
    }
    const long n = options.subscribers;
    // Registers count for 4 progress units and each subscriber for 16, so 100 subscribers give a
    // total of 1604.
    d.progressTotal = 16 * n + 4;

    std::string error = loadRegisters(d);
    d.progress("Törzsadatok", 4);
    if (error.empty()) {
        generateSubscribers(d);
        error = writeSubscribers(d);
    }
    if (error.empty())
        error = writeLedger(d);
    if (error.empty())
        error = writeExtras(d);
    if (error.empty())
        error = d.drain();
    if (error.empty())
        error = writeSideDatabases(d);
    // The final drain's error is kept only when no earlier step failed. Both sinks are released
    // before the desk values are computed on d.conn.
    const std::string sinkError = d.drain();
    d.bulk.reset();
    d.sink.reset();
    if (error.empty())
        error = sinkError;
    if (error.empty())
        error = finishDeskState(*d.conn);
    // Any failure is returned behind a common prefix, and the desk values are then not computed.
    if (!error.empty())
        return "A demó adatok betöltése megszakadt: " + error;
    return {};
}

}  // namespace kelvos::admin
