// The bank's checks of a collection file and its answer file.
//
// Answer layout (every record ends CR LF):
//   header  "01" "BESZED" "1", initiator (13), processing day yyyymmdd at 23-30,
//           "00" + sequence (4), the operator's account (24), the collection's
//           creation day (8), blanks up to 174 characters;
//   item    "02", item number (6), amount (10), the item's due day (8), answer code
//           (2), processing day (8, blank for "NO"), debit day (8, the due day,
//           blank unless "00"), answer reference (29), original reference (29),
//           customer identifier (24): 126 characters;
//   trailer "03", number of items (6), total collected (16).
#include "bank_answer.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace kelvos::sim {

namespace {

using Days = std::chrono::sys_days;

// Codes a randomly refused item can get; knownCode also accepts them, together with "00" and "NO",
// as --code values.
const std::vector<std::string> kRefusals = {"02", "03", "06", "10", "50", "51", "54", "65", "99"};

// The first refusal found: the 1-based record number and the reason text that bankAnswer prints.
struct Refused {
    int line;
    std::string reason;
};

// True only for a non-empty run of ASCII digits, so an empty field is never taken as a number.
bool digitsOnly(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// True for an empty view too, so a field that ends exactly where the data ends counts as blank.
bool blank(std::string_view s)
{
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// 1-based positions `from`-`to` of a record.
std::string_view at(std::string_view record, size_t from, size_t to)
{
    // Expects 1 <= from <= to; callers check the record length first, so every slice lies inside
    // the record. For example at(r, 3, 8) yields the six characters at offsets 2 to 7.
    return record.substr(from - 1, to - from + 1);
}

// Reads yyyymmdd into `day` and leaves it untouched on failure. The digit check runs before stoi,
// so stoi cannot throw, and ymd.ok() rejects impossible days such as a thirty-first in a 30-day
// month or 29 February of a common year.
bool parseDay(std::string_view text, Days &day)
{
    if (text.size() != 8 || !digitsOnly(text))
        return false;
    const int y = std::stoi(std::string(text.substr(0, 4)));
    const unsigned m = unsigned(std::stoi(std::string(text.substr(4, 2))));
    const unsigned d = unsigned(std::stoi(std::string(text.substr(6, 2))));
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!ymd.ok())
        return false;
    day = Days(ymd);
    return true;
}

std::string dayText(Days day)
{
    const std::chrono::year_month_day ymd(day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return buffer;
}

// The local calendar day as yyyymmdd, used as the processing day when no --date is given;
// localtime_r is the POSIX thread-safe form.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y%m%d", &local);
    return buffer;
}

// Weekdays after `from` up to and including `to`.
int weekdaysBetween(Days from, Days to)
{
    int count = 0;
    // Starts the day after `from`, so the creation day itself never counts; when `to` is not after
    // `from` the body never runs and the result is 0.
    for (Days d = from + std::chrono::days(1); d <= to; d += std::chrono::days(1)) {
        // c_encoding numbers Sunday 0 through Saturday 6, so only Monday to Friday count and
        // public holidays are not considered. A Friday creation day and a due day one week later
        // count Monday to Friday, giving 5.
        const unsigned wd = std::chrono::weekday(d).c_encoding();
        if (wd != 0 && wd != 6)
            ++count;
    }
    return count;
}

// Left-pads with zeros and never cuts: zeros(42, 6) is "000042", while a number longer than
// `width` comes back whole.
std::string zeros(unsigned long long number, size_t width)
{
    std::string text = std::to_string(number);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// Cuts to `width` or pads with blanks to exactly `width`: padded("AB", 4) is "AB  ".
std::string padded(std::string_view text, size_t width)
{
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// One accepted item. `line` is its record number in the collection, `due` the due day as the eight
// characters read, and `id` the first eight characters of the customer identifier field.
struct Item {
    int line = 0;
    unsigned long long amount = 0;
    std::string due, id;
};

// Header fields with trailing blanks removed from initiator and account. `sequence` holds only the
// two digits after "00", and items appear in file order.
struct Collection {
    std::string initiator, created, sequence, account;
    Days createdDay{};
    std::vector<Item> items;
};

// The records between CR LF, each checked; the collection or the first refusal.
class Checker {
public:
    // Keeps a reference to the options, so the Checker must not outlive them; bankAnswer uses it
    // only as a temporary.
    Checker(const BankAnswerOptions &o) : o_(o) {}

    // Walks the bytes record by record and stops at the first fault, so `c` may be partly filled
    // when false is returned. Record numbers start at 1, and `total` sums item amounts for the
    // trailer check.
    bool check(const std::string &bytes, Collection &c, Refused &refused)
    {
        size_t pos = 0;
        int line = 0;
        bool trailer = false;
        unsigned long long total = 0;
        while (pos < bytes.size()) {
            ++line;
            // Each record must end with CR LF, including the last, so a file whose final record
            // lacks the pair is refused on that record.
            const size_t end = bytes.find("\r\n", pos);
            if (end == std::string::npos)
                return fail(refused, line, "a rekord végéről hiányzik a CR LF");
            const std::string_view record(bytes.data() + pos, end - pos);
            pos = end + 2;
            // The view ends at the first CR LF, so any CR or LF still inside it is one that is not
            // part of a CR LF pair.
            if (record.find_first_of("\r\n") != std::string_view::npos)
                return fail(refused, line, "a rekordban magányos CR vagy LF áll");
            // Any record after the trailer, even an empty one, is refused.
            if (trailer)
                return fail(refused, line, "adat a záró rekord után");
            std::string why;
            const std::string_view kind = record.substr(0, 2);
            if (line == 1 && kind != "01")
                why = "az első rekord nem \"01\" fejléc";
            else if (kind == "01" && line != 1)
                why = "második fejléc";
            else if (kind == "01")
                why = header(record, c);
            else if (kind == "02")
                why = item(record, c, line, total);
            else if (kind == "03") {
                // The flag is set even when the trailer is faulty, but the refusal below returns
                // first, so it only affects records that follow a good trailer.
                why = closing(record, c, total);
                trailer = true;
            } else
                why = "ismeretlen rekordtípus: \"" + std::string(kind) + "\"";
            if (!why.empty())
                return fail(refused, line, why);
        }
        if (line == 0)
            return fail(refused, 1, "üres fájl");
        // The missing trailer is reported one past the last record, where it was expected.
        if (!trailer)
            return fail(refused, line + 1, "hiányzik a \"03\" záró rekord");
        return true;
    }

private:
    // Always returns false so callers can write `return fail(...)`.
    static bool fail(Refused &refused, int line, std::string reason)
    {
        refused = {line, std::move(reason)};
        return false;
    }

    // Checks a 174-character header and fills the collection's header fields. An empty string
    // means accepted; anything else is the refusal reason.
    std::string header(std::string_view r, Collection &c) const
    {
        if (r.size() != 174)
            return "a fejléc hossza " + std::to_string(r.size()) + ", nem 174";
        if (at(r, 3, 8) != "BESZED")
            return "nem \"BESZED\" üzenet";
        c.initiator = std::string(at(r, 10, 22));
        // When the field is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // string becomes empty, which the next test refuses.
        c.initiator.erase(c.initiator.find_last_not_of(' ') + 1);
        // The initiator must be present, and it must equal --initiator when one was given.
        if (c.initiator.empty() || (!o_.initiator.empty() && c.initiator != o_.initiator))
            return "ismeretlen kezdeményező: \"" + c.initiator + "\"";
        c.created = std::string(at(r, 23, 30));
        if (!parseDay(c.created, c.createdDay))
            return "érvénytelen létrehozási dátum: " + c.created;
        // Positions 31-34 must be "00" followed by two digits, e.g. "0007"; only "07" is kept, and
        // answerFile writes it back after "00".
        if (at(r, 31, 32) != "00" || !digitsOnly(at(r, 33, 34)))
            return "érvénytelen sorszám: " + std::string(at(r, 31, 34));
        c.sequence = std::string(at(r, 33, 34));
        c.account = std::string(at(r, 35, 58));
        c.account.erase(c.account.find_last_not_of(' ') + 1);
        // An all-blank account becomes empty and passes unless --account was given.
        if (!o_.account.empty() && c.account != o_.account)
            return "a jóváírandó számla nem a kezdeményezőé: \"" + c.account + "\"";
        Days next;
        // The date at 59-66 must be a valid day, but its value is not kept.
        if (!parseDay(at(r, 59, 66), next))
            return "érvénytelen dátum (59-66): " + std::string(at(r, 59, 66));
        return {};
    }

    // Checks a 249-character item against the items accepted so far. On success it adds the amount
    // to `total` and appends the item to `c.items`.
    std::string item(std::string_view r, Collection &c, int line, unsigned long long &total) const
    {
        if (r.size() != 249)
            return "a tétel hossza " + std::to_string(r.size()) + ", nem 249";
        // Items must be numbered 1, 2, 3 and so on in order: with two items accepted, the next
        // must carry "000003".
        const std::string expected = zeros(c.items.size() + 1, 6);
        if (at(r, 3, 8) != expected)
            return "a tétel sorszáma " + std::string(at(r, 3, 8)) + ", várt " + expected;
        Days due;
        if (!parseDay(at(r, 9, 16), due))
            return "érvénytelen terhelési dátum: " + std::string(at(r, 9, 16));
        if (weekdaysBetween(c.createdDay, due) < o_.minBankingDays)
            return "a terhelési dátum (" + std::string(at(r, 9, 16)) + ") nincs " + std::to_string(o_.minBankingDays)
                   + " banki munkanappal a létrehozás után";
        const std::string_view amount = at(r, 17, 26);
        // Ten digits always fit in unsigned long long; an all-zero amount is refused.
        if (!digitsOnly(amount) || std::stoull(std::string(amount)) == 0)
            return "az összeg nem 0-nál nagyobb egész szám: " + std::string(amount);
        const std::string_view account = at(r, 27, 50);
        // The account must be 16 or 24 leading digits followed only by blanks. 16 digits and 8
        // blanks pass, 20 digits and 4 blanks do not, and 24 digits leave an empty tail, which
        // counts as blank.
        const size_t digits = account.find_first_not_of("0123456789");
        const size_t length = digits == std::string_view::npos ? account.size() : digits;
        if ((length != 16 && length != 24) || !blank(account.substr(length)))
            return "a számlaszám nem 16 vagy 24 számjegy: \"" + std::string(account) + "\"";
        const std::string_view id = at(r, 51, 74);
        // Within the 24-character field, positions 1-2 must be "ID", 3-8 digits, and the remaining
        // 16 blanks, as in "ID000042" followed by blanks.
        if (at(id, 1, 2) != "ID" || !digitsOnly(at(id, 3, 8)) || !blank(id.substr(8)))
            return "az ügyfélazonosító nem \"ID\" + hat számjegy: \"" + std::string(id) + "\"";
        total += std::stoull(std::string(amount));
        // The id is stored as its first eight characters, the same form as the keys of --code and
        // --no-answer.
        c.items.push_back({line, std::stoull(std::string(amount)), std::string(at(r, 9, 16)), std::string(id.substr(0, 8))});
        return {};
    }

    // Compares the trailer with the counted items and amounts as zero-filled text, so each field
    // must have exactly its width: two items totalling 1500 need "000002" and "0000000000001500".
    static std::string closing(std::string_view r, const Collection &c, unsigned long long total)
    {
        if (r.size() != 24)
            return "a záró rekord hossza " + std::to_string(r.size()) + ", nem 24";
        if (at(r, 3, 8) != zeros(c.items.size(), 6))
            return "a záró rekord tételszáma " + std::string(at(r, 3, 8)) + ", a tételek száma "
                   + std::to_string(c.items.size());
        if (at(r, 9, 24) != zeros(total, 16))
            return "a záró rekord összege " + std::string(at(r, 9, 24)) + ", a tételek összege " + std::to_string(total);
        return {};
    }

    const BankAnswerOptions &o_;
};

// Builds the whole answer in memory. The header echoes the collection's initiator, sequence,
// account and creation day together with the processing day, then one item follows per accepted
// item in order, then a trailer with the count and the sum of collected amounts.
std::string answerFile(const Collection &c, const BankAnswerOptions &o, const std::string &processed)
{
    const std::string crlf = "\r\n";
    std::string text = padded("01BESZED1" + padded(c.initiator, 13) + processed + "00" + c.sequence
                                  + padded(c.account, 24) + c.created,
                              174)
                       + crlf;
    // A fixed seed gives the same random refusals on every run with the same collection and
    // options.
    std::mt19937 random(o.seed);
    std::uniform_real_distribution<double> share(0, 1);
    std::uniform_int_distribution<size_t> pick(0, kRefusals.size() - 1);
    unsigned long long collected = 0;
    for (size_t i = 0; i < c.items.size(); ++i) {
        const Item &item = c.items[i];
        // Both draws are made for every item, even one whose code comes from an option. Each
        // item's draws therefore depend only on its position, and adding --code or --no-answer
        // does not change the random codes of other items.
        const double draw = share(random);
        const size_t drawn = pick(random);
        // Precedence is --code, then --no-answer, then a random refusal when the draw falls below
        // refuseShare, otherwise "00". The draw lies in [0, 1), so refuseShare 0 refuses nothing
        // at random and 1 refuses every item not named by an option.
        std::string code = "00";
        if (const auto named = o.codes.find(item.id); named != o.codes.end())
            code = named->second;
        else if (o.noAnswer.count(item.id))
            code = "NO";
        else if (draw < o.refuseShare)
            code = kRefusals[drawn];
        const std::string number = zeros(i + 1, 6);
        // The processing day is blank only for "NO", and the debit day is the due day only for
        // "00". The answer reference joins the processing day and item number; the original
        // reference joins the creation day, sequence and item number.
        text += "02" + number + zeros(item.amount, 10) + item.due + code + (code == "NO" ? std::string(8, ' ') : processed)
                + (code == "00" ? item.due : std::string(8, ' ')) + padded("VBK" + processed + number, 29)
                + padded("BZS" + c.created + c.sequence + number, 29) + padded(item.id, 24) + crlf;
        // Only collected items count toward the trailer total, so refused and unanswered amounts
        // are left out.
        if (code == "00")
            collected += item.amount;
    }
    return text + "03" + zeros(c.items.size(), 6) + zeros(collected, 16) + crlf;
}

// Accepts "00", "NO" or one of kRefusals as a --code value.
bool knownCode(const std::string &code)
{
    if (code == "00" || code == "NO")
        return true;
    for (const std::string &r : kRefusals)
        if (r == code)
            return true;
    return false;
}

// Accepts exactly "ID" followed by six digits, the same form item() stores.
bool customerId(const std::string &id)
{
    return id.size() == 8 && id.rfind("ID", 0) == 0 && digitsOnly(id.substr(2));
}

}  // namespace

// Validates the options, reads and checks the collection, then writes the answer; the exit codes
// are listed with the declaration.
int bankAnswer(const BankAnswerOptions &o, std::ostream &err)
{
    Days processedDay;
    // A given --date is used as typed, and it must itself be a valid yyyymmdd.
    const std::string processed = o.date.empty() ? today() : o.date;
    if (!parseDay(processed, processedDay) || o.out.empty() || o.refuseShare < 0 || o.refuseShare > 1
        || o.minBankingDays < 0) {
        err << bankAnswerUsage();
        return 2;
    }
    // Every --code entry is checked before the collection is read, so a bad entry gives exit 2
    // even when the file is unreadable.
    for (const auto &[id, code] : o.codes)
        if (!customerId(id) || !knownCode(code)) {
            err << "ismeretlen ügyfélazonosító vagy válaszkód: " << id << "=" << code << "\n";
            return 2;
        }
    // Binary mode lets the CR LF bytes reach the checker unchanged.
    std::ifstream in(o.collection, std::ios::binary);
    if (!in) {
        err << o.collection << ": a fájl nem olvasható\n";
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Collection c;
    Refused refused;
    if (!Checker(o).check(bytes, c, refused)) {
        err << o.collection << ": " << refused.line << ". sor: " << refused.reason << "\n";
        return 3;
    }
    // The output is opened only after the check has passed, so a refused collection leaves an
    // existing answer file as it was.
    std::ofstream out(o.out, std::ios::binary | std::ios::trunc);
    const std::string answer = answerFile(c, o, processed);
    // Write and flush failures are also reported as unwritable; the flush makes buffered write
    // errors show up before the result is returned.
    if (!out || !out.write(answer.data(), std::streamsize(answer.size())) || !out.flush()) {
        err << o.out << ": a fájl nem írható\n";
        return 1;
    }
    return 0;
}

// Parses the words after "bank answer" into options and runs the check. Every parsing error,
// whether a missing value or a bad number, prints the usage and returns 2.
int bankAnswer(const std::vector<std::string> &args, std::ostream &err)
{
    BankAnswerOptions o;
    // std::stod, std::stoul and std::stoi throw on text that is not a number, and the catch below
    // covers those exceptions as well.
    try {
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string &a = args[i];
            // Takes the word after the option and moves `i` past it. At the end of `args` it
            // throws, which the catch turns into exit 2.
            const auto next = [&]() -> std::string {
                if (i + 1 >= args.size())
                    throw std::invalid_argument(a);
                return args[++i];
            };
            if (a == "--out")
                o.out = next();
            else if (a == "--date")
                o.date = next();
            else if (a == "--code") {
                const std::string v = next();
                // Splits at the first "=", so "ID000042=50" maps ID000042 to "50"; repeating an id
                // keeps the last code. Validity is checked later, in bankAnswer.
                const size_t eq = v.find('=');
                if (eq == std::string::npos)
                    throw std::invalid_argument(a);
                o.codes[v.substr(0, eq)] = v.substr(eq + 1);
            } else if (a == "--no-answer") {
                // May be repeated; the set keeps each id once.
                o.noAnswer.insert(next());
            } else if (a == "--refuse-share")
                o.refuseShare = std::stod(next());
            else if (a == "--seed")
                o.seed = unsigned(std::stoul(next()));
            else if (a == "--initiator")
                o.initiator = next();
            else if (a == "--account")
                o.account = next();
            else if (a == "--min-banking-days")
                o.minBankingDays = std::stoi(next());
            else if (o.collection.empty() && a.rfind("--", 0) != 0)
                o.collection = a;
            else
                throw std::invalid_argument(a);
        }
    } catch (const std::exception &) {
        err << bankAnswerUsage();
        return 2;
    }
    // The collection is the one required word; an empty --out is caught in bankAnswer.
    if (o.collection.empty()) {
        err << bankAnswerUsage();
        return 2;
    }
    return bankAnswer(o, err);
}

// Returns a string literal, so the pointer stays valid for the whole program.
const char *bankAnswerUsage()
{
    return "kelvos-sim bank answer COLLECTION --out ANSWER [--date yyyymmdd] [--code IDnnnnnn=CC]...\n"
           "                    [--no-answer IDnnnnnn]... [--refuse-share P --seed S] [--initiator CODE]\n"
           "                    [--account A] [--min-banking-days N]\n"
           "  checks a collection file as the bank does; exit 3 refused (\"FILE: N. sor: reason\"),\n"
           "  else writes the answer: \"00\" collected, CC a refusal code, \"NO\" no answer;\n"
           "  --refuse-share refuses that share of the other items with random codes (seeded)\n";
}

}  // namespace kelvos::sim
