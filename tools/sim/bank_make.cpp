/*
 * Builds sample bank files of five kinds from a list of named fields, one output record per list
 * row. bankMake takes the kind from the first argument and, where options leave them empty, fills
 * account and title from the kind's defaults and the date from today. It reads the list with
 * readRecords, then calls the kind's header, record and optional trailer functions in that order,
 * ending each line with CR LF. The fixed-width kinds place values through FixedRecord, which
 * converts UTF-8 text to Windows-1250 bytes at 1-based positions, while the card kind joins
 * semicolon-separated text as given. A field that cannot be zero-filled or read as an amount
 * throws invalid_argument, which ends the run with exit 2 before anything is written.
 */
#include "bank_make.h"

#include <array>
#include <iterator>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace kelvos::sim {

namespace {

// Unicode code points of the Windows-1250 bytes 80-FF (0: no character).
constexpr std::array<char32_t, 128> kCp1250High = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, 0x0000, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// UTF-8 text in Windows-1250; a character it cannot hold becomes "?".
std::string toCp1250(const std::string &utf8)
{
    // Decodes UTF-8 by the lead byte: F0 and up starts four bytes, E0 three, C0 two, and anything
    // lower one. Each continuation byte adds its low six bits, so C3 A1 gives (0x03 << 6) | 0x21 =
    // 0xE1.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        size_t length = 1;
        if (c >= 0xF0)
            cp = c & 0x07, length = 4;
        else if (c >= 0xE0)
            cp = c & 0x0F, length = 3;
        else if (c >= 0xC0)
            cp = c & 0x1F, length = 2;
        // A sequence cut short by the end of the text uses the bytes that are there, and `i` still
        // moves past the end, which ends the loop.
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // ASCII passes through unchanged.
        if (cp < 0x80) {
            out += char(cp);
            continue;
        }
        // Any other code point is searched in the table, and its index plus 0x80 is the byte; a
        // code point not found becomes "?". The zero entries can never match here, since cp is at
        // least 0x80.
        char byte = '?';
        for (size_t b = 0; b < kCp1250High.size(); ++b)
            if (kCp1250High[b] == cp)
                byte = char(0x80 + b);
        out += byte;
    }
    return out;
}

// One fixed-width record of Windows-1250 bytes.
class FixedRecord {
public:
    // Starts as `length` blanks, so every position no put() touches stays blank.
    explicit FixedRecord(size_t length) : bytes_(length, ' ') {}
    // `text` (UTF-8) at position `from` (from 1), cut to `width` bytes; left-aligned unless `right`.
    void put(int from, int width, const std::string &text, bool right = false)
    {
        // The width cut applies to the converted bytes, so each accented character counts as one
        // byte.
        std::string b = toCp1250(text).substr(0, size_t(width));
        // Right alignment pads with blanks in front: "ABC" in width 6 becomes "   ABC".
        if (right)
            b.insert(0, size_t(width) - b.size(), ' ');
        // Replaces only as many bytes as the text has, so a shorter left-aligned text leaves the
        // following positions blank. from and width are expected to stay inside the record.
        bytes_.replace(size_t(from - 1), b.size(), b);
    }
    const std::string &bytes() const { return bytes_; }

private:
    std::string bytes_;
};

using Record = std::map<std::string, std::string>;

// A missing column and an empty value both give `fallback`, so an empty cell in the list means the
// default.
std::string field(const Record &r, const char *name, const std::string &fallback = {})
{
    const auto it = r.find(name);
    return it == r.end() || it->second.empty() ? fallback : it->second;
}

// Empty text does not count as a number.
bool digitsOnly(const std::string &s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return !s.empty();
}

// A whole number zero-filled to `width` digits.
std::string zeros(const std::string &number, int width, const char *name)
{
    // Throws with the field's name, which bankMake reports with exit 2. "42" at width 6 gives
    // "000042", while seven digits or any sign throws.
    if (!digitsOnly(number) || number.size() > size_t(width))
        throw std::invalid_argument(std::string(name) + ": nem legfeljebb " + std::to_string(width)
                                    + " számjegy: " + number);
    return std::string(size_t(width) - number.size(), '0') + number;
}

// Uses printf's "%0*lld", which pads to `width` but never cuts a wider number.
std::string zeros(long long number, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, number);
    return buf;
}

// Both parts are kept as digit strings, so the amount never goes through floating point.
struct Money {
    char sign = '+';
    std::string forints, filler;  // digits
};

// "-5000", "2000.50", "2000,5": sign, whole forints and two fillér digits.
Money money(const std::string &text)
{
    Money m;
    std::string s = text;
    // A leading sign is removed and kept; without one the sign is '+'.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        m.sign = s[0];
        s.erase(0, 1);
    }
    const size_t point = s.find_first_of(".,");
    m.forints = s.substr(0, point);
    // The fraction is padded to two digits and then cut: "2000,5" gives 2000 and "50", "2000.505"
    // gives "50", and no separator gives "00". An empty forint part, as in ".5", throws.
    m.filler = point == std::string::npos ? "00" : (s.substr(point + 1) + "00").substr(0, 2);
    if (!digitsOnly(m.forints) || !digitsOnly(m.filler))
        throw std::invalid_argument("amount: nem összeg: " + text);
    return m;
}

// ---- The kinds

struct Options {
    // Account, processing day as yyyymmdd, and title, after bankMake has filled in the defaults.
    std::string account, date, title;
};

std::string statementHeader(const Options &o)
{
    // A 100-byte header: type "01", the account, the title cut to 59 bytes, and the date at 86.
    FixedRecord h(100);
    h.put(1, 2, "01");
    h.put(3, 24, o.account);
    h.put(27, 59, o.title);
    h.put(86, 8, o.date);
    return h.bytes();
}

std::string statementRecord(const Record &r, int, const Options &)
{
    FixedRecord s(933);
    // A missing or empty amount is 0.
    const Money m = money(field(r, "amount", "0"));
    // The amount in fillér without a sign, 16 digits wide: "-5000" gives "0000000000500000". It
    // serves as the default for credit_amount and debit_amount.
    const std::string cents = zeros(m.forints + m.filler, 16, "amount");
    s.put(1, 2, "12");
    s.put(3, 6, field(r, "type"));
    s.put(9, 15, field(r, "id"));
    // The sign stands alone at position 24, before 13 forint digits and 2 fillér digits; more than
    // 13 forint digits throws.
    s.put(24, 1, std::string(1, m.sign));
    s.put(25, 13, zeros(m.forints, 13, "amount"));
    s.put(38, 2, m.filler);
    // Currency fields default to HUF.
    s.put(40, 3, field(r, "currency", "HUF"));
    s.put(43, 140, field(r, "payer_bank"));
    s.put(183, 140, field(r, "payer_name"));
    s.put(323, 34, field(r, "payer_account"));
    s.put(357, 140, field(r, "remittance"));
    s.put(497, 140, field(r, "payee_bank"));
    s.put(637, 140, field(r, "payee_name"));
    s.put(777, 34, field(r, "payee_account"));
    s.put(811, 6, field(r, "document"));
    s.put(817, 8, field(r, "due"));
    s.put(825, 24, field(r, "credit_account"));
    s.put(849, 3, field(r, "credit_currency", "HUF"));
    s.put(852, 16, field(r, "credit_amount", cents));
    s.put(868, 8, field(r, "credit_date"));
    s.put(876, 24, field(r, "debit_account"));
    s.put(900, 3, field(r, "debit_currency", "HUF"));
    s.put(903, 16, field(r, "debit_amount", cents));
    s.put(919, 8, field(r, "debit_date"));
    return s.bytes();
}

std::string chequeHeader(const Options &o)
{
    FixedRecord h(127);
    // o.date is always eight digits by this point, so substr(2) turns yyyymmdd into yymmdd.
    h.put(1, 6, o.date.substr(2));
    h.put(7, 24, o.account);
    // The header's sequence field is always zeros.
    h.put(31, 6, "000000");
    h.put(37, 24, o.title);
    h.put(120, 8, o.date);
    return h.bytes();
}

std::string chequeRecord(const Record &r, int item, const Options &o)
{
    FixedRecord c(127);
    // Defaults chain: processed falls back to the short date, paid to processed, seq to the item
    // number, and document to seq.
    const std::string processed = field(r, "processed", o.date.substr(2));
    const std::string paid = field(r, "paid", processed);
    const std::string seq = field(r, "seq", zeros(item, 6));
    c.put(1, 6, processed);
    c.put(7, 24, field(r, "account", o.account));
    // A given seq that is not a number or is longer than six digits throws.
    c.put(31, 6, zeros(seq, 6, "seq"));
    // Only the payer is right-aligned.
    c.put(37, 24, field(r, "payer"), true);
    c.put(61, 1, field(r, "error"));
    c.put(62, 9, zeros(field(r, "amount", "0"), 9, "amount"));
    c.put(71, 4, field(r, "post_office"));
    c.put(75, 6, paid);
    c.put(81, 2, field(r, "transaction"));
    c.put(83, 3, field(r, "producer"));
    c.put(86, 8, zeros(field(r, "document", seq), 8, "document"));
    c.put(94, 2, field(r, "output", "31"));
    c.put(96, 16, field(r, "postal_id"));
    // The long dates put "20" in front of the short ones unless they are given.
    c.put(112, 8, field(r, "processed_long", "20" + processed));
    c.put(120, 8, field(r, "paid_long", "20" + paid));
    return c.bytes();
}

// A line of eighteen semicolon-separated column titles, in the order cardRecord writes its values;
// nothing here is converted to Windows-1250.
std::string cardHeader(const Options &)
{
    return "Tranzakció státusza;Fizetés típusa;SimplePay tranzakció ID;Kereskedői tranzakció ID;Tranzakció dátuma;"
           "Teljesítés dátuma;Devizanem;Tranzakciós jutalék;Bankközi jutalék;Kártyatársasági díj;Kereskedői díj;"
           "Tranzakció összege;Jutalékkal csökkentett összeg;Partner;Fiók név;Fiók URL;Vásárló;E-mail cím";
}

std::string cardRecord(const Record &r, int, const Options &)
{
    const std::string time = field(r, "time");
    const std::string amount = field(r, "amount", "0");
    // A missing time leaves both dates empty, since completed defaults to time; net defaults to
    // amount and each fee to 0.
    const std::string parts[] = {field(r, "status", "COMPLETED"),
                                 field(r, "type", "CARD"),
                                 "=\"" + field(r, "simplepay_id") + "\"",
                                 "=\"" + field(r, "merchant_id") + "\"",
                                 time,
                                 field(r, "completed", time),
                                 field(r, "currency", "HUF"),
                                 field(r, "fee1", "0"),
                                 field(r, "fee2", "0"),
                                 field(r, "fee3", "0"),
                                 field(r, "fee4", "0"),
                                 amount,
                                 field(r, "net", amount),
                                 field(r, "partner", "Kelvos"),
                                 field(r, "account_name", "Kelvos Kábel"),
                                 field(r, "account_url", "https://kelvos.example"),
                                 field(r, "buyer"),
                                 field(r, "email")};
    // Joins the parts with ';', with no separator after the last.
    std::string line = parts[0];
    for (size_t i = 1; i < std::size(parts); ++i)
        line += ";" + parts[i];
    return line;
}

std::string mandateHeader(const Options &o)
{
    // A 56-byte header holding "01FELHAT" and the date at 49-56.
    FixedRecord h(56);
    h.put(1, 8, "01FELHAT");
    h.put(49, 8, o.date);
    return h.bytes();
}

std::string mandateRecord(const Record &r, int item, const Options &)
{
    FixedRecord m(209);
    m.put(1, 2, "03");
    // Items are numbered from 1 in list order, eight digits wide.
    m.put(3, 8, zeros(item, 8));
    m.put(11, 1, field(r, "op", "U"));
    // A number is zero-filled; any other text is written as it stands (for error records).
    const std::string sub = field(r, "sub");
    m.put(27, 6, digitsOnly(sub) && sub.size() <= 6 ? zeros(sub, 6, "sub") : sub);
    m.put(49, 24, field(r, "account"));
    m.put(73, 34, field(r, "address"));
    // Dates default to eight zeros rather than blanks.
    m.put(108, 8, field(r, "start", "00000000"));
    m.put(116, 8, field(r, "end", "00000000"));
    m.put(124, 8, field(r, "mandate_date", "00000000"));
    // The limit must be at most ten digits, or it throws.
    m.put(132, 10, zeros(field(r, "limit", "0"), 10, "limit"));
    m.put(176, 34, field(r, "name"));
    return m.bytes();
}

// Only the fki kind has a trailer: "05" and the item count in six digits, in a 28-byte record.
std::string mandateTrailer(int items)
{
    FixedRecord t(28);
    t.put(1, 8, "05" + zeros(items, 6));
    return t.bytes();
}

// One output kind: its command name, the default account and title used when the options leave
// them empty, and the functions that build the header, each record from its list row and 1-based
// number, and the trailer, which is null when the kind has none.
struct Kind {
    const char *name;
    const char *account, *title;
    std::string (*header)(const Options &);
    std::string (*record)(const Record &, int, const Options &);
    std::string (*trailer)(int);
    bool utf8;
};

// bankMake finds a kind by exact name. stm and otp-stm share one layout and differ only in their
// defaults, and an empty default leaves the option empty.
const Kind kKinds[] = {
    {"stm", "5020010210045678", "számlakivonat", statementHeader, statementRecord, nullptr, false},
    {"otp-stm", "11731001-20012345", "OTP számlakivonat", statementHeader, statementRecord, nullptr, false},
    {"chq", "11731001-20012345", "KELVOS KABEL KFT", chequeHeader, chequeRecord, nullptr, false},
    {"simplepay", "", "", cardHeader, cardRecord, nullptr, true},
    {"fki", "", "", mandateHeader, mandateRecord, mandateTrailer, false},
};

// std::getline drops the empty field after a trailing ';', so it is added back: "a;b;" gives three
// fields, and so does "a;;b".
std::vector<std::string> splitFields(const std::string &line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, ';'))
        fields.push_back(f);
    if (!line.empty() && line.back() == ';')
        fields.emplace_back();
    return fields;
}

bool readRecords(const std::string &path, std::vector<Record> &records, std::ostream &err)
{
    // Binary mode keeps CR characters, which the loop removes itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << path << ": a rekordlista nem olvasható\n";
        return false;
    }
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR of CR LF lines, so lists with either line ending read the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> fields = splitFields(line);
        // The first non-empty row gives the field names, and every later row becomes one record.
        if (names.empty()) {
            names = fields;
            continue;
        }
        Record r;
        // Fields beyond the names are dropped and missing ones are absent, so field() falls back
        // to its default; a repeated name keeps the later column.
        for (size_t i = 0; i < names.size() && i < fields.size(); ++i)
            r[names[i]] = fields[i];
        records.push_back(std::move(r));
    }
    // A list with only the names row, or with no rows at all, still reads successfully and yields
    // no records.
    return true;
}

// The local calendar day as yyyymmdd, the default for --date.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

}  // namespace

// Returns a string literal, so the pointer stays valid for the whole program.
const char *bankMakeUsage()
{
    return "kelvos-sim bank make stm|otp-stm|chq|simplepay|fki --records LIST.csv --out FILE\n"
           "                    [--account A] [--date yyyymmdd] [--title TEXT]\n"
           "  LIST.csv: UTF-8, \";\" between fields, names in the first row:\n"
           "  stm, otp-stm: type id amount (-5000, 2000.50) currency payer_bank payer_name payer_account\n"
           "                remittance payee_bank payee_name payee_account document due credit_account\n"
           "                credit_currency credit_amount credit_date debit_account debit_currency\n"
           "                debit_amount debit_date\n"
           "  chq:          processed (yymmdd) account seq payer amount post_office paid (yymmdd)\n"
           "                transaction producer document output postal_id processed_long paid_long\n"
           "  simplepay:    status type simplepay_id merchant_id time completed currency fee1..fee4\n"
           "                amount net partner account_name account_url buyer email\n"
           "  fki:          op sub account address start end mandate_date limit name\n";
}

int bankMake(const std::vector<std::string> &args, std::ostream &err)
{
    if (args.empty()) {
        err << bankMakeUsage();
        return 2;
    }
    // Stays null for an unknown kind, which the check after the loop reports with the usage.
    const Kind *kind = nullptr;
    for (const Kind &k : kKinds)
        if (args[0] == k.name)
            kind = &k;
    std::string records, out;
    Options o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        // An option needs a following word. An option at the end, an unknown word, or any
        // positional word clears `kind`, so each such mistake ends in the usage and exit 2.
        const bool hasValue = i + 1 < args.size();
        if (a == "--records" && hasValue)
            records = args[++i];
        else if (a == "--out" && hasValue)
            out = args[++i];
        else if (a == "--account" && hasValue)
            o.account = args[++i];
        else if (a == "--date" && hasValue)
            o.date = args[++i];
        else if (a == "--title" && hasValue)
            o.title = args[++i];
        else
            kind = nullptr;
    }
    // A given date must be eight digits, but it is not checked as a calendar day.
    if (!kind || records.empty() || out.empty() || (!o.date.empty() && (o.date.size() != 8 || !digitsOnly(o.date)))) {
        err << bankMakeUsage();
        return 2;
    }
    if (o.account.empty())
        o.account = kind->account;
    if (o.title.empty())
        o.title = kind->title;
    if (o.date.empty())
        o.date = today();

    std::vector<Record> list;
    if (!readRecords(records, list, err))
        return 1;
    // The whole file is built in memory first, so a bad field leaves an existing output file
    // untouched.
    std::string file;
    try {
        file = kind->header(o) + "\r\n";
        // Record numbers start at 1, and after the loop `item` is the record count the trailer
        // writes.
        int item = 0;
        for (const Record &r : list)
            file += kind->record(r, ++item, o) + "\r\n";
        if (kind->trailer)
            file += kind->trailer(item) + "\r\n";
    } catch (const std::invalid_argument &e) {
        // Every zero-fill or amount error is reported with the list's path and the field's
        // message, and exits 2.
        err << records << ": " << e.what() << "\n";
        return 2;
    }
    // The file is opened with truncation only after it was built; write and flush failures both
    // give exit 1.
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(file.data(), std::streamsize(file.size())) || !f.flush()) {
        err << out << ": a fájl nem írható\n";
        return 1;
    }
    return 0;
}

}  // namespace kelvos::sim
