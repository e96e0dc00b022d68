// A year of invoices and payments: monthly batch runs per settlement, single
// invoices of the manually billed subscribers, telephone charges, payments by
// cheque, direct debit, transfer and cash, and the imported bank records of
// the last days.
#include "admin/demo_model.h"
#include "admin/demo_words.h"
#include "data/sqlfunc.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kelvos::admin::demo {

namespace {

// The nine delivery modes, in the order of the run's per-mode count columns; index 3 ("Email") is
// never counted as printed in writeRun.
const char *kModes[] = {"Dijbeszedo", "Kihordo", "Posta", "Email", "Egyeb", "Reszletes", "Plusz1", "Plusz2", "SargaCsekk"};

// A mode not in the list gives −1, and the invoice is then counted under no mode.
int modeIndex(const std::string &mode)
{
    for (int i = 0; i < 9; ++i)
        if (mode == kModes[i])
            return i;
    return -1;
}

// Payment kinds: the stored type (first six characters of the type name),
// the remark, and for bank files the source code and name of the import.
enum PayKind { PTAR, DIJBES, OTP, BOLYI, MOHACS, MECSEK, BOROTA, SIMPLE, UGIRO_BOLY, UGIRO_OTP, SCSEKK };
// A `bankId` of 0 marks payments made at the desk or to a collector; only nonzero ids produce
// imported bank records. `archive` goes into the import file name.
struct PayKindInfo {
    const char *tipus, *megj;
    int bankId;
    const char *archive;
};
// Indexed by PayKind, so the entries must stay in the enum's order.
const PayKindInfo kPay[] = {
    {"PTAR", "PÉNZTÁRI BEFIZETÉS", 0, ""},
    {"DÍJBES", "DÍJBESZEDŐ", 0, ""},
    {"OTP", "OTP", 12, "otp"},
    {"BÓLYI ", "BÓLYI TKSZ", 2, "boly"},
    {"MOHÁCS", "MOHÁCS TKSZ", 3, "mohacs"},
    {"MECSEK", "MECSEKVIDÉKE TKSZ", 4, "mecsek"},
    {"BOROTA", "BOROTA TKSZ", 5, "borota"},
    {"Simple", "SimplePay", 15, "simplepay"},
    {"UGIRO ", "UGIRO BÓLY", 11, "ugiro_boly"},
    {"UGROTP", "UGIRO OTP", 13, "ugiro_otp"},
    {"SCSEKK", "SÁRGA CSEKK", 14, "sarga_csekk"},
};

// One invoice line before it is written. `qty` is the count of units (months times subscribed
// count for fees). `forras` 'T' marks telephone traffic. `key` holds sortKey's result for
// ordering.
struct Line {
    int location = 0;
    int productId = 0;
    std::string name;
    long long qty = 1;
    long long ft = 0;  // gross unit price, ten-thousandths
    int afa = 27;
    std::string itj, me, comment, nature;
    char forras = 'N';
    std::string key;
};

// A payment scheduled while invoicing and written later in date order. `sub` is an index into
// `d.subs`, not a subscriber id. `kerekites` is the cash rounding in whole forints.
struct Payment {
    int sub = 0;  // index
    QDate date;
    long long amount = 0;
    PayKind kind = PTAR;
    bool voided = false;
    long long kerekites = 0;
};

// For example, location 5 with code 64.20.11 gives "564.20.110" for a positive price and
// "564.20.111" otherwise. Within one location and code, charges therefore come before discounts.
std::string sortKey(const Line &l)
{
    // Location, code and a suffix: service charges first, then discounts,
    // the old cable codes by name, everything else last.
    std::string suffix;
    if (l.itj == "64.20.31" || l.itj == "64.20.32")
        suffix = "3" + l.name;
    else if (l.itj.rfind("64.20", 0) == 0)
        suffix = l.ft > 0 ? "0" : "1";
    else
        suffix = "4";
    return std::to_string(l.location) + l.itj + suffix;
}

// The year of the start month, then the month name, and for several months the name of the last
// month too (for example, January to March for a three-month period). A period that crosses a year
// boundary still shows only the first year.
std::string periodText(const QDate &d, int months)
{
    std::string t = std::to_string(d.year()) + ". " + monthName(d.month());
    if (months > 1)
        t += " - " + monthName(d.addMonths(months - 1).month());
    return t;
}

// Qt's justification with truncation cuts longer text to `width`. Width counts characters, not
// UTF-8 bytes, so accented names keep their field width in characters.
std::string pad(const std::string &s, int width, bool right = false)
{
    QString q = QString::fromStdString(s);
    q = right ? q.rightJustified(width, ' ', true) : q.leftJustified(width, ' ', true);
    return q.toStdString();
}

// Zero-padded to at least `width` digits; longer numbers are not cut. For example, 7 at width 2 is
// "07", and 123 stays "123".
std::string zeros(long long n, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, n);
    return buf;
}

// Dates as eight digits, year first, as the bank file names and records use them.
std::string ymd(const QDate &d)
{
    return d.toString("yyyyMMdd").toStdString();
}

// Bank records carry names in capitals without accents.
std::string asciiUpper(const std::string &s)
{
    // Decomposition splits each accented letter into its base letter and a combining mark, and the
    // loop keeps only ASCII, so "Kovács Éva" becomes "KOVACS EVA". Non-Latin letters vanish
    // entirely.
    const QString decomposed = QString::fromStdString(s).toUpper().normalized(QString::NormalizationForm_D);
    std::string out;
    for (QChar c : decomposed)
        if (c.unicode() < 128)
            out += char(c.unicode());
    return out;
}

// Holds the output batches and the state shared between invoices. Fee lines and payments both go
// to the invoices table through the bulk sink. `phoneBilledTo` lets writeLedger bill calls after
// the last period. Payments are collected in `pays` and written only after all invoices, sorted by
// date.
struct Ledger {
    Demo &d;
    Batch headers, lines, payments, nf, runs;
    // Set for every phone a period was processed for, even when it had no calls, so the catch-up
    // of unbilled calls starts after that period.
    std::unordered_map<int, QDate> phoneBilledTo;  // phone id -> last day of calls billed
    std::vector<Payment> pays;
    // Holds the last number issued; invoice() uses this value plus one and stores it back only
    // once the invoice is certain.
    long long nextInvoiceNumber = 0;
    // Counts emailed invoices; each gets the next PDF id.
    int pdfId = 0;
    int nfSeq = 0;

    // The column lists fix the order in which every Row for that batch must supply its values.
    explicit Ledger(Demo &demo)
        : d(demo),
          headers(*d.sink, "invoiceheaders",
                  "id,sub_id,bizszam,jel,tipus,storno,kelt,telj,fizhat,fizmod,megjegyzes,nev,nev1,irsz,varos,"
                  "kozterulet_neve,kozterulet_tipusa,hazszam,epulet,lepcsohaz,szint,ajto,hrsz,adoszam,sub_tipus,"
                  "groupMemberTaxNumber,communityVatNumber,email,db,netto,afa,brutto,itemCount,nyomtatva,finished,"
                  "create_user,created,madetype,keszites_mod,cities_for_invoices_id,szla_kezbesites,ceg_bankszla,"
                  "HaveToUploadToNAV,UploadedToNAV,NavTransactionId,NavInvoiceStatus,NavValidationResultCode,NavError,"
                  "PdfInvoiceId,NavInvoiceAppearance,NavElectronicInvoiceHash"),
          lines(d.bulkSink(), "invoices",
                "id,db_time,sub_id,provlocation_id,product_id,biz,jel,tipus,storno,datum,db,ft,afa,cikk,itj,me,forras,"
                "comment,megj,kerekites,sztelj,szhido,fizmod,nev,nev1,irsz,varos,kerulet,utca,hsz,kozterulet_neve,"
                "kozterulet_tipusa,hazszam,epulet,lepcsohaz,szint,ajto,hrsz,adoszam,ceg_bankszla,create_user,"
                "NavLineNatureIndicator,NavLineNumber,NavLineNumberReference,nyomtatva,PrintVersion"),
          payments(d.bulkSink(), "invoices", "id,db_time,sub_id,biz,jel,tipus,storno,datum,db,ft,megj,kerekites,create_user"),
          nf(*d.sink, "nf_invoices",
             "id,sub_id,provlocation_id,telszam,a_number,description,quantity,unit_price,netto,vat_key,szj_num,"
             "DATE_FROM,DATE_TO,INVOICE_GROUP_1,TARIFF_PACKAGE,szlazva,invoice_biz"),
          runs(*d.sink, "cities_for_invoices",
               "id,city_id,status,year,month,billing_cycle,count_subs,count_invoices,invoiceheader_count,"
               "count_invoice_errors,count_status_A,count_status_M,count_status_S,count_status_L,szamlak,jovairtak,"
               "to_print,created,count_inv_dijbeszedo,count_inv_kihordo,count_inv_posta,count_inv_email,"
               "count_inv_egyeb,count_inv_reszletes,count_inv_plusz1,count_inv_plusz2,count_inv_sargacsekk,"
               "count_prn_dijbeszedo,count_prn_kihordo,count_prn_posta,count_prn_email,count_prn_egyeb,"
               "count_prn_reszletes,count_prn_plusz1,count_prn_plusz2,count_prn_sargacsekk,count_prn_csopszlazva,"
               "count_prn_jovairtak")
    {
    }

    // Caches, once per subscriber, the name, address and tax columns for invoice lines and
    // headers. Dropping the first and last character of the finished row lets the values be
    // spliced with `raw()` into longer rows. Later invoices reuse the values taken at the first
    // invoice.
    static void snapshots(const Demo &d, Sub &s)
    {
        if (!s.lineSnapshot.empty())
            return;
        const City &c = d.cities[size_t(s.city)];
        const Street &st = d.streets[size_t(s.street)];
        Row l;
        l.str(s.name).str(s.name2).str(c.irsz).str(c.name).str(s.kerulet).str(st.name).str(s.hsz).str(st.neve)
            .str(st.tipus).str(s.hazszam).str(s.epulet).str(s.lepcsohaz).str(s.szint).str(s.ajto).str(s.hrsz)
            .str(s.adoszam);
        s.lineSnapshot = l.done().substr(1, l.done().size() - 2);
        Row h;
        h.str(s.name).str(s.name2).str(c.irsz).str(c.name).str(st.neve).str(st.tipus).str(s.hazszam).str(s.epulet)
            .str(s.lepcsohaz).str(s.szint).str(s.ajto).str(s.hrsz).str(s.adoszam).str(s.tipus).str(s.groupTax).str("");
        s.headerSnapshot = h.done().substr(1, h.done().size() - 2);
    }

    // The telephone charges of a period: call records of each number,
    // written billed with the invoice, and one invoice line per number.
    void trafficLines(Sub &s, const QDate &from, const QDate &to, long long invoiceNumber, std::vector<Line> &out)
    {
        for (Location &loc : s.locations)
            for (Phone &p : loc.phones) {
                if (!p.active || p.installed > to || (p.removed.isValid() && p.removed < from))
                    continue;
                const long long cents = callRecords(s, loc, p, from, to, invoiceNumber);
                phoneBilledTo[p.id] = to;
                if (cents == 0)
                    continue;
                Line l;
                l.location = loc.id;
                l.productId = 11;
                l.name = p.telszam + " - telefon forgalmi díj";
                l.qty = 1;
                // For example, 1234 cents gives 156718, which reads as 15.6718 gross with four
                // decimals.
                l.ft = cents * 127;  // net * 1.27, unrounded: cents hold two decimals, the gross four
                l.afa = 27;
                l.itj = "64.20.11";
                l.me = "Db";
                l.forras = 'T';
                l.comment = from.toString("yyyy.MM.dd").toStdString() + "-" + to.toString("yyyy.MM.dd").toStdString();
                l.nature = "SERVICE";
                out.push_back(l);
            }
    }

    // Writes the call records of one number for a period; returns their net sum in cents.
    long long callRecords(const Sub &s, const Location &loc, const Phone &p, const QDate &from, const QDate &to,
                          long long invoiceNumber)
    {
        // Keyed by phone id and period start, so one phone's periods draw from separate streams.
        Rng rng(d.seed, std::uint64_t(p.id) * 4099 + std::uint64_t(from.toJulianDay()), 0x7E);
        if (!rng.chance(0.75))
            return 0;
        struct Kind {
            const char *description;
            int centsPerMinute;
            int maxSeconds;
            double chance;
        };
        static const Kind kinds[] = {{"Belföldi vezetékes hívás", 490, 5400, 0.8},
                                     {"Belföldi mobil hívás", 1990, 2400, 0.6},
                                     {"Nemzetközi hívás", 3500, 900, 0.08},
                                     {"Emelt díjas hívás", 9900, 300, 0.02}};
        // NF_KORL numbers get no domestic landline calls and no connection fee.
        const bool unlimited = p.package == "NF_KORL";
        long long total = 0;
        auto record = [&](const std::string &description, long long seconds, const std::string &unitPrice,
                          long long cents, const char *group) {
            Row r;
            r.num(d.nextId("nf_invoices")).num(s.id).num(loc.id).str(p.telszam).str(p.telszam).str(description)
                .raw(std::to_string(seconds) + ".000").raw(unitPrice).dec4(cents * 100).str("A27").str("64.20.11")
                .date(from).date(to).str(group).str(p.package);
            if (invoiceNumber > 0)
                r.str("I").str(std::to_string(invoiceNumber));
            else
                r.null().null();
            nf.add(r.done());
            total += cents;
        };
        int calls = 0;
        for (const Kind &k : kinds) {
            if (unlimited && k.centsPerMinute == 490)
                continue;
            if (!rng.chance(k.chance))
                continue;
            const long long seconds = rng.range(30, k.maxSeconds);
            // Rounds half up to whole cents. For example, 125 s of mobile at 1990 cents/min gives
            // (248750 + 30) / 60 = 4146 cents.
            const long long cents = (seconds * k.centsPerMinute + 30) / 60;
            char unit[32];
            // The per-minute price in text with six decimals; 1990 cents becomes "19.900000".
            std::snprintf(unit, sizeof unit, "%d.%02d0000", k.centsPerMinute / 100, k.centsPerMinute % 100);
            record(k.description, seconds, unit, cents, "");
            // One call per started three minutes: 125 s counts as one call, and 360 s counts as
            // three.
            calls += int(seconds / 180) + 1;
        }
        if (calls > 0 && !unlimited) {
            // Connection fees: 2.50 per call.
            record("Kapcsolási díj", calls, "2.500000", calls * 250, "KD");
        }
        return total;
    }

    // Subscribed fee items in force (promotional packages are not invoiced themselves).
    std::vector<Line> fees(const Sub &s, const QDate &day, int months) const
    {
        std::vector<Line> out;
        for (const Location &loc : s.locations)
            for (const Rate &r : loc.rates) {
                const Product &p = d.product(r.product);
                if (p.group == PROMO || !r.billable(day))
                    continue;
                const long long price = r.eft != 0 ? r.eft : p.ft;
                if (price == 0)
                    continue;
                Line l;
                l.location = loc.id;
                l.productId = p.id;
                l.name = p.nev;
                l.qty = (long long)r.db * months;
                l.ft = price;
                l.afa = p.afa;
                l.itj = p.itj;
                l.me = p.me;
                l.comment = !r.comment.empty() ? r.comment : p.comment;
                l.nature = p.nature;
                out.push_back(l);
            }
        return out;
    }

    // Discounts of the promotional packages the location subscribes to, by
    // how many of the package's services it has.
    std::vector<Line> discounts(const Sub &s, const QDate &day, int months) const
    {
        std::vector<Line> out;
        for (const Location &loc : s.locations)
            for (const Rate &pr : loc.rates) {
                const Product &pkg = d.product(pr.product);
                if (pkg.group != PROMO || !pr.inForce(day))
                    continue;
                const Promo *promo = nullptr;
                // When several promos name the same product, the last one wins.
                for (const Promo &p : d.promos)
                    if (p.product == pr.product)
                        promo = &p;
                if (!promo)
                    continue;
                std::vector<int> have;
                for (const Rate &r : loc.rates)
                    if (r.inForce(day))
                        for (const PromoPart &part : promo->parts)
                            if (part.product == r.product
                                && std::find(have.begin(), have.end(), r.product) == have.end())
                                have.push_back(r.product);
                const int tier = int(have.size());
                for (const Rate &r : loc.rates) {
                    if (!r.inForce(day))
                        continue;
                    for (const PromoPart &part : promo->parts) {
                        if (part.product != r.product)
                            continue;
                        const int amount = tier == 0 ? 0 : (tier == 1 ? part.single : (tier == 2 ? part.duo : part.trio));
                        if (amount == 0)
                            continue;
                        const Product &comp = d.product(part.product);
                        Line l;
                        l.location = loc.id;
                        l.productId = comp.id;
                        l.name = pkg.nev + " {" + comp.nev + "}";
                        l.qty = months;
                        l.ft = (long long)amount * kFt;
                        l.afa = comp.afa;
                        l.itj = comp.itj;
                        l.me = comp.me;
                        l.nature = comp.nature;
                        out.push_back(l);
                    }
                }
            }
        return out;
    }

    struct Totals {
        long long db = 0, netto = 0, afa = 0, brutto = 0;
        int items = 0;
    };

    // The header totals as the invoice model computes them: gross per VAT
    // rate, net = gross / (1 + rate/100) per rate, VAT = gross - net.
    static Totals totals(const std::vector<Line> &ls)
    {
        Totals t;
        std::map<int, long long> grossByRate;
        for (const Line &l : ls) {
            grossByRate[l.afa] += l.qty * l.ft;
            t.db += l.qty;
            ++t.items;
        }
        long double net = 0;
        for (const auto &[rate, gross] : grossByRate) {
            t.brutto += gross;
            net += (long double)gross * 100.0L / (long double)(100 + rate);
        }
        t.netto = (long long)(net < 0 ? -std::floor(-net + 0.5L) : std::floor(net + 0.5L));
        t.afa = t.brutto - t.netto;
        return t;
    }

    enum class Kind { Batch, Periodic, Single };

    // Makes one invoice; returns false when the subscriber got none.
    bool invoice(int subIndex, const QDate &day, Kind kind, int runId, int runMode[9])
    {
        Sub &s = d.subs[size_t(subIndex)];
        const int months = kind == Kind::Periodic ? 3 : 1;
        const long long number = nextInvoiceNumber + 1;
        std::vector<Line> feeLines = fees(s, day, months);
        std::vector<Line> discountLines = discounts(s, day, months);
        std::vector<Line> ls = feeLines;
        ls.insert(ls.end(), discountLines.begin(), discountLines.end());
        Rng rng(d.seed, std::uint64_t(number), 0x1B);
        // Single invoices are made between 8:00 and 16:00; batch runs between 7:30 and 10:30.
        const int clock = kind == Kind::Single ? 8 * 3600 + rng.below(8 * 3600) : 7 * 3600 + 1800 + rng.below(3 * 3600);
        // Batch runs log a warning for each refused invoice; single invoices are refused silently.
        if (ls.empty()) {
            if (kind != Kind::Single)
                warn(day, clock, s, "Do_CreateInvoices",
                     "Számla nem készült, nincs érvényes szolgáltatási díjtétele a(z) [" + std::to_string(s.id)
                         + "] elofizetonek! Ellenőrizni kell a díjtételeket és a számát egyedileg elkészíteni!");
            return false;
        }
        // The negative-net check sees fees and discounts only, before telephone charges are added.
        const long long net = totals(ls).netto;
        if (net < 0) {
            if (kind != Kind::Single)
                warn(day, clock, s, "Do_CreateInvoices",
                     "Számla nem készült! Eredeti (CREATE) számla nettó öszege (" + dec4Text(net)
                         + ") nem lehet negatív! Ügyfélszám: [" + std::to_string(s.id) + "] elofizetonek!");
            return false;
        }
        // The lines in invoice order: fees, telephone charges of the last
        // month, discounts, sorted by location and code.
        ls = feeLines;
        const QDate prev = firstOfMonth(day).addMonths(-1);
        // Traffic lines come only after both checks have passed, because they write call records
        // carrying this number.
        trafficLines(s, prev, endOfMonth(prev), number, ls);
        ls.insert(ls.end(), discountLines.begin(), discountLines.end());
        for (Line &l : ls)
            l.key = sortKey(l);
        std::stable_sort(ls.begin(), ls.end(), [](const Line &a, const Line &b) { return a.key < b.key; });
        const Totals t = totals(ls);
        nextInvoiceNumber = number;
        snapshots(d, s);

        const bool batch = kind != Kind::Single;
        // Batch invoices fall due on the 22nd of the issue month; single ones 8 or 15 days after
        // issue.
        const QDate due = batch ? QDate(day.year(), day.month(), 22) : day.addDays(rng.chance(0.5) ? 8 : 15);
        const std::string remark = batch ? periodText(day, months) : (rng.chance(0.3) ? "Kézi számla" : "");
        // Single invoices are made by a clerk other than the last one in the list.
        const std::string user = batch ? "admin" : d.clerks[size_t(rng.below(int(d.clerks.size()) - 1))];
        // Rare voided invoices are written with storno "F" but add nothing to the balance and get
        // no payment; none fall in the last 20 days.
        const bool voided = rng.chance(0.0005) && day < d.today.addDays(-20);
        const std::string storno = voided ? "F" : " ";
        const bool email = s.kezbesites == "Email" && !s.email.empty();
        const bool recent = day > d.today.addDays(-3);
        // Emailed invoices count as printed; batch invoices of the last three days are still
        // waiting for printing.
        const int printed = email ? 1 : (recent && batch ? 0 : 1);
        if (batch && runMode) {
            const int m = modeIndex(s.kezbesites);
            if (m >= 0)
                runMode[m]++;
        }

        // Tax authority state: accepted long ago, still being processed for the last days.
        int uploaded = 2;
        std::string status = "DONE", validation;
        int navError = 0;
        if (recent) {
            // On recent invoices, 0–4 gives DONE, 5–7 gives SAVED and 8–9 gives PROCESSING: 50%,
            // 30% and 20%.
            const int r = rng.below(10);
            status = r < 5 ? "DONE" : (r < 8 ? "SAVED" : "PROCESSING");
        } else if (rng.chance(0.002)) {
            status = "ABORTED";
            validation = "ERROR: INVALID_CUSTOMER - a vevő adószáma nem érvényes";
            navError = 1;
        } else if (rng.chance(0.001)) {
            uploaded = 3;
            status.clear();
            navError = 1;
        }
        // Only accepted uploads (state 2) carry a 30-character transaction id starting with "3".
        const std::string transaction = uploaded == 2 ? "3" + rng.alnum(29) : "";
        std::string hash;
        int pdf = 0;
        if (email) {
            pdf = ++pdfId;
            // The hash depends only on the invoice number, so the same seed gives the same value.
            hash = QCryptographicHash::hash(QByteArray("KELVOS-PDF-") + QByteArray::number(number),
                                            QCryptographicHash::Sha256)
                       .toHex()
                       .toUpper()
                       .toStdString();
        }

        const long long headerId = d.nextId("invoiceheaders");
        Row h;
        h.num(headerId).num(s.id).num(number).str("S").str("SZAMLA").str(storno).date(day).date(day).date(due)
            .str(s.fizmod).str(remark).raw(s.headerSnapshot).str(batch ? s.email : "")
            .raw(std::to_string(t.db) + ".000").dec4(t.netto).dec4(t.afa).dec4(t.brutto).num(t.items).num(printed)
            .num(1).str(user).dateTime(day, clock).str("normal").str(batch ? "csoportos" : "egyedi").num(runId)
            .str(s.kezbesites).str(d.companyAccount).num(1).num(uploaded).strOrNull(transaction).strOrNull(status)
            .strOrNull(validation).num(navError).num(pdf).str(email ? "ELECTRONIC" : "").str(hash);
        headers.add(h.done());

        const std::string numberText = std::to_string(number);
        int lineNo = 0;
        // Lines are numbered from 1 in sorted order, which is also their order on the invoice.
        for (const Line &l : ls) {
            ++lineNo;
            Row r;
            r.num(d.nextId("invoices")).dateTime(day, clock).num(s.id).num(l.location).num(l.productId)
                .str(numberText).str("S").str("SZAMLA").str(storno).date(day).raw(std::to_string(l.qty) + ".000")
                .dec4(l.ft).num(l.afa).str(l.name).str(l.itj).str(l.me).str(std::string(1, l.forras))
                .strOrNull(l.comment).str(remark).num(0).date(day).date(due).str(s.fizmod).raw(s.lineSnapshot)
                .str(d.companyAccount).str(batch ? user : "").str(l.nature).num(lineNo).num(0).num(printed).num(3);
            lines.add(r.done());
        }
        // The payment is scheduled from the full gross; pay() rounds it to forints.
        if (!voided) {
            s.invoiced += t.brutto;
            ++s.invoiceCount;
            pay(subIndex, day, due, t.brutto, number);
        }
        return true;
    }

    // Records a warning event from a batch run, addressed to the subscriber and raised by "admin".
    void warn(const QDate &day, int clock, const Sub &s, const std::string &modul, const std::string &msg)
    {
        EventRec e;
        e.date = day;
        e.seconds = clock;
        e.modul = modul;
        e.msg = msg;
        e.user = "admin";
        e.subId = std::to_string(s.id);
        e.type = "warning";
        // Older warnings were dealt with; the ones of the last run are still open.
        if (day < d.today.addDays(-25)) {
            e.resolved = day.addDays(2);
            e.resolver = d.clerks[0];
        }
        d.events.push_back(e);
    }

    // How and when the subscriber pays an invoice.
    void pay(int subIndex, const QDate &kelt, const QDate &due, long long gross, long long number)
    {
        Sub &s = d.subs[size_t(subIndex)];
        Rng rng(d.seed, std::uint64_t(number), 0xBA);
        long long amount = roundHalfAway(gross, kFt);
        QDate when;
        switch (s.payer) {
        case Payer::Punctual: when = kelt.addDays(rng.range(3, 18)); break;
        case Payer::Late: when = kelt.addDays(rng.range(25, 75)); break;
        case Payer::Irregular:
            if (rng.chance(0.25))
                return;
            when = kelt.addDays(rng.range(10, 60));
            break;
        case Payer::Prepayer:
            when = kelt.addDays(rng.range(2, 10));
            // Prepayers round up to the next 1000 Ft. For example, 4350 Ft becomes 5000 Ft, and an
            // exact 5000 Ft becomes 6000 Ft.
            amount = (amount / (1000 * kFt) + 1) * 1000 * kFt;
            break;
        case Payer::NonPayer:
            // Non-payers pay only invoices issued at least 120 days before an 'L' status date, or,
            // for other statuses, at least 130 days before today.
            if (s.aktiv == 'L' ? kelt > s.statusDate.addDays(-120) : kelt > d.today.addDays(-130))
                return;
            when = kelt.addDays(rng.range(20, 90));
            break;
        }
        if (s.aktiv == 'M' && kelt.addDays(40) > s.statusDate && rng.chance(0.2))
            return;  // the last invoice of a terminated subscriber stays unpaid
        PayKind kind = PTAR;
        if (s.fizmod == "BANK") {
            // Direct debits go through UGIRO_BOLY for bank 1 and UGIRO_OTP for any other bank, 1–3
            // days after the due date.
            kind = s.bank == 1 ? UGIRO_BOLY : UGIRO_OTP;
            when = due.addDays(rng.range(1, 3));
            if (rng.chance(0.03)) {
                // The collection was refused: paid at the desk later.
                kind = PTAR;
                when = due.addDays(rng.range(10, 30));
            }
        } else if (s.fizmod == "CSEKK") {
            const int r = rng.below(100);
            // Cheque payers: values below 85 give the yellow cheque, 85–94 the desk and 95–99 an
            // OTP transfer.
            kind = r < 85 ? SCSEKK : (r < 95 ? PTAR : OTP);
        } else if (s.fizmod == "KÉSZPÉNZ") {
            kind = rng.chance(0.6) ? PTAR : DIJBES;
        } else {
            static const PayKind transfer[] = {OTP, BOLYI, MOHACS, MECSEK, BOROTA, SIMPLE};
            // `transferBank` indexes this six-entry table directly.
            kind = transfer[s.transferBank];
        }
        if (when > d.today)
            return;  // not paid yet
        Payment p;
        p.sub = subIndex;
        p.date = when;
        p.amount = amount;
        p.kind = kind;
        if (kind == PTAR)
            p.kerekites = (roundHalfAway(amount, 5 * kFt) - amount) / kFt;
        pays.push_back(p);
        // The voided copy has the same date and subscriber; the stable sort keeps it right after
        // the original.
        if (kind == PTAR && rng.chance(0.004)) {
            // Entered twice by mistake; the duplicate was voided.
            Payment dup = p;
            dup.voided = true;
            pays.push_back(dup);
        }
    }

    // Writes one billing run. Status counts are in the order A, M, S, L. The invoice count fills
    // both invoice columns. Printed counts per mode equal the invoice counts once the run is at
    // least three days old, except email, which stays 0.
    void writeRun(int runId, const City &c, const QDate &day, const std::string &cycle, int eligible,
                  int invoices, const int statusCounts[4], const int mode[9])
    {
        const bool printedYet = day <= d.today.addDays(-3);
        Row r;
        r.num(runId).num(c.id).num(1).str(std::to_string(day.year())).str(zeros(day.month(), 2)).str(cycle)
            .num(eligible).num(invoices).num(invoices).num(0).num(statusCounts[0]).num(statusCounts[1])
            .num(statusCounts[2]).num(statusCounts[3]).null().null().num(0).dateTime(day, 7 * 3600 + 600);
        for (int i = 0; i < 9; ++i)
            r.num(mode[i]);
        for (int i = 0; i < 9; ++i)
            r.num(printedYet && i != 3 ? mode[i] : 0);
        r.num(0).num(0);
        runs.add(r.done());
    }
};

// The text of one imported bank record and the import's file name.
struct DepositText {
    std::string record, stmId, file;
};

// Formats one bank record in the layout of its channel. The import day is the day after payment,
// capped at today. The file name starts with that day, a random six-digit number and the channel's
// archive name.
DepositText depositText(const Demo &d, const Sub &s, const Payment &p, int seq, const std::string &remittance = {})
{
    Rng rng(d.seed, std::uint64_t(seq) * 7919 + std::uint64_t(p.date.toJulianDay()), 0xD9);
    const PayKindInfo &k = kPay[p.kind];
    const long long ft = p.amount / kFt;
    const QDate imported = std::min(p.date.addDays(1), d.today);
    DepositText t;
    t.file = ymd(imported) + "_" + zeros(80000 + rng.below(3000), 6) + "_" + k.archive + "_";
    const std::string payer = asciiUpper(s.name);
    switch (p.kind) {
    case UGIRO_BOLY:
    case UGIRO_OTP: {
        // Fixed-width fields: a six-digit sequence number, the amount in whole forints on ten
        // digits, three dates, two padded random references and the padded subscriber id. The file
        // extension differs for the two banks.
        t.record = "02" + zeros(seq % 1000000, 6) + zeros(ft, 10) + ymd(p.date.addDays(-2)) + "00" + ymd(p.date)
                   + ymd(p.date) + pad(rng.alnum(20), 29) + pad(rng.alnum(20), 29)
                   + pad("ID" + zeros(s.id % 1000000, 6), 24);
        t.file += p.kind == UGIRO_OTP ? "U" + ymd(imported) + ".FIN" : "U" + ymd(imported) + ".142";
        break;
    }
    case SCSEKK: {
        const std::string yymmdd = p.date.toString("yyMMdd").toStdString();
        // Only the digits of the operator's account are kept for the cheque record.
        t.stmId = "P" + rng.digits(15);
        std::string account;
        for (char c : d.companyAccount)
            if (c >= '0' && c <= '9')
                account += c;
        t.record = imported.toString("yyMMdd").toStdString() + pad(account, 24) + zeros(seq % 1000000, 6)
                   + pad(payerId(s.id), 24, true) + "0" + zeros(ft, 9) + zeros(7000 + rng.below(900), 4) + yymmdd
                   + "01" + "001" + zeros(seq, 8) + "31" + t.stmId + ymd(imported) + ymd(p.date);
        t.file += "SCS" + imported.toString("MMdd").toStdString() + ".CHQ";
        break;
    }
    case SIMPLE: {
        t.stmId = std::to_string(500000000 + seq);
        // The settled amount keeps 99%, with a truncated 1% fee: 5000 Ft settles as 4950 Ft.
        t.record = "COMPLETED;CARD;" + t.stmId + ";IDS" + payerId(s.id) + "-" + std::to_string(seq) + ";"
                   + dateText(p.date) + " " + zeros(8 + rng.below(12), 2) + ":" + zeros(rng.below(60), 2) + ":"
                   + zeros(rng.below(60), 2) + ";" + dateText(p.date) + ";HUF;0;0;0;0;" + std::to_string(ft) + ";"
                   + std::to_string(ft - ft / 100) + ";Kelvos Kábel Kft.;kelvos;https://www.kelvos.example;" + s.name
                   + ";" + s.email;
        t.file += "simplepay_" + ymd(imported) + ".csv";
        break;
    }
    default: {
        // A bank statement record of the savings banks and OTP.
        t.stmId = zeros(imported.toJulianDay() % 100000, 5) + rng.digits(10);
        const std::string account = s.bankszla.empty() ? "117" + rng.digits(13) : s.bankszla;
        std::string r = "12" + std::string("000100") + t.stmId + "+" + zeros(ft, 13) + "00" + "HUF";
        r += pad("", 140);                                                        // payer's bank
        r += pad(payer, 140);                                                     // payer's name
        r += pad(account, 34);                                                    // payer's account
        r += pad(remittance.empty() ? "IDS" + payerId(s.id) + " ELOFIZETESI DIJ ID" + zeros(s.id % 1000000, 6)
                                    : remittance,
                 140);  // remittance
        r += pad("", 140);                                                        // payee's bank
        // The operator's own account at the bank the statement comes from.
        const int bank = p.kind == BOLYI ? 1 : (p.kind == MOHACS ? 2 : (p.kind == MECSEK ? 3 : (p.kind == BOROTA ? 4 : 0)));
        const std::string own = size_t(bank) < d.banks.size() ? d.banks[size_t(bank)].account : std::string();
        r += pad("KELVOS KABEL KFT.", 140);                                       // payee's name
        r += pad(own, 34);                                                        // payee's account
        // The amount is repeated in fillér (×100) on 16 digits.
        r += zeros(seq % 1000000, 6) + pad("", 8) + pad(own, 24) + "HUF" + zeros(ft * 100, 16) + ymd(p.date);
        r += pad("", 24) + pad("", 3) + pad("", 16) + pad("", 8) + pad("", 7);
        t.record = r;
        t.file += std::string(p.kind == OTP ? "OTP" : "KIV") + ymd(imported) + (p.kind == OTP ? ".STM" : ".stm");
        break;
    }
    }
    return t;
}

// Hex MD5 of the record text, stored as the deposit's hash.
std::string md5(const std::string &s)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(s), QCryptographicHash::Md5).toHex().toStdString();
}

}  // namespace

// Issues a year of invoices month by month, oldest first, then call records not billed yet. It
// then numbers and writes the payments in date order, with bank records for the last ten days, and
// finally statement lines still waiting to be processed. It leaves the last issued numbers in `d`
// for the counter updates in writeExtras.
std::string writeLedger(Demo &d)
{
    Ledger L(d);
    Result counter = d.query("SELECT Ertek FROM rendszer WHERE Azonositonev='SzamlaSzam' ORDER BY Id DESC LIMIT 1");
    // An empty counter reads as 0, so the fixed floor applies; the value is the last number
    // issued, not the next.
    L.nextInvoiceNumber = std::max(462809LL, (long long)std::atof(counter.GETROW(1).text("Ertek").c_str()));
    Result existing = d.query("SELECT COALESCE(MAX(bizszam),0) AS m FROM invoiceheaders");
    // Numbers never go back below ones already stored.
    L.nextInvoiceNumber = std::max(L.nextInvoiceNumber, (long long)existing.GETROW(1).num("m"));

    // Subscribers by settlement and billing cycle, in id order.
    std::vector<std::vector<int>> byCity(d.cities.size());
    std::vector<int> manual;
    for (size_t i = 0; i < d.subs.size(); ++i) {
        byCity[size_t(d.subs[i].city)].push_back(int(i));
        if (d.subs[i].cycle == "Kézi")
            manual.push_back(int(i));
    }

    // No billing event falls before this fixed date, nor more than 365 days back.
    const QDate floor(2020, 5, 2);
    const long n = long(d.subs.size());
    // The loop runs k = 11 down to 0, twelve months oldest first, so invoice numbers rise with the
    // dates.
    for (int k = 11; k >= 0; --k) {
        const QDate month = firstOfMonth(d.today).addMonths(-k);
        struct Event {
            QDate day;
            int order;  // run order inside the day
            int kind;   // 0 monthly run, 1 periodic run, 2 single invoice
            int index;  // city or subscriber
        };
        std::vector<Event> events;
        for (size_t c = 0; c < d.cities.size(); ++c) {
            const QDate day(month.year(), month.month(), d.cities[c].batchDay);
            if (day > d.today || day < floor || day <= d.today.addDays(-366))
                continue;
            events.push_back({day, int(c), 0, int(c)});
            // Periodic runs happen in January, April, July and October, on the monthly run's day.
            // Order 1000 + city puts them after every monthly run of that day, and 2000 + index
            // puts single invoices last.
            if (month.month() % 3 == 1)
                events.push_back({day, int(c) + 1000, 1, int(c)});
        }
        for (int si : manual) {
            Rng rng(d.seed, std::uint64_t(d.subs[size_t(si)].id) * 31 + std::uint64_t(k), 0x4A);
            // Manually billed subscribers get their single invoice on a day from the 8th to the
            // 26th.
            const QDate day(month.year(), month.month(), rng.range(8, 26));
            if (day > d.today || day < floor || day <= d.today.addDays(-366))
                continue;
            events.push_back({day, 2000 + si, 2, si});
        }
        std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) {
            return a.day != b.day ? a.day < b.day : a.order < b.order;
        });

        for (const Event &e : events) {
            if (e.kind == 2) {
                Sub &s = d.subs[size_t(e.index)];
                if (s.activeOn(e.day))
                    L.invoice(e.index, e.day, Ledger::Kind::Single, 0, nullptr);
                continue;
            }
            const City &c = d.cities[size_t(e.index)];
            const std::string cycle = e.kind == 0 ? "Havi" : "Időszakos";
            int statusCounts[4] = {0, 0, 0, 0};
            std::vector<int> selected;
            for (int si : byCity[size_t(e.index)]) {
                const Sub &s = d.subs[size_t(si)];
                // Subscribers who are neither active nor past a status date are counted in no
                // column.
                if (s.activeOn(e.day))
                    statusCounts[0]++;
                else if (s.statusDate.isValid() && s.statusDate <= e.day)
                    statusCounts[s.aktiv == 'M' ? 1 : (s.aktiv == 'S' ? 2 : 3)]++;
                if (s.cycle == cycle && s.activeOn(e.day))
                    selected.push_back(si);
            }
            // Runs with nobody to bill write no run row and draw no run id.
            if (selected.empty())
                continue;
            // The run id is drawn before the invoices so each invoice header can carry it.
            const int runId = int(d.nextId("cities_for_invoices"));
            int mode[9] = {};
            int made = 0;
            for (int si : selected)
                if (L.invoice(si, e.day, e.kind == 0 ? Ledger::Kind::Batch : Ledger::Kind::Periodic, runId, mode))
                    ++made;
            L.writeRun(runId, c, e.day, cycle, int(selected.size()), made, statusCounts, mode);
        }
        d.progress("Számlák", n);
        // Stops at the first month whose writes failed and returns the drained errors.
        if (d.failed())
            return d.drain();
    }
    d.lastInvoiceNumber = L.nextInvoiceNumber;

    // Calls not billed yet: from the end of the last billed period to yesterday.
    for (Sub &s : d.subs) {
        // For each active phone of an active subscriber, calls run from the day after the last
        // billed period to yesterday, one month at a time. For example, billed to 31 March with
        // today 15 May gives 1–30 April and 1–14 May, both unbilled. Phones never billed start at
        // the later of installation and the first of this month.
        if (s.aktiv != 'A')
            continue;
        for (Location &loc : s.locations)
            for (Phone &p : loc.phones) {
                if (!p.active)
                    continue;
                auto it = L.phoneBilledTo.find(p.id);
                QDate from = it != L.phoneBilledTo.end() ? it->second.addDays(1) : std::max(p.installed, firstOfMonth(d.today));
                while (from < d.today) {
                    const QDate to = std::min(endOfMonth(from), d.today.addDays(-1));
                    L.callRecords(s, loc, p, from, to, 0);
                    from = to.addDays(1);
                }
            }
    }

    // Payments in date order: document numbers and ids follow the days.
    std::stable_sort(L.pays.begin(), L.pays.end(), [&](const Payment &a, const Payment &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return d.subs[size_t(a.sub)].id < d.subs[size_t(b.sub)].id;
    });
    Result biz = d.query("SELECT Ertek FROM rendszer WHERE Azonositonev='BizSzam' ORDER BY Id DESC LIMIT 1");
    // Continues from the last payment number stored; an empty counter reads as 0.
    long long paymentNumber = (long long)std::atof(biz.GETROW(1).text("Ertek").c_str());
    Batch deposits(*d.sink, "bank_deposits",
                   "id,stm_record_id,bank_id,bank,csvrecord,filename,hash,created,amount,deposit_date,sub_id,status,"
                   "creator,comment,biz,invoice_id,invoice_insert_date");
    const QDate depositsFrom = d.today.addDays(-10);
    int seq = 0;
    for (const Payment &p : L.pays) {
        Sub &s = d.subs[size_t(p.sub)];
        const PayKindInfo &k = kPay[p.kind];
        const long long id = d.nextId("invoices");
        const long long number = ++paymentNumber;
        Rng rng(d.seed, std::uint64_t(number), 0xB1);
        // Desk and collector payments are booked the same day by one of the first three clerks,
        // between 8:00 and 16:00. Bank payments are booked the next day (capped at today) between
        // 10:00 and 11:00 with no user.
        const bool desk = p.kind == PTAR || p.kind == DIJBES;
        const QDate booked = desk ? p.date : std::min(p.date.addDays(1), d.today);
        const int clock = desk ? 8 * 3600 + rng.below(8 * 3600) : 10 * 3600 + rng.below(3600);
        const std::string user = desk ? d.clerks[size_t(rng.below(3))] : "";
        Row r;
        r.num(id).dateTime(booked, clock).num(s.id).str(std::to_string(number)).str("B").str(k.tipus)
            .str(p.voided ? "F" : " ").date(p.date).raw("1.000").dec4(p.amount).str(k.megj).num(p.kerekites).str(user);
        L.payments.add(r.done());
        // Only payments that stand raise `paid`, which writeExtras later grades.
        if (!p.voided)
            s.paid += p.amount;
        // Bank records exist only for bank channels, for payments of the last ten days, and not
        // for voided ones.
        if (k.bankId != 0 && p.date >= depositsFrom && !p.voided) {
            const DepositText t = depositText(d, s, p, ++seq);
            Row dep;
            dep.num(d.nextId("bank_deposits")).str(t.stmId).num(k.bankId).str(k.megj).str(t.record).str(t.file)
                .str(md5(t.record)).dateTime(booked, clock - 600).dec4(p.amount).date(p.date).num(s.id)
                .str("processed").str("auto").null().str(std::to_string(number)).num(id).date(booked);
            deposits.add(dep.done());
        }
    }
    d.lastPaymentNumber = paymentNumber;

    // The last statement files, imported this morning and not processed yet:
    // transfers to identify, a bank interest, an outgoing transfer and a
    // payer who wrote no identifier.
    Rng rng(d.seed, 5, 0xDE);
    // At least six, so that each special case below (positions 1–3) exists. Otherwise one per 400
    // subscribers: 4000 subscribers give 10.
    const int waiting = std::max(6, int(n / 400));
    const QDate yesterday = d.today.addDays(-1);
    for (int i = 0; i < waiting; ++i) {
        const int si = rng.below(int(n));
        Sub &s = d.subs[size_t(si)];
        Payment p;
        p.sub = si;
        p.date = yesterday;
        // Every fifth line (positions 4, 9, …) is a yellow cheque, the rest OTP statements.
        p.kind = i % 5 == 4 ? SCSEKK : OTP;
        // Between 2000 and 15000 Ft, in whole hundreds.
        p.amount = (long long)rng.range(20, 150) * 100 * kFt;
        std::string remittance;
        if (i == 1) {
            // Interest credited by the bank.
            p.amount = 137 * kFt;
            remittance = "KAMAT JOVAIRAS";
        } else if (i == 3) {
            remittance = "BEFIZETES";  // no identifier in the remittance text
        }
        // Sequence numbers from 900000 up keep these records apart from the running numbers used
        // for the processed deposits.
        DepositText t = depositText(d, s, p, 900000 + i, remittance);
        const std::string status = "new";
        long long amount = p.amount;
        // Subscriber 0 and status "new" leave the line unidentified and unprocessed.
        const int sub = 0;
        if (i == 2) {
            // An outgoing transfer: negative amount.
            t.record[23] = '-';
            amount = -amount;
        }
        Row dep;
        dep.num(d.nextId("bank_deposits")).str(t.stmId).num(kPay[p.kind].bankId).str(kPay[p.kind].megj).str(t.record)
            .str(t.file).str(md5(t.record)).dateTime(d.today, 7 * 3600 + 900 + i).dec4(amount).date(yesterday).num(sub)
            .str(status).str("").null().null().null().null();
        deposits.add(dep.done());
    }
    // Both batches are flushed before the progress report, so the failure check below covers their
    // writes.
    deposits.flush();
    L.payments.flush();
    d.progress("Befizetések", n);
    return d.failed() ? d.drain() : std::string();
}

}  // namespace kelvos::admin::demo
