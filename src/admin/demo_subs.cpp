// Subscribers, their service locations and fee items, telephone numbers and
// devices.
#include "admin/demo_model.h"
#include "admin/demo_words.h"

#include <QString>

#include <algorithm>
#include <set>

namespace kelvos::admin::demo {

namespace {

// The two open end dates differ by one day: makeRate picks this one for ordinary items and the
// next one for loyalty items. Because both fall in 2050, writeSubscribers never marks them as
// expired.
const QDate kOpenEnd(2050, 1, 2);      // open-ended fee item
const QDate kLoyaltyEnd(2050, 1, 1);   // open-ended item of a loyalty product

// The order of these arrays is tied to the weight lists in makeSubscriber and to the index ranges
// that force each code to appear once.
const char *kTypes[] = {"MAGÁNSZEMÉLY", "NYARALÓ", "CÉG", "INTÉZMÉNY", "EGYÉNI VÁLLALKOZÓ", "TÁRSASHÁZ"};
const char *kPayments[] = {"CSEKK", "BANK", "KÉSZPÉNZ", "ÁTUTALÁS"};
// makeSubscriber picks entries by position: 3 is "Email", 8 is "SargaCsekk", and the first nine
// subscribers get indexes 0 to 8.
const char *kDeliveries[] = {"Dijbeszedo", "Kihordo", "Posta", "Email", "Egyeb", "Reszletes", "Plusz1", "Plusz2", "SargaCsekk"};
const char *kCycles[] = {"Havi", "Kézi", "Időszakos"};
const char kStatuses[] = {'A', 'S', 'M', 'L', 'U'};

// Both ends are included: from the 1st to the 3rd of a month gives span 2 and one of three days.
// An empty or reversed range returns `from`.
QDate randomDay(Rng &rng, const QDate &from, const QDate &to)
{
    const qint64 span = from.daysTo(to);
    if (span <= 0)
        return from;
    return from.addDays(rng.below(int(span) + 1));
}

// For example, number 12, building A, staircase 2, floor fsz, door 5 gives "12 A/2 fsz/5". Empty
// parts are left out together with their separator.
std::string houseNumberText(const Sub &s)
{
    // The house number, then " " building, "/" staircase, " " floor, "/" door, " " lot number.
    std::string t = s.hazszam;
    if (!s.epulet.empty())
        t += " " + s.epulet;
    if (!s.lepcsohaz.empty())
        t += "/" + s.lepcsohaz;
    if (!s.szint.empty())
        t += " " + s.szint;
    if (!s.ajto.empty())
        t += "/" + s.ajto;
    if (!s.hrsz.empty())
        t += " " + s.hrsz;
    return t;
}

// Counts characters of the decoded text rather than UTF-8 bytes, so accented letters are never
// split. The trim removes a space left at the cut.
std::string cut(const std::string &s, int chars)
{
    return QString::fromStdString(s).left(chars).trimmed().toStdString();
}

// Gives numbers such as 06-30-123-4567.
std::string mobileNumber(Rng &rng)
{
    static const char *prefixes[] = {"20", "30", "70"};
    return std::string("06-") + prefixes[rng.below(3)] + "-" + rng.digits(3) + "-" + rng.digits(4);
}

// The generator holds state shared by all subscribers. It keeps the city weights read once and the
// set of telephone numbers already handed out, which keeps newNumber from repeating a number.
struct Generator {
    Demo &d;
    std::vector<double> cityWeights;
    std::set<std::string> numbers;  // telephone numbers handed out

    explicit Generator(Demo &demo) : d(demo)
    {
        for (const City &c : d.cities)
            cityWeights.push_back(c.weight);
    }

    int product(const char *name) const { return d.productIndex(name); }

    // Loyalty products (itj "64.20") get a loyalty period of promoMonths, or 12 if that is zero.
    // husegLej is the end of the month that many months after the start: 2023-03-15 with 12 months
    // gives 2024-03-31.
    Rate makeRate(Rng &rng, int productIndex, const QDate &from, const QDate &to)
    {
        Rate r;
        r.product = productIndex;
        r.kezdete = from;
        const Product &p = d.product(productIndex);
        const bool loyalty = p.itj == "64.20";
        r.lej = to.isValid() ? to : (loyalty ? kLoyaltyEnd : kOpenEnd);
        if (loyalty) {
            r.huseg = p.promoMonths ? p.promoMonths : 12;
            r.husegLej = endOfMonth(from.addMonths(r.huseg));
        }
        // About 2% of priced items that are not promotions or discounts get an individual price:
        // 80% of the gross price, rounded to 10 Ft. For example, 5990 Ft is 59,900,000 units;
        // times 8/10 is 47,920,000, which rounds to 47,900,000, i.e. 4790 Ft.
        if (p.group != PROMO && p.group != DISCOUNT && p.ft > 0 && rng.chance(0.02)) {
            r.eft = roundHalfAway(p.ft * 8 / 10, 10 * kFt);
            r.comment = "Egyedi megállapodás alapján";
        }
        return r;
    }

    // A number is the area code, a digit from 2 to 8, and six random digits. Drawing repeats until
    // the set accepts a number not seen before.
    std::string newNumber(Rng &rng, const std::string &area)
    {
        for (;;) {
            std::string n = area + char('2' + rng.below(7)) + rng.digits(6);
            if (numbers.insert(n).second)
                return n;
        }
    }

    // The fee items of one location from `start`; `end` closes every item
    // (suspended, terminated or barred subscribers), invalid when open.
    void addServices(Rng &rng, Sub &s, Location &loc, const QDate &start, const QDate &end, bool first)
    {
        // Service mix: holiday homes get KTV in 65% of cases, and internet when they have no KTV
        // or in 20% of cases. Companies get internet (85%), telephone (40%), and KTV (30%, or when
        // they have neither of the other two). Private subscribers get one of seven fixed
        // combinations, weighted to sum to 100.
        const bool company = s.tipus != "MAGÁNSZEMÉLY" && s.tipus != "NYARALÓ";
        bool ktv = false, net = false, tel = false, data = false;
        if (s.tipus == "NYARALÓ") {
            ktv = rng.chance(0.65);
            net = !ktv || rng.chance(0.2);
        } else if (company) {
            net = rng.chance(0.85);
            tel = rng.chance(0.4);
            ktv = rng.chance(0.3) || (!net && !tel);
            data = s.tipus == "CÉG" && rng.chance(0.05);
        } else {
            switch (rng.weighted({35, 30, 12, 10, 5, 3, 5})) {
            case 0: ktv = true; break;
            case 1: ktv = net = true; break;
            case 2: net = true; break;
            case 3: ktv = net = tel = true; break;
            case 4: net = tel = true; break;
            case 5: ktv = tel = true; break;
            default: ktv = true; net = rng.chance(0.5); break;
            }
        }
        const QDate today = d.today;
        const QDate yearAgo = today.addDays(-365);
        // Items starting after the closing date are dropped; others are cut to end on it. The id
        // is reset here, because generateSubscribers assigns ids only after sorting.
        auto clip = [&](Rate r) {
            if (end.isValid()) {
                if (r.kezdete > end)
                    return;
                if (r.lej > end)
                    r.lej = end;
            }
            r.id = 0;
            loc.rates.push_back(r);
        };
        // A package that was replaced by another: the old item ends at a
        // month end, the new one starts the next day.
        auto withHistory = [&](int oldProduct, int newProduct, double pastChance, double yearChance,
                               double futureChance) {
            // An agreed future change is offered only to open subscribers whose location started
            // more than 60 days ago.
            const bool canFuture = !end.isValid() && start < today.addDays(-60);
            // A change long past happens only when the start lies more than about 765 days back.
            // The change date is the end of a month between 200 days after the start and 30 days
            // before a year ago, and the new item starts the next day.
            if (oldProduct >= 0 && start < yearAgo.addDays(-400) && rng.chance(pastChance)) {
                const QDate change = endOfMonth(randomDay(rng, start.addDays(200), yearAgo.addDays(-30)));
                clip(makeRate(rng, oldProduct, start, change));
                clip(makeRate(rng, newProduct, change.addDays(1), {}));
            } else if (oldProduct >= 0 && start < yearAgo && rng.chance(yearChance)) {
                const QDate change = endOfMonth(randomDay(rng, yearAgo.addDays(20), today.addDays(-35)));
                clip(makeRate(rng, oldProduct, start, change));
                clip(makeRate(rng, newProduct, change.addDays(1), {}));
            } else if (canFuture && rng.chance(futureChance)) {
                // A change already agreed for next month.
                const QDate change = endOfMonth(today);
                // With no predecessor product, the future change splits the same product into two
                // items at the end of this month.
                clip(makeRate(rng, oldProduct >= 0 ? oldProduct : newProduct, start, change));
                clip(makeRate(rng, newProduct, change.addDays(1), {}));
            } else {
                clip(makeRate(rng, newProduct, start, {}));
            }
        };

        int ktvProduct = -1, netProduct = -1, telProduct = -1;
        if (ktv) {
            if (s.tipus == "NYARALÓ")
                ktvProduct = product("Nyaraló KTV alapcsomag");
            else
                ktvProduct = product(rng.pick(std::vector<const char *>{"Alapcsomag", "Alapcsomag", "Alapcsomag",
                                                                        "Családi csomag", "Családi csomag",
                                                                        "Bővített csomag", "Szociális csomag"}));
            // KTV is given only changes far in the past, since the year and future chances are
            // zero. Holiday homes have no analog predecessor, so they get a single item.
            withHistory(s.tipus == "NYARALÓ" ? -1 : product("Analóg alapcsomag"), ktvProduct, 0.3, 0.0, 0.0);
            if (rng.chance(0.05)) {
                Rate r = makeRate(rng, product("KTV második csatlakozás"), start, {});
                r.db = rng.range(1, 2);
                clip(r);
            }
        }
        if (net) {
            static const std::vector<const char *> speeds = {"Internet 10M", "Internet 30M", "Internet 100M",
                                                             "Internet 300M", "Internet 1000M"};
            // The speed weights favour 30M and 100M. The predecessor is the next slower speed, and
            // 10M's predecessor is 2M.
            const int level = rng.weighted({10, 30, 35, 18, 7});
            netProduct = product(speeds[size_t(level)]);
            const int older = level > 0 ? product(speeds[size_t(level - 1)]) : product("Internet 2M");
            withHistory(older, netProduct, 0.25, 0.10, 0.03);
            if (company && rng.chance(0.25))
                clip(makeRate(rng, product("Fix IP cím"), start, {}));
            if (rng.chance(0.15))
                clip(makeRate(rng, product("WiFi router bérleti díj"), start, {}));
        }
        if (data)
            clip(makeRate(rng, product("Adatátviteli vonal 10M"), start, {}));
        if (tel) {
            telProduct = product(company ? (rng.chance(0.6) ? "Netfone Üzleti" : "Netfone Alap")
                                         : rng.pick(std::vector<const char *>{"Netfone Alap", "Netfone Alap",
                                                                              "Netfone Percdíjas",
                                                                              "Netfone Korlátlan"}));
            clip(makeRate(rng, telProduct, start, {}));
            const int count = company && rng.chance(0.2) ? 2 : 1;
            for (int k = 0; k < count; ++k) {
                Phone p;
                p.telszam = newNumber(rng, d.cities[size_t(loc.city)].area);
                p.package = d.product(telProduct).ext;
                p.installed = start;
                // Terminated ('M') and suspended ('S') subscribers' numbers are inactive, and only
                // terminated ones get a removal date. Barred ('L') numbers stay active.
                p.active = !end.isValid() || s.aktiv == 'L';
                if (end.isValid() && s.aktiv == 'M')
                    p.removed = end;
                loc.phones.push_back(p);
            }
        }
        if (ktv && s.tipus != "NYARALÓ" && rng.chance(0.3)) {
            // The digital package starts between the location start and 40 days ago. The max keeps
            // the range non-empty when the location is newer than that.
            const QDate from = randomDay(rng, start, std::max(start, today.addDays(-40)));
            clip(makeRate(rng, product("Digitális alapcsomag"), from, {}));
            for (const char *extra : {"HBO csomag", "Sport csomag", "Film+ csomag", "HD csomag", "Felnőtt csomag"}) {
                // HD is taken in 30% of cases, the adult package in 3%, and each other extra in
                // 15%.
                const double p = std::string(extra) == "HD csomag" ? 0.3 : (std::string(extra) == "Felnőtt csomag" ? 0.03 : 0.15);
                if (!rng.chance(p))
                    continue;
                const QDate extraFrom = randomDay(rng, from, std::max(from, today.addDays(-20)));
                // Some premium packages were tried and given up within the year.
                if (extraFrom < today.addDays(-120) && rng.chance(0.2))
                    clip(makeRate(rng, product(extra), extraFrom,
                                  endOfMonth(randomDay(rng, extraFrom.addDays(30), today.addDays(-31)))));
                else
                    clip(makeRate(rng, product(extra), extraFrom, {}));
            }
            if (rng.chance(0.6))
                clip(makeRate(rng, product("Set-top box bérleti díj"), from, {}));
        }

        // Promotional packages over two or three services, with a loyalty period.
        int promo = -1;
        // Promotions are tried from the widest down, each only when every base product it covers
        // is present. The 2019 duo is possible only for locations started before 2020.
        if (ktvProduct >= 0 && netProduct >= 0 && telProduct >= 0 && rng.chance(0.7))
            promo = product("Trio akció (TV+Net+Tel)");
        else if (ktvProduct >= 0 && netProduct >= 0 && rng.chance(0.55))
            promo = product(start < QDate(2020, 1, 1) && rng.chance(0.2) ? "Duo akció 2019" : "Duo akció (TV+Net)");
        else if (netProduct >= 0 && telProduct >= 0 && rng.chance(0.5))
            promo = product("Net+Tel akció");
        // Each location gets at most one promotion or loyalty discount, starting within the last
        // 30 days or at the location start if that is later.
        if (promo >= 0) {
            const QDate from = randomDay(rng, start, std::max(start, today.addDays(-30)));
            clip(makeRate(rng, promo, from, {}));
        } else if (ktvProduct >= 0 && s.tipus == "MAGÁNSZEMÉLY" && rng.chance(0.08)) {
            const QDate from = randomDay(rng, start, std::max(start, today.addDays(-30)));
            clip(makeRate(rng, product("Hűségkedvezmény KTV"), from, {}));
        } else if (netProduct >= 0 && rng.chance(0.05)) {
            const QDate from = randomDay(rng, start, std::max(start, today.addDays(-30)));
            clip(makeRate(rng, product("Hűségkedvezmény Internet"), from, {}));
        }
        if (ktvProduct >= 0 && s.tipus == "MAGÁNSZEMÉLY" && rng.chance(0.03))
            clip(makeRate(rng, product("Nyugdíjas kedvezmény"), start, {}));
        // New subscribers pay for the connection once, on their first invoice.
        if (first && start >= yearAgo)
            clip(makeRate(rng, product("Bekötési díj"), start, endOfMonth(start.addMonths(1))));
        // If nothing was added, a basic package is added from the start, still subject to the same
        // clipping.
        if (loc.rates.empty())
            clip(makeRate(rng, product("Alapcsomag"), start, {}));
    }

    void makeAddress(Rng &rng, Sub &s)
    {
        // Holiday homes favour holiday settlements: those weights are multiplied by 6 and all
        // others by 0.2.
        std::vector<double> weights = cityWeights;
        if (s.tipus == "NYARALÓ")
            for (size_t i = 0; i < weights.size(); ++i)
                weights[i] = d.cities[i].holiday ? weights[i] * 6 : weights[i] * 0.2;
        s.city = rng.weighted(weights);
        const City &c = d.cities[size_t(s.city)];
        // Every city needs at least one street, since below requires n > 0.
        s.street = c.streets[size_t(rng.below(int(c.streets.size())))];
        // A city weight of 60 or more counts as a town. Towns allow house numbers up to 160, and
        // their private subscribers and condominiums may get building, staircase, floor and door
        // parts.
        const bool town = c.weight >= 60;
        s.hazszam = std::to_string(rng.range(1, town ? 160 : 70));
        if (s.tipus == "NYARALÓ") {
            if (rng.chance(0.6))
                s.hrsz = std::to_string(rng.range(100, 4999)) + (rng.chance(0.5) ? "/" + std::to_string(rng.range(1, 40)) : "");
        } else if (town && (s.tipus == "MAGÁNSZEMÉLY" || s.tipus == "TÁRSASHÁZ") && rng.chance(0.3)) {
            if (rng.chance(0.3))
                s.epulet = std::string(1, char('A' + rng.below(4)));
            if (rng.chance(0.5))
                s.lepcsohaz = rng.chance(0.5) ? std::to_string(rng.range(1, 4)) : std::string(1, char('A' + rng.below(3)));
            if (s.tipus == "MAGÁNSZEMÉLY") {
                const int floor = rng.range(0, 10);
                s.szint = floor == 0 ? "fsz" : std::to_string(floor);
                s.ajto = std::to_string(rng.range(1, 12));
            }
        } else if (!town && rng.chance(0.02)) {
            s.hrsz = std::to_string(rng.range(10, 999));
        }
        s.hsz = houseNumberText(s);
    }

    void makeSubscriber(int index, Sub &s)
    {
        // Each subscriber draws from a generator seeded with the subscriber's index, so its data
        // do not depend on other subscribers. Within one subscriber, adding or reordering a draw
        // changes everything drawn after it.
        Rng rng(d.seed, std::uint64_t(index), 0x5B);
        const QDate today = d.today;
        s.id = d.firstSubId + index;

        s.tipus = kTypes[rng.weighted({83, 5, 6.5, 1.5, 3, 1})];
        s.aktiv = kStatuses[rng.weighted({86.5, 3, 6.5, 2, 2})];
        s.cycle = kCycles[rng.weighted({92, 4, 4})];
        if (s.tipus == "NYARALÓ" && rng.chance(0.4))
            s.cycle = "Időszakos";
        if (s.tipus == "INTÉZMÉNY" && rng.chance(0.3))
            s.cycle = "Kézi";
        const bool company = s.tipus != "MAGÁNSZEMÉLY" && s.tipus != "NYARALÓ";
        // Companies mostly pay by transfer (weight 70), while private subscribers mostly pay by
        // cheque (weight 50).
        s.fizmod = kPayments[company ? rng.weighted({15, 10, 5, 70}) : rng.weighted({50, 20, 15, 15})];

        // The first subscribers show every code at least once, so that even a
        // small demo has each status, cycle, payment method, delivery mode and type.
        if (index >= 10 && index < 15)
            s.aktiv = kStatuses[index - 10];
        if (index >= 20 && index < 23)
            s.cycle = kCycles[index - 20];
        if (index >= 30 && index < 34)
            s.fizmod = kPayments[index - 30];
        if (index >= 40 && index < 46)
            s.tipus = kTypes[index - 40];
        // This is recomputed because the type may have just been overridden. The earlier `company`
        // value, taken before the override, still decided the payment method.
        const bool companyNow = s.tipus != "MAGÁNSZEMÉLY" && s.tipus != "NYARALÓ";

        makeAddress(rng, s);
        const City &city = d.cities[size_t(s.city)];
        const Street &street = d.streets[size_t(s.street)];

        Person person = makePerson(rng);
        std::string form;
        // `form` is passed to makeCompanyName and later selects the court code of the company
        // registration number.
        if (s.tipus == "CÉG")
            s.name = makeCompanyName(rng, city.name, form);
        else if (s.tipus == "INTÉZMÉNY")
            s.name = makeInstitutionName(rng, city.name);
        else if (s.tipus == "TÁRSASHÁZ")
            s.name = makeCondominiumName(street.neve, s.hazszam);
        else if (s.tipus == "EGYÉNI VÁLLALKOZÓ")
            s.name = cut(person.name + " e.v.", 40);
        else
            s.name = person.name;
        // About one in a thousand private names contains an apostrophe, which reaches the database
        // through Row::str's escaping.
        if (s.tipus == "MAGÁNSZEMÉLY" && rng.chance(0.001))
            s.name = rng.chance(0.5) ? "O'Brien Patrick" : "D'Amico Lucia";
        if (companyNow && rng.chance(0.15))
            s.name2 = rng.chance(0.5) ? "Pénzügyi osztály" : "Számlázási cím: telephely";
        else if (!companyNow && rng.chance(0.04))
            s.name2 = makePerson(rng).name;

        if (s.tipus == "MAGÁNSZEMÉLY" || s.tipus == "NYARALÓ")
            s.tipus2 = "lakossági";
        else
            s.tipus2 = "nem lakossági";

        if (!companyNow) {
            s.anyanev = person.mother;
            static const std::vector<const char *> places = {"Budapest", "Pécs", "Mohács", "Baja", "Kaposvár",
                                                             "Szekszárd", "Szeged", "Siklós", "Bóly", "Komló"};
            s.szulhely = rng.chance(0.5) ? city.name : rng.pick(places);
            s.szulido = QDate(rng.range(1936, 2004), rng.range(1, 12), rng.range(1, 28));
            if (rng.chance(0.7))
                s.szigszam = rng.digits(6) + char('A' + rng.below(26)) + char('A' + rng.below(26));
        }
        if (companyNow) {
            // The VAT code is 2 for companies, 1 or 2 for institutions, and 1 otherwise. The
            // county code is the city's in 85% of cases, else "41".
            const int vat = s.tipus == "CÉG" ? 2 : (s.tipus == "INTÉZMÉNY" ? rng.range(1, 2) : 1);
            s.adoszam = makeTaxNumber(rng, vat, rng.chance(0.85) ? city.county : "41");
            if (s.tipus == "CÉG") {
                // The court code follows the company form: Bt. 06, Zrt. 10, Kkt. 03, anything else
                // 09. For example, county 02 with Bt. gives "02-06-" and six digits.
                const char *court = form == "Bt." ? "06" : (form == "Zrt." ? "10" : (form == "Kkt." ? "03" : "09"));
                s.cegszam = city.county + "-" + court + "-" + rng.digits(6);
                if (rng.chance(0.03))
                    s.groupTax = makeTaxNumber(rng, 4, city.county);
            }
        }

        const bool hasEmail = companyNow ? rng.chance(0.9) : rng.chance(0.55);
        if (hasEmail) {
            static const std::vector<const char *> domains = {"gmail.com", "freemail.hu", "citromail.hu",
                                                              "t-online.hu", "outlook.hu", "yahoo.com"};
            // Organisations get info@ plus the first 20 characters of their name slug. Private
            // persons and sole traders get family.given, sometimes with a number, at a public mail
            // domain.
            if (companyNow && s.tipus != "EGYÉNI VÁLLALKOZÓ")
                s.email = "info@" + asciiSlug(s.name, '-').substr(0, 20) + ".hu";
            else
                s.email = asciiSlug(person.family, '.') + "." + asciiSlug(person.given, '.')
                          + (rng.chance(0.4) ? std::to_string(rng.range(1, 99)) : "") + "@" + rng.pick(domains);
        }
        if (companyNow || rng.chance(0.85)) {
            s.tel = companyNow ? "06-" + city.area + "-" + rng.digits(3) + "-" + rng.digits(3) : mobileNumber(rng);
            if (rng.chance(0.15))
                s.tel += ", " + mobileNumber(rng);
        }
        if (rng.chance(0.05)) {
            static const std::vector<const char *> remarks = {
                "Kapukód: ", "Kutya van az udvaron!", "Csak délután érhető el.", "Számlát a munkahelyére kéri.",
                "Hétvégén nincs otthon.", "Szerelés előtt telefonáljanak!", "Nagyothall, hangosan beszéljenek.",
                "A \"hátsó\" bejáraton keresztül lehet bemenni."};
            s.duma = rng.pick(remarks);
            if (s.duma == "Kapukód: ")
                s.duma += rng.digits(4);
        }

        // Contract and status dates.
        const QDate yearAgo = today.addDays(-365);
        // Subscribers with status 'U' signed within the last 25 days. 12% of the rest signed 45 to
        // 360 days ago, and the others between 2004 and a year ago.
        if (s.aktiv == 'U')
            s.szerzdat = today.addDays(-rng.range(1, 25));
        else if (rng.chance(0.12))
            s.szerzdat = today.addDays(-rng.range(45, 360));
        else
            s.szerzdat = randomDay(rng, QDate(2004, 1, 1), yearAgo.addDays(-1));
        if (s.aktiv == 'S' || s.aktiv == 'M' || s.aktiv == 'L') {
            if (s.aktiv == 'L')
                s.statusDate = today.addDays(-rng.range(15, 150));
            else if (s.aktiv == 'M' && rng.chance(0.25))
                s.statusDate = randomDay(rng, s.szerzdat.addDays(90), yearAgo.addDays(-10));
            else
                s.statusDate = today.addDays(-rng.range(10, 330));
            // The status date is kept at least 60 days after the contract and at most 3 days ago.
            // For a contract 45 days ago, the floor gives today+15 and the cap brings it back to
            // today-3.
            if (s.statusDate < s.szerzdat.addDays(60))
                s.statusDate = s.szerzdat.addDays(60);
            if (s.statusDate >= today.addDays(-3))
                s.statusDate = today.addDays(-3);
            if (s.statusDate <= s.szerzdat)
                s.aktiv = 'A';
        }

        // Delivery mode: mostly what the settlement is served by.
        int delivery;
        // An email address gives a 30% chance of email delivery, and cheque payers a 12% chance of
        // SargaCsekk. Otherwise the weights choose among Posta, Egyeb, Reszletes, Plusz1 and
        // Plusz2.
        if (!s.email.empty() && rng.chance(0.3))
            delivery = 3;
        else if (s.fizmod == "CSEKK" && rng.chance(0.12))
            delivery = 8;
        else
            delivery = rng.weighted({0, 0, 15, 0, 3, 2, 1, 1, 0}) ;
        std::string kezb = kDeliveries[delivery];
        // In 60% of cases, any mode other than email or SargaCsekk is replaced by the settlement's
        // own delivery mode.
        if (rng.chance(0.6) && delivery != 3 && delivery != 8)
            kezb = city.delivery;
        if (index < 9)
            kezb = kDeliveries[index];
        s.kezbesites = kezb;
        // Email delivery needs an address, so one is made from the subscriber id.
        if (s.kezbesites == "Email" && s.email.empty())
            s.email = "ugyfel" + std::to_string(s.id) + "@freemail.hu";
        if (s.kezbesites == "Email")
            s.webPdf = rng.chance(0.5) ? "10000" : "11000";

        if (s.fizmod == "BANK") {
            s.bank = rng.chance(0.7) ? 0 : 1;  // OTP or Bóly
            static const std::vector<const char *> codes = {"117", "117", "117", "104", "116", "107", "120",
                                                            "109", "103", "502", "509"};
            s.bankszla = makeBankAccount(rng, rng.pick(codes), rng.chance(0.3));
            // Direct debit starts between the contract date and 40 days ago. For terminated
            // subscribers it ends on the status date.
            s.ugiroStart = randomDay(rng, s.szerzdat, std::max(s.szerzdat, today.addDays(-40)));
            if (s.aktiv == 'M')
                s.ugiroEnd = s.statusDate;
            // The limit is zero in 60% of cases, else 10,000 to 30,000 Ft in whole thousands.
            s.ugiroLimit = rng.chance(0.6) ? 0 : (long long)rng.range(10, 30) * 1000 * kFt;
        } else if (s.fizmod == "ÁTUTALÁS" && rng.chance(0.5)) {
            s.bankszla = makeBankAccount(rng, rng.chance(0.5) ? "117" : "104", rng.chance(0.2));
        }
        // Where transfers come from: OTP, the four savings banks, card payments.
        s.transferBank = rng.weighted({50, 15, 15, 10, 5, 5});

        // Barred subscribers are always non-payers with payment status "5". Other non-payers get
        // "4".
        if (s.aktiv == 'L')
            s.payer = Payer::NonPayer;
        else
            s.payer = Payer(rng.weighted({80, 10, 6, 3, 1}));
        switch (s.payer) {
        case Payer::Late: s.fizStatus = "2"; break;
        case Payer::Irregular: s.fizStatus = "3"; break;
        case Payer::NonPayer: s.fizStatus = s.aktiv == 'L' ? "5" : "4"; break;
        default: s.fizStatus = "1"; break;
        }
        // The balance carried into the ledger: only who was a subscriber before its first month has one.
        const int opening = rng.weighted({80, 11, 9});
        const bool carried = s.aktiv != 'U' && s.szerzdat < firstOfMonth(today).addMonths(-11);
        if (carried && opening == 1)
            s.nyitoft = -(long long)rng.range(5, 250) * 100 * kFt;
        else if (carried && opening == 2)
            s.nyitoft = (long long)rng.range(1, 80) * 100 * kFt;

        // Service locations.
        int locationCount = 1;
        if (s.tipus == "CÉG" && rng.chance(0.3))
            locationCount = rng.range(2, 4);
        else if (!companyNow && rng.chance(0.06))
            locationCount = 2;
        // Active and 'U' subscribers have open fee items; all others are closed on their status
        // date.
        const QDate end = s.aktiv == 'A' || s.aktiv == 'U' ? QDate() : s.statusDate;
        for (int k = 0; k < locationCount; ++k) {
            Location loc;
            // The first location repeats the subscriber's address. Building, staircase, floor,
            // door and lot number are joined with spaces into oszlop and cut to 14 characters.
            if (k == 0) {
                loc.city = s.city;
                loc.street = s.street;
                loc.hsz = cut(s.hazszam, 10);
                std::string rest;
                for (const std::string *part : {&s.epulet, &s.lepcsohaz, &s.szint, &s.ajto, &s.hrsz})
                    if (!part->empty())
                        rest += (rest.empty() ? "" : " ") + *part;
                loc.oszlop = cut(rest, 14);
                loc.provname = cut(s.name + (s.name2.empty() ? "" : " " + s.name2), 100);
            } else {
                const bool elsewhere = rng.chance(0.5);
                loc.city = elsewhere ? rng.weighted(cityWeights) : s.city;
                const City &c = d.cities[size_t(loc.city)];
                loc.street = c.streets[size_t(rng.below(int(c.streets.size())))];
                loc.hsz = std::to_string(rng.range(1, 90));
                if (rng.chance(0.2))
                    loc.oszlop = "oszlop " + std::to_string(rng.range(1, 400));
                loc.provname = companyNow ? cut(s.name + " telephely", 100) : s.name;
            }
            // Subscribers with status 'U' get locations but no fee items or telephone numbers.
            if (s.aktiv != 'U') {
                QDate start = s.szerzdat;
                if (k > 0) {
                    // An extra location starts between the contract date and 30 days before the
                    // closing date, or 30 days before today when open.
                    const QDate latest = (end.isValid() ? end : today).addDays(-30);
                    start = randomDay(rng, s.szerzdat, std::max(s.szerzdat, latest));
                }
                addServices(rng, s, loc, start, end, k == 0);
            }
            s.locations.push_back(std::move(loc));
        }
        if (s.locations.size() > 1 && rng.chance(0.5) && s.kezbesites != "Email")
            s.kezbesites = "Egyeb";
        bool hasKtv = false, hasNet = false;
        for (const Location &loc : s.locations)
            for (const Rate &r : loc.rates) {
                hasKtv = hasKtv || d.product(r.product).group == KTV;
                hasNet = hasNet || d.product(r.product).group == INTERNET;
            }
        // Subscribers with several locations get "Egyeb", those with internet but no KTV get
        // "KtvNelkul", and all others "Altalanos". 3% are overridden to "NemKer".
        s.korlevel = s.locations.size() > 1 ? "Egyeb" : (hasNet && !hasKtv ? "KtvNelkul" : "Altalanos");
        if (rng.chance(0.03))
            s.korlevel = "NemKer";

        // A few active subscribers whose fee items were never recorded: the
        // batch run skips them with a warning.
        if (s.aktiv == 'A' && index >= 50 && rng.chance(0.003))
            for (Location &loc : s.locations) {
                loc.rates.clear();
                loc.phones.clear();
            }
    }
};

}  // namespace

// Ids are handed out only after all subscribers exist, walking them in order. This makes them
// depend on the seed and count alone, and ties them to the counters in d.lastId.
void generateSubscribers(Demo &d)
{
    Generator g(d);
    const int n = d.options.subscribers;
    d.subs.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        g.makeSubscriber(i, d.subs[size_t(i)]);
    // Ids in order, so that the data do not depend on anything but the seed.
    for (Sub &s : d.subs)
        for (Location &loc : s.locations) {
            loc.id = int(d.nextId("provlocations"));
            // Items are ordered by start date before numbering. The stable sort keeps items with
            // equal start dates in the order they were generated.
            std::stable_sort(loc.rates.begin(), loc.rates.end(),
                             [](const Rate &a, const Rate &b) { return a.kezdete < b.kezdete; });
            for (Rate &r : loc.rates)
                r.id = int(d.nextId("rates"));
            for (Phone &p : loc.phones)
                p.id = int(d.nextId("phones"));
        }
}

namespace {

// Device rows go to the bulk connection, while nodes and states use the main one. Each Batch
// flushes its remaining rows when the writer is destroyed.
struct DeviceWriter {
    Demo &d;
    Batch digits, nodes, states;
    long serial = 0;

    explicit DeviceWriter(Demo &demo)
        : d(demo),
          digits(d.bulkSink(), "digits",
                 "id,digit_type_id,serial,l_mac,d_mac,provlocation_id,sub_id,ch_date,buy_date,start_date,end_date,"
                 "sold,pin,comment"),
          nodes(*d.sink, "digit_nodes", "id,provlocation_id,sub_id,nodehash"),
          states(*d.sink, "digit_states", "id,digit_id,provlocation_id,product_id,state,aktiv_date,end_date")
    {
    }

    // Only the low 32 bits are printed. add passes id*2 and id*2+1, so id 5 gives
    // 00:1D:10:00:00:0A and 00:1D:10:00:00:0B.
    static std::string mac(std::uint64_t value)
    {
        char buf[24];
        std::snprintf(buf, sizeof buf, "00:1D:%02X:%02X:%02X:%02X", unsigned(value >> 24 & 0xff),
                      unsigned(value >> 16 & 0xff), unsigned(value >> 8 & 0xff), unsigned(value & 0xff));
        return buf;
    }

    // One counter numbers every device, whatever its type. For example, the first device of type 5
    // gets "01400000007", and a type 4 device numbered 1 gets "SN0430000003".
    std::string serialFor(int type)
    {
        ++serial;
        char buf[32];
        switch (type) {
        case 5: case 10: std::snprintf(buf, sizeof buf, "0%010ld", 1400000000L + serial * 7); break;
        case 17: std::snprintf(buf, sizeof buf, "WEB-%06ld", serial); break;
        case 15: case 16: std::snprintf(buf, sizeof buf, "CAM%09ld", 200000000L + serial); break;
        default: std::snprintf(buf, sizeof buf, "SN%02d%08ld", type % 100, (30000000L + serial * 3) % 100000000L); break;
        }
        return buf;
    }

    // One device; returns its id.
    int add(Rng &rng, int type, int location, int sub, const QDate &placed, const QDate &removed, bool sold,
            const std::string &comment)
    {
        const int id = int(d.nextId("digits"));
        const std::string ser = serialFor(type);
        // Only these types get the two MAC addresses; others store empty strings.
        const bool networked = type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 7
                               || type == 8 || type == 9 || type == 12 || type == 13 || type == 14 || type == 18
                               || type == 19 || type == 20 || type == 23 || type == 24;
        Row row;
        row.num(id).num(type).str(ser);
        if (networked)
            row.str(mac(0x10000000ULL + std::uint64_t(id) * 2)).str(mac(0x10000000ULL + std::uint64_t(id) * 2 + 1));
        else
            row.str("").str("");
        // Placed devices were bought 5 to 120 days before placement. Devices never placed were
        // bought 10 to 700 days ago.
        const QDate bought = placed.isValid() ? placed.addDays(-rng.range(5, 120)) : d.today.addDays(-rng.range(10, 700));
        // Location 0 means stock, and such devices have no placement date in ch_date.
        const bool inStock = location == 0;
        row.num(location).num(sub).date(inStock ? QDate() : placed).date(bought).date(placed).date(removed)
            .num(sold ? 1 : 0).str(type == 5 || type == 10 ? rng.digits(4) : "").strOrNull(comment);
        digits.add(row.done());
        return id;
    }
};

// The value order must match the column list in writeSubscribers. communityVatNumber is always
// empty, ft_status is NULL, and the five characters of webPdf fill web_pdfcb1 to web_pdfcb5.
void writeSubscriberRow(Batch &b, const Demo &d, const Sub &s)
{
    Row r;
    r.num(s.id).str(s.name).str(s.name2).num(d.cities[size_t(s.city)].id).num(d.streets[size_t(s.street)].id)
        .str(s.kerulet).str(s.hazszam).str(s.epulet).str(s.lepcsohaz).str(s.szint).str(s.ajto).str(s.hrsz).str(s.hsz)
        .str(s.tipus).str(s.tipus2).str(s.fizmod).str(s.kezbesites).str(s.korlevel).str(s.cycle)
        .str(std::string(1, s.aktiv)).str(s.anyanev).str(s.szulhely).date(s.szulido).str(s.szigszam).str(s.adoszam)
        .str(s.groupTax).str("").str(s.cegszam).str(s.email).str(s.tel).strOrNull(s.duma).str(s.bankszla)
        .num(s.bank >= 0 ? d.banks[size_t(s.bank)].id : 0).dec4(s.nyitoft).date(s.szerzdat).str(s.fizStatus).null()
        .date(s.ugiroStart).date(s.ugiroEnd).dec4(s.ugiroLimit);
    for (int i = 0; i < 5; ++i)
        r.str(std::string(1, s.webPdf[size_t(i)]));
    b.add(r.done());
}

}  // namespace

std::string writeSubscribers(Demo &d)
{
    Batch subs(*d.sink, "subs",
               "id,name,name2,city_id,street_id,kerulet,hazszam,epulet,lepcsohaz,szint,ajto,hrsz,hsz,tipus,tipus2,"
               "fizmod,szla_kezbesites,circular_letter,billing_cycle,aktiv,anyanev,szulhely,szulido,szigszam,adoszam,"
               "groupMemberTaxNumber,communityVatNumber,cegszam,email,tel,duma,bankszla,bank_id,nyitoft,szerzdat,"
               "fiz_status,ft_status,ugiro_start_date,ugiro_end_date,ugiro_limit,web_pdfcb1,web_pdfcb2,web_pdfcb3,"
               "web_pdfcb4,web_pdfcb5");
    Batch locations(*d.sink, "provlocations", "id,sub_id,provname,city_id,street_id,hsz,oszlop");
    Batch rates(d.bulkSink(), "rates",
                "id,provlocation_id,product_id,sub_id,db,eft,kezdete,lej,huseg_lej,huseg,state,comment,mod_reason,"
                "modified");
    Batch phones(*d.sink, "phones",
                 "id,telszam,szamhordoz,sub_id,provlocation_id,status,beszerelve,kiszerelve,elszamolva,ftlimit,"
                 "ftlimit_fix,limitstatus,limitosszeg,jelszo,atiranyit,telkonyv,vas1,vas2,vas3,vas4,vas5,vas6,vas7,"
                 "vas8,vas9,vas10,vas11,vas12,vas13,vas14,vas15,vas16,vas17,netfone_package");
    DeviceWriter devices(d);
    std::set<std::string> numbers;

    long done = 0;
    for (const Sub &s : d.subs) {
        // Writing draws from its own generator, keyed by subscriber id with a different salt.
        // Details such as timestamps and phone settings therefore do not disturb the generated
        // data.
        Rng rng(d.seed, std::uint64_t(s.id), 0xDE);
        writeSubscriberRow(subs, d, s);
        for (const Location &loc : s.locations) {
            locations.add(Row().num(loc.id).num(s.id).str(loc.provname).num(d.cities[size_t(loc.city)].id)
                              .num(d.streets[size_t(loc.street)].id).str(loc.hsz).str(loc.oszlop).done());
            bool digital = false, internet = false;
            QDate digitalFrom, internetFrom;
            for (const Rate &r : loc.rates) {
                const Product &p = d.product(r.product);
                // Items that have ended are marked "Lejárt díjtétel", except the 2050 open ends.
                // The modification time is the start day between 9:00 and 17:00.
                const std::string reason = r.lej < d.today && r.lej.year() < 2050 ? "Lejárt díjtétel" : "";
                rates.add(Row().num(r.id).num(loc.id).num(p.id).num(s.id).num(r.db).dec4(r.eft).date(r.kezdete)
                              .date(r.lej).date(r.husegLej).num(r.huseg).str("")
                              .strOrNull(r.comment).str(reason).dateTime(r.kezdete, 9 * 3600 + rng.below(8 * 3600))
                              .done());
                // Items are sorted by start date, so these record the earliest digital base item
                // (ext "101") and the earliest internet item. Devices are dated from those.
                if (p.group == DIGITAL && p.ext == "101" && !digital) {
                    digital = true;
                    digitalFrom = r.kezdete;
                }
                if (p.group == INTERNET && !internet) {
                    internet = true;
                    internetFrom = r.kezdete;
                }
            }
            for (const Phone &p : loc.phones) {
                Row row;
                // The removal date is written as both removal and settlement date. The call limit
                // is 5000 or 10,000 Ft, and a fixed limit of 10,000 Ft is set in 30% of cases.
                row.num(p.id).str(p.telszam).str(rng.chance(0.15) ? "I" : "N").num(s.id).num(loc.id)
                    .str(p.active ? "1" : " ").date(p.installed).date(p.removed).date(p.removed)
                    .dec4((long long)(rng.chance(0.5) ? 5000 : 10000) * kFt)
                    .dec4(rng.chance(0.3) ? 10000 * kFt : 0).str(s.aktiv == 'L' ? "1" : "")
                    .raw(s.aktiv == 'L' ? "0.0000" : "NULL").str(rng.alnum(8))
                    .str(rng.chance(0.03) ? "06" + mobileNumber(rng).substr(3) : "")
                    .str(rng.chance(0.3) ? "I" : "N");
                for (int v = 1; v <= 17; ++v) {
                    // Service flag 1 is set in 80% of cases, flag 3 in 20%, and each other flag in
                    // 3%.
                    const double on = v == 1 ? 0.8 : (v == 3 ? 0.2 : 0.03);
                    row.str(rng.chance(on) ? "1" : " ");
                }
                row.str(p.package);
                phones.add(row.done());
            }

            // Devices at the location: a modem for internet, a card with a box
            // or module for digital television; terminated subscribers
            // brought theirs back to the stock.
            const bool ended = s.aktiv == 'M';
            // Devices of terminated subscribers go back to stock, with location and subscriber 0
            // and a comment giving the return date.
            const int where = ended ? 0 : loc.id;
            const int who = ended ? 0 : s.id;
            const std::string back = ended ? "Visszavéve: " + dateText(s.statusDate) : "";
            if (internet) {
                static const std::vector<int> modems = {4, 6, 7, 13, 18, 23};
                // 8% of internet locations use their own modem (type 24), which keeps its location
                // and subscriber even when terminated.
                const bool own = rng.chance(0.08);
                const int type = own ? 24 : rng.pick(modems);
                // An own modem keeps its assignment when removed: only its end date is set.
                devices.add(rng, type, own ? loc.id : where, own ? s.id : who, internetFrom,
                            ended ? s.statusDate : QDate(), own, own ? "" : back);
                if (s.tipus == "CÉG" && rng.chance(0.3))
                    devices.add(rng, rng.chance(0.5) ? 8 : 19, where, who, internetFrom,
                                ended ? s.statusDate : QDate(), rng.chance(0.5), back);
            }
            if (digital) {
                const int card = devices.add(rng, 5, where, who, digitalFrom, ended ? s.statusDate : QDate(), false, back);
                static const std::vector<int> boxes = {2, 3, 12, 14};
                devices.add(rng, rng.chance(0.2) ? 15 : rng.pick(boxes), where, who, digitalFrom,
                            ended ? s.statusDate : QDate(), false, back);
                if (rng.chance(0.15))
                    devices.add(rng, 17, where, who, digitalFrom, ended ? s.statusDate : QDate(), false, back);
                // Nodes and entitlement states are written only for locations still served. A
                // state exists for each digital item started by today, and items already ended get
                // state "0" and their end date.
                if (!ended) {
                    devices.nodes.add(Row().num(d.nextId("digit_nodes")).num(loc.id).num(s.id).str(rng.hex(32)).done());
                    for (const Rate &r : loc.rates) {
                        const Product &p = d.product(r.product);
                        if (p.group != DIGITAL || r.kezdete > d.today)
                            continue;
                        const bool over = r.lej < d.today;
                        devices.states.add(Row().num(d.nextId("digit_states")).num(card).num(loc.id).num(p.id)
                                               .str(over ? "0" : "1").dateTime(r.kezdete, 10 * 3600 + rng.below(7 * 3600))
                                               .date(over ? r.lej : QDate()).done());
                    }
                }
            }
        }
        // Progress is reported in steps of 1000, and the remainder is added at the end. For 2500
        // subscribers that is 1000, 1000, then 500.
        if (++done % 1000 == 0)
            d.progress("Előfizetők", 1000);
    }
    d.progress("Előfizetők", done % 1000);

    // Stock: devices bought but not placed, and free telephone numbers.
    Rng stock(d.seed, 3, 0x57);
    // Stock holds at least 10 devices, or one per 25 subscribers: 1000 subscribers give 40.
    const int stockDevices = std::max(10, int(d.subs.size() / 25));
    static const std::vector<int> stockTypes = {5, 5, 5, 2, 3, 12, 14, 15, 4, 6, 7, 18, 23, 8, 9, 11, 17, 20, 21, 22};
    for (int i = 0; i < stockDevices; ++i)
        devices.add(stock, stock.pick(stockTypes), 0, 0, QDate(), QDate(), false, "");
    // A fresh generator is loaded with every assigned number, so free numbers never repeat one in
    // use. It draws from the stock generator.
    Generator g(d);
    for (const Sub &s : d.subs)
        for (const Location &loc : s.locations)
            for (const Phone &p : loc.phones)
                g.numbers.insert(p.telszam);
    const int freeNumbers = std::max(10, int(d.subs.size() / 30));
    for (int i = 0; i < freeNumbers; ++i) {
        // Free numbers rotate over the first three cities, so at least three cities must exist.
        const City &c = d.cities[size_t(i % 3 == 0 ? 0 : (i % 3 == 1 ? 1 : 2))];
        Row row;
        row.num(d.nextId("phones")).str(g.newNumber(stock, c.area)).str("N").num(0).num(0).str(" ").null().null()
            .null().dec4(0).dec4(0).str("").null().str("").str("").str("N");
        for (int v = 1; v <= 17; ++v)
            row.str(" ");
        row.str("");
        phones.add(row.done());
    }
    // The Batch objects flush their last rows in their destructors, which run after this
    // expression has been evaluated.
    return d.failed() ? d.drain() : std::string();
}

}  // namespace kelvos::admin::demo
