/*
 * Supplies fixed Hungarian word lists and small generators that turn them into demo records:
 * person names, company, institution and condominium names, URL-style slugs, tax numbers, bank
 * account numbers and payer identifiers. Each list is a function-local static built on first call
 * and returned by const reference, so every caller shares one instance. The generators take their
 * randomness from the Rng passed in, so their output depends only on that generator's state. Name
 * builders cut their results by QString character count, and the numeric identifiers end in check
 * digits computed from weighted digit sums modulo 10.
 */
#include "admin/demo_words.h"

#include <QString>

namespace kelvos::admin::demo {

// Postal codes are not unique here: 7735 serves Erdősmecske, Hímesháza and Szűr, and 7695 both
// Mecseknádasd and Óbánya, so the postal code cannot be used as a key for a settlement.
const std::vector<SettlementInfo> &settlements()
{
    // The operator's area: southern Baranya around Mohács and Bóly, a few
    // towns towards Pécs and the Bácska villages of its Borota branch.
    static const std::vector<SettlementInfo> list = {
        {"Mohács", "7700", "69", 170, "02", false},
        {"Bóly", "7754", "69", 38, "02", false},
        {"Pécs", "7621", "72", 420, "02", false},
        {"Siklós", "7800", "72", 90, "02", false},
        {"Harkány", "7815", "72", 40, "02", true},
        {"Villány", "7773", "72", 24, "02", false},
        {"Pécsvárad", "7720", "72", 38, "02", false},
        {"Kozármisleny", "7761", "72", 60, "02", false},
        {"Szederkény", "7751", "69", 19, "02", false},
        {"Babarc", "7757", "69", 8, "02", false},
        {"Belvárdgyula", "7747", "69", 5, "02", false},
        {"Borjád", "7756", "69", 4, "02", false},
        {"Dunaszekcső", "7712", "69", 19, "02", true},
        {"Erdősmecske", "7735", "69", 4, "02", false},
        {"Feked", "7724", "69", 2, "02", false},
        {"Görcsönydoboka", "7728", "69", 6, "02", false},
        {"Hímesháza", "7735", "69", 10, "02", false},
        {"Lánycsók", "7759", "69", 24, "02", false},
        {"Majs", "7783", "69", 8, "02", false},
        {"Nagynyárád", "7784", "69", 7, "02", false},
        {"Palotabozsok", "7727", "69", 10, "02", false},
        {"Sárok", "7781", "69", 2, "02", false},
        {"Somberek", "7728", "69", 14, "02", false},
        {"Szajk", "7753", "69", 8, "02", false},
        {"Székelyszabar", "7737", "69", 6, "02", false},
        {"Szűr", "7735", "69", 3, "02", false},
        {"Töttös", "7755", "69", 7, "02", false},
        {"Véménd", "7726", "69", 16, "02", false},
        {"Versend", "7752", "69", 8, "02", false},
        {"Nagykozár", "7741", "72", 17, "02", false},
        {"Pécsudvard", "7762", "72", 6, "02", false},
        {"Bogád", "7742", "72", 11, "02", false},
        {"Romonya", "7743", "72", 4, "02", false},
        {"Máriakéménd", "7663", "69", 5, "02", false},
        {"Kölked", "7717", "69", 10, "02", false},
        {"Homorúd", "7716", "69", 6, "02", false},
        {"Geresdlak", "7733", "69", 8, "02", false},
        {"Fazekasboda", "7732", "72", 2, "02", false},
        {"Mecseknádasd", "7695", "72", 16, "02", false},
        {"Óbánya", "7695", "72", 2, "02", true},
        {"Orfű", "7677", "72", 9, "02", true},
        {"Abaliget", "7678", "72", 7, "02", true},
        {"Beremend", "7827", "72", 25, "02", false},
        {"Nagyharsány", "7822", "72", 16, "02", false},
        {"Kisharsány", "7841", "72", 5, "02", false},
        {"Borota", "6445", "77", 14, "03", false},
        {"Jánoshalma", "6440", "77", 85, "03", false},
        {"Mélykút", "6449", "77", 50, "03", false},
        {"Kéleshalom", "6444", "77", 5, "03", false},
        {"Rém", "6446", "79", 12, "03", false},
        {"Bácsalmás", "6430", "79", 65, "03", false},
        {"Hercegszántó", "6525", "79", 21, "03", false},
        {"Nagybaracska", "6527", "79", 22, "03", false},
        {"Dávod", "6524", "79", 19, "03", false},
        {"Csátalja", "6523", "79", 15, "03", false},
        {"Baja", "6500", "79", 340, "03", true},
    };
    return list;
}

const std::vector<const char *> &streetNames()
{
    // Some entries recur in a shorter form, such as "Zrínyi Miklós" and "Zrínyi" or "Széchenyi
    // István" and "Széchenyi", so two picks can name what reads as the same street. Entries such
    // as "O'Connor" and "Május 1." contain punctuation that asciiSlug turns into separators or
    // drops.
    static const std::vector<const char *> list = {
        "Kossuth Lajos", "Petőfi Sándor", "Rákóczi Ferenc", "Ady Endre", "Dózsa György", "József Attila",
        "Arany János", "Széchenyi István", "Béke", "Szabadság", "Jókai Mór", "Deák Ferenc", "Bem József",
        "Kölcsey Ferenc", "Vörösmarty Mihály", "Hunyadi János", "Mátyás király", "Táncsics Mihály",
        "Batthyány Lajos", "Damjanich János", "Munkácsy Mihály", "Bartók Béla", "Kodály Zoltán",
        "Liszt Ferenc", "Erkel Ferenc", "Madách Imre", "Mikszáth Kálmán", "Móricz Zsigmond", "Gárdonyi Géza",
        "Zrínyi Miklós", "Kinizsi Pál", "Szent István", "Szent László", "Szent Imre", "Honvéd", "Iskola",
        "Templom", "Fő", "Kert", "Rózsa", "Tavasz", "Virág", "Akácfa", "Diófa", "Hársfa", "Szőlő", "Malom",
        "Vasút", "Állomás", "Posta", "Temető", "Hegy", "Domb", "Patak", "Duna", "Mecsek", "Pécsi", "Mohácsi",
        "Bólyi", "Baross Gábor", "Wesselényi Miklós", "Eötvös József", "Semmelweis Ignác", "Toldi Miklós",
        "Árpád", "Könyves Kálmán", "Bajcsy-Zsilinszky Endre", "Alkotmány", "Május 1.", "Október 23.",
        "Ifjúság", "Sport", "Gyár", "Ipar", "Mező", "Rét", "Csillag", "Hold", "Napsugár", "Bocskai István",
        "Thököly Imre", "Esze Tamás", "Kazinczy Ferenc", "Berzsenyi Dániel", "Csokonai Vitéz Mihály",
        "Tompa Mihály", "Katona József", "Gábor Áron", "Lehel", "Vak Bottyán", "Hősök", "Nagy Lajos király",
        "Zöldfa", "Gesztenyés", "Jegenye", "Nyárfa", "Fenyő", "Cseresznye", "Alma", "Barack", "Pincesor",
        "Zsolnay Vilmos", "Janus Pannonius", "Dugovics Titusz", "Kisfaludy Károly", "Babits Mihály",
        "Radnóti Miklós", "Juhász Gyula", "Kandó Kálmán", "Jedlik Ányos", "Puskás Tivadar", "Klapka György",
        "Kiss Ernő", "Aradi vértanúk", "Táncsics", "Vasvári Pál", "Bercsényi Miklós", "Rozmaring", "Ibolya",
        "Tulipán", "Viola", "Orgona", "Liliom", "Szegfű", "Nefelejcs", "Margaréta", "Pipacs", "Búzavirág",
        "Kazal", "Széna", "Kút", "Forrás", "Tó", "Sziget", "Gát", "Révész", "Halász", "Kikötő", "Hajó",
        "Schweitzer Albert", "Kálvária", "Kápolna", "Plébánia", "Vörösmarty", "Kórház", "Szent Erzsébet",
        "Szent Flórián", "Szent Márton", "Szent Vendel", "Szent Donát", "Újtelep", "Új", "Rövid", "Hosszú",
        "Keskeny", "Széles", "Felső", "Alsó", "Középső", "Határ", "Dűlő", "Csárda", "Major", "Tanya",
        "Zrínyi", "Damjanich", "Kisfaludy", "Jókai", "Ady", "Irinyi János", "Széchenyi", "Hunyadi",
        "O'Connor", "Kiss János altábornagy", "Szabadság harcosok", "Boldogasszony", "Mária",
    };
    return list;
}

const std::vector<const char *> &streetTypes()
{
    // Holds 21 suffixes, from "utca" to "hegy".
    static const std::vector<const char *> list = {
        "utca", "út", "tér", "köz", "sor", "dűlő", "körút", "sétány", "lakótelep", "fasor", "park",
        "liget", "rakpart", "udvar", "lejtő", "major", "telep", "tanya", "puszta", "árok", "hegy",
    };
    return list;
}

const std::vector<const char *> &familyNames()
{
    // Mixes Hungarian, German and South Slavic surnames. makePerson uses the list for family,
    // maiden and mother names, and makeCompanyName uses it for company names.
    static const std::vector<const char *> list = {
        "Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga", "Kiss", "Molnár", "Németh", "Farkas",
        "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh", "Simon", "Rácz", "Fekete",
        "Szilágyi", "Török", "Fehér", "Balázs", "Gál", "Kis", "Szűcs", "Kocsis", "Orsós", "Pintér",
        "Fodor", "Szalai", "Sipos", "Magyar", "Lukács", "Gulyás", "Bíró", "Király", "László", "Katona",
        "Jakab", "Bogdán", "Sándor", "Boros", "Fazekas", "Kelemen", "Antal", "Somogyi", "Orosz", "Fülöp",
        "Veres", "Vincze", "Hegedűs", "Budai", "Deák", "Pap", "Bálint", "Pál", "Illés", "Vass", "Szőke",
        "Fábián", "Vörös", "Lengyel", "Bognár", "Jónás", "Hajdu", "Halász", "Máté", "Székely", "Gáspár",
        "Kozma", "Pásztor", "Bakos", "Dudás", "Major", "Virág", "Orbán", "Barta", "Kun", "Pataki", "Nemes",
        "Balla", "Vida", "Kardos", "Csonka", "Borsos", "Győri", "Ács", "Sárközi", "Bencze", "Mohácsi",
        "Schmidt", "Müller", "Wágner", "Wéber", "Fischer", "Becker", "Hoffmann", "Schäffer", "Keller", "Huber",
        "Krausz", "Lenhardt", "Pfeiffer", "Reich", "Stier", "Mayer", "Frank", "Hartmann", "Engel", "Kirchner",
        "Klein", "Braun", "Lang", "Schneider", "Ritter", "Heil", "Zimmermann", "Wolf", "Bauer", "Schultz",
        "Radics", "Matarić", "Kovacsevics", "Jovanovics", "Sztojkovics", "Petrovics", "Marity", "Filákovity",
    };
    return list;
}

const std::vector<const char *> &maleNames()
{
    static const std::vector<const char *> list = {
        "László", "István", "József", "János", "Zoltán", "Sándor", "Ferenc", "Gábor", "Attila", "Péter",
        "Tamás", "Zsolt", "Tibor", "András", "Csaba", "Imre", "Lajos", "György", "Balázs", "Gyula",
        "Mihály", "Róbert", "Károly", "Norbert", "Béla", "Dávid", "Ádám", "Krisztián", "Dániel", "Miklós",
        "Géza", "Viktor", "Márk", "Bence", "Máté", "Roland", "Szabolcs", "Richárd", "Ákos", "Antal",
        "Ernő", "Endre", "Jenő", "Dezső", "Kálmán", "Lőrinc", "Márton", "Ödön", "Vilmos", "Henrik",
    };
    return list;
}

const std::vector<const char *> &femaleNames()
{
    static const std::vector<const char *> list = {
        "Mária", "Erzsébet", "Katalin", "Ilona", "Éva", "Anna", "Zsuzsanna", "Margit", "Judit", "Ágnes",
        "Andrea", "Erika", "Krisztina", "Irén", "Eszter", "Gabriella", "Edit", "Julianna", "Magdolna",
        "Mónika", "Tímea", "Anita", "Ildikó", "Szilvia", "Rozália", "Piroska", "Gizella", "Klára", "Teréz",
        "Veronika", "Nikolett", "Brigitta", "Dóra", "Réka", "Viktória", "Petra", "Zsófia", "Borbála",
        "Etelka", "Terézia", "Hajnalka", "Enikő", "Beáta", "Orsolya", "Nóra", "Kinga", "Lilla", "Emese",
    };
    return list;
}

Person makePerson(Rng &rng)
{
    Person p;
    // About 48% of people come out female, and that choice selects the given-name list.
    p.female = rng.chance(0.48);
    p.family = rng.pick(familyNames());
    const std::string given = p.female ? rng.pick(femaleNames()) : rng.pick(maleNames());
    p.given = given;
    std::string name;
    // About 22% of women get the married form, in which p.family is the surname shown before the
    // husband's given name plus "né". p.given still holds the woman's own given name, even when
    // the built name leaves it out.
    if (p.female && rng.chance(0.22)) {
        // Married name in the husband's form: "Kovács Jánosné" or "Kovács Jánosné Nagy Éva".
        const std::string husband = rng.pick(maleNames());
        // The maiden name is drawn even when the 35% branch below does not use it, so the number
        // of draws here does not depend on that outcome.
        const std::string maiden = rng.pick(familyNames());
        name = p.family + " " + husband + "né";
        if (rng.chance(0.35))
            name += " " + maiden + " " + given;
    } else {
        name = p.family + " " + given;
        // A second given name of the same sex is drawn independently, so it can repeat the first
        // one, as in "Nagy László László".
        if (rng.chance(0.12))
            name += " " + (p.female ? std::string(rng.pick(femaleNames())) : std::string(rng.pick(maleNames())));
    }
    // The "Dr. " prefix is added before truncation, so on a long name it pushes the tail past the
    // 40-character cut.
    if (rng.chance(0.008))
        name = "Dr. " + name;
    // left(40) counts QString characters, not UTF-8 bytes, so an accented letter counts as one and
    // is never split in half. "Kovács Jánosné Nagy Éva" is 23 characters and stays whole.
    p.name = QString::fromStdString(name).left(40).toStdString();
    p.mother = QString::fromStdString(std::string(rng.pick(familyNames())) + " " + rng.pick(femaleNames()))
                   .left(30)
                   .toStdString();
    return p;
}

std::string makeCompanyName(Rng &rng, const std::string &settlement, std::string &form)
{
    static const std::vector<const char *> first = {
        "Dél-Dunántúli", "Baranya", "Mecsek", "Duna", "Pannon", "Villányi", "Sváb", "Bácska", "Dráva",
        "Zengő", "Szekcső", "Bólyi", "Mohácsi", "Busó", "Tenkes", "Délvidék", "Sokác", "Kárpát", "Alfa",
        "Delta", "Nova", "Prima", "Opus", "Vektor", "Kovács és Társa", "Hegedűs & Fiai", "Schmidt és Társa",
    };
    static const std::vector<const char *> trade = {
        "Kereskedelmi", "Építőipari", "Szolgáltató", "Mezőgazdasági", "Vendéglátó", "Informatikai",
        "Fuvarozó", "Borászati", "Gépjavító", "Ingatlanforgalmazó", "Könyvelő", "Villamossági",
        "Faipari", "Élelmiszeripari", "Kertészeti", "Egészségügyi", "Oktatási", "Nyomdaipari",
    };
    static const std::vector<const char *> forms = {"Kft.", "Kft.", "Kft.", "Kft.", "Bt.", "Bt.", "Zrt.", "Kkt."};
    // The form is written to the out parameter before the name is built, so the caller gets the
    // same suffix that ends the name. "Kft." is listed four times and "Bt." twice, so they come up
    // more often than "Zrt." and "Kkt." when entries are picked evenly.
    form = rng.pick(forms);
    std::string name;
    // Four name patterns are used. Case 1 forms an adjective from the settlement, so "Mohács"
    // gives "Mohácsi Kereskedelmi Kft.".
    switch (rng.below(4)) {
    case 0: name = std::string(rng.pick(first)) + " " + rng.pick(trade) + " " + form; break;
    case 1: name = settlement + "i " + rng.pick(trade) + " " + form; break;
    case 2: name = std::string(rng.pick(first)) + "-" + rng.pick(familyNames()) + " " + form; break;
    default: name = std::string(rng.pick(familyNames())) + " " + rng.pick(trade) + " " + form; break;
    }
    // A settlement that already ends in "i" would give "ii " in case 1. This step collapses that
    // to "i ", and only the first occurrence is replaced.
    if (name.find("ii ") != std::string::npos)
        name.replace(name.find("ii "), 3, "i ");
    return QString::fromStdString(name).left(40).toStdString();
}

std::string makeInstitutionName(Rng &rng, const std::string &settlement)
{
    static const std::vector<const char *> kinds = {
        "Polgármesteri Hivatal", "Község Önkormányzata", "Általános Iskola", "Óvoda", "Egészségház",
        "Református Egyházközség", "Római Katolikus Plébánia", "Művelődési Ház", "Községi Könyvtár",
        "Idősek Otthona", "Sportegyesület", "Önkéntes Tűzoltó Egyesület", "Gondozási Központ",
    };
    // "Görcsönydoboka Önkéntes Tűzoltó Egyesület" is 41 characters, so the cut drops its final
    // "t".
    return QString::fromStdString(settlement + " " + rng.pick(kinds)).left(40).toStdString();
}

std::string makeCondominiumName(const std::string &street, const std::string &houseNumber)
{
    // The fixed prefix uses 10 of the 40 characters. "Kossuth Lajos utca" with "12" gives
    // "Társasház Kossuth Lajos utca 12." (32 characters), while a longer street loses the trailing
    // dot first.
    return QString::fromStdString("Társasház " + street + " " + houseNumber + ".").left(40).toStdString();
}

std::string asciiSlug(const std::string &text, char separator)
{
    // Lower-casing first lets upper-case accented letters fall into the from table too, so "Á"
    // ends up as "a".
    QString s = QString::fromStdString(text).toLower();
    // The from and to strings are aligned by position, so each accented vowel maps to the plain
    // letter at the same index. Any other non-ASCII letter ends up in the separator branch.
    const QString from = QStringLiteral("áéíóöőúüűä");
    const QString to = QStringLiteral("aeiooouuua");
    std::string out;
    bool sep = false;
    for (QChar c : s) {
        const int i = from.indexOf(c);
        if (i >= 0)
            c = to[i];
        // A non-letter only sets a pending separator. That separator is written just before the
        // next letter and only once output exists, so leading, trailing and repeated non-letters
        // add nothing extra. "Bajcsy-Zsilinszky Endre" with '_' gives "bajcsy_zsilinszky_endre".
        if (c >= 'a' && c <= 'z') {
            if (sep && !out.empty())
                out += separator;
            sep = false;
            out += char(c.unicode());
        } else if (c.isDigit()) {
            out += char(c.unicode());
        } else {
            sep = true;
        }
    }
    return out;
}

std::string makeTaxNumber(Rng &rng, int vatCode, const std::string &county)
{
    // The check digit comes from the first seven digits, weighted 9,7,3,1,9,7,3. For base 1234567
    // the sum is 9+14+9+4+45+42+21=144, 144 % 10 is 4, and the check digit is 6, giving
    // "12345676".
    static const int weights[7] = {9, 7, 3, 1, 9, 7, 3};
    std::string base;
    // The leading digit starts at '1', so the base never begins with zero when below returns a
    // value under 9.
    base += char('1' + rng.below(9));
    base += rng.digits(6);
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (base[size_t(i)] - '0') * weights[i];
    base += char('0' + (10 - sum % 10) % 10);
    // With a one-digit vatCode and a two-digit county such as "02", the result is 13 characters,
    // for example "12345676-2-02". That is the only shape validTaxNumber accepts.
    return base + "-" + std::to_string(vatCode) + "-" + county;
}

bool validTaxNumber(const std::string &t)
{
    static const int weights[7] = {9, 7, 3, 1, 9, 7, 3};
    // Only the layout and the check digit are tested: 13 characters, dashes at positions 8 and 10,
    // and digits elsewhere. The values of the leading digit, the VAT code and the county are not
    // checked.
    if (t.size() != 13 || t[8] != '-' || t[10] != '-')
        return false;
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 12u})
        if (t[i] < '0' || t[i] > '9')
            return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (t[size_t(i)] - '0') * weights[i];
    // The check digit is recomputed the same way as in makeTaxNumber, so "12345676-2-02" passes
    // and changing any one of the first eight digits fails.
    return (10 - sum % 10) % 10 == t[7] - '0';
}

namespace {

// Appends the check digit of a block: weights 9, 7, 3, 1 repeated.
std::string withCheckDigit(const std::string &digits)
{
    // The weights cycle by index, so a 7-digit block is weighted 9,7,3,1,9,7,3. "1234567" gets
    // check digit 6, and an empty input yields "0".
    static const int weights[4] = {9, 7, 3, 1};
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        sum += (digits[i] - '0') * weights[i % 4];
    return digits + char('0' + (10 - sum % 10) % 10);
}

}  // namespace

std::string makeBankAccount(Rng &rng, const std::string &bankCode, bool long24)
{
    // The first block is bankCode, then four random digits, then its own check digit. It is eight
    // digits long when bankCode has three digits.
    const std::string first = withCheckDigit(bankCode + rng.digits(4));
    std::string second;
    // The long form pads eight random digits with seven zeros before its check digit, giving a
    // 16-digit second block. The zeros add nothing to the weighted sum, so the check depends only
    // on the random part.
    if (long24)
        second = withCheckDigit(rng.digits(8) + "0000000");
    else
        second = withCheckDigit(rng.digits(7));
    // The blocks are joined without separators: 8 + 16 = 24 digits in the long form and 8 + 8 = 16
    // in the short form, when the first block has eight digits.
    return first + second;
}

std::string payerId(int subId)
{
    char six[8];
    // Only the last six digits of subId are kept, so 1234567 and 234567 give the same identifier.
    // The 8-byte buffer fits six digits plus the terminator.
    std::snprintf(six, sizeof six, "%06d", subId % 1000000);
    const std::string digits = std::string("1") + six;
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Rightmost digit is position 1 and gets doubled.
        int d = digits[digits.size() - 1 - i] - '0';
        // The Luhn rule doubles every digit at an even index from the right and subtracts 9 from a
        // doubled value over 9. For subId 42 the digits are "1000042", the sum is
        // 4+4+0+0+0+0+2=10, and the result is "10000420".
        if (i % 2 == 0) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    return digits + char('0' + (10 - sum % 10) % 10);
}

}  // namespace kelvos::admin::demo
