// The collection file: the bank list, the sequence number, the records and
// the selection of the subscribers to collect from.
#include "banking/ugiro.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "invoicing/egyenleg.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/rendszer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kelvos {

namespace {

// A text cut to `width` characters and blank-filled on the right.
std::string field(std::string_view text, size_t width)
{
    // Both the cut and the padding count characters, not bytes, so each field keeps its width
    // after toCp1250 turns every character into one Windows-1250 byte.
    return padRight(utf8Left(text, width), width);
}

// A text cut to `width` characters and blank-filled on the left.
std::string rightField(std::string_view text, size_t width)
{
    const std::string cut = utf8Left(text, width);
    // The blank count comes from the character length of the cut text; for example, a 30-character
    // name at width 35 gets 5 leading blanks.
    return std::string(width - utf8Length(cut), ' ') + cut;
}

// A whole number zero-filled to `width` digits.
std::string digits(long long number, int width)
{
    std::string text = std::to_string(number);
    // A number longer than width is not cut, because the max keeps the fill count at zero; for
    // example, 1234567 at width 2 stays seven digits.
    return std::string(size_t(std::max(0, width - int(text.size()))), '0') + text;
}

std::string ymd(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

std::string customerId(long long subId)
{
    // For example, subscriber 42 becomes "ID000042"; skipReason has already rejected ids that do
    // not fit in six digits.
    return "ID" + digits(subId, 6);
}

// ---- Ktv.Ini: a small INI text edited in place, other lines kept as they are.
struct IniText {
    // One entry per line without its line ending, written back in order with eol.
    std::vector<std::string> lines;
    // CR LF is the default, which also applies to an empty or newly created file.
    std::string eol = "\r\n";
};

IniText parseIni(const std::string &text)
{
    IniText ini;
    // LF is kept only when the text has LF endings and no CR LF at all; mixed text is written back
    // with CR LF.
    if (!text.empty() && text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos)
        ini.eol = "\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The CR of a CR LF ending is stripped so that section names and keys compare without it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ini.lines.push_back(line);
        // A text that ends in a newline yields no trailing empty line, because the loop stops once
        // start reaches the size.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return ini;
}

bool isSection(const std::string &line, std::string *name = nullptr)
{
    const std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    if (name)
        *name = huLower(trim(t.substr(1, t.size() - 2)));
    return true;
}

// The line index of `key` in `section` (-1 when missing) and the index after the section's last line.
std::pair<int, int> findKey(const IniText &ini, const std::string &section, const std::string &key)
{
    int keyLine = -1, sectionEnd = -1;
    bool inside = false;
    for (int i = 0; i < int(ini.lines.size()); ++i) {
        std::string name;
        if (isSection(ini.lines[size_t(i)], &name)) {
            // A later section with the same name turns inside on again, so the last match wins for
            // both keyLine and sectionEnd.
            inside = name == section;
            if (inside)
                sectionEnd = i + 1;
            continue;
        }
        if (!inside)
            continue;
        const std::string &line = ini.lines[size_t(i)];
        // Only non-blank lines move sectionEnd, so a new key goes right after the section's last
        // non-blank line, ahead of any blank lines before the next section.
        if (!trim(line).empty())
            sectionEnd = i + 1;
        const size_t eq = line.find('=');
        // Keys are compared trimmed and lower-cased, so " NapiSorsz = 5" is found under
        // "napisorsz".
        if (eq != std::string::npos && huLower(trim(line.substr(0, eq))) == key)
            keyLine = i;
    }
    return {keyLine, sectionEnd};
}

bool readAll(int fd, std::string &text)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read error makes the whole read fail, and NAPISORSZ then writes nothing.
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, size_t(n));
    }
}

bool writeAll(int fd, const std::string &text)
{
    // The descriptor was read to its end and the new text may be shorter, so the file is emptied
    // and rewound before writing.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A zero-byte write counts as a failure, so the loop cannot spin without making progress.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    // Success requires fsync, so the text is on disk before NAPISORSZ releases its lock.
    return ::fsync(fd) == 0;
}

// The stored value: default 1, above 98 it counts as 0.
int storedSequence(const IniText &ini, int keyLine)
{
    // A missing key or an empty value starts the sequence at 1.
    if (keyLine < 0)
        return 1;
    const std::string &line = ini.lines[size_t(keyLine)];
    const std::string value = trim(line.substr(line.find('=') + 1));
    if (value.empty())
        return 1;
    int number = 0;
    // Only the leading digits count: "12abc" reads as 12 and "x5" reads as 0.
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        // The cap at 1000 keeps long digit strings from overflowing int; a capped value is above
        // 98 anyway.
        number = std::min(number * 10 + (c - '0'), 1000);
    }
    // Values of 99 and above count as 0. Trace: stored 98 returns 98 and stores 99; the next read
    // gives 0, returns "00" and stores 1.
    return number > 98 ? 0 : number;
}

struct Subscriber {
    long long id = 0;
    std::string name, street, account;
    // Zero or less means skipReason applies no amount limit.
    double limit = 0;
    // Either date may be invalid, which leaves that side without a bound.
    QDate start, end;
};

std::vector<Subscriber> collectedSubscribers(const std::string &bankId, const std::optional<std::vector<long long>> &only)
{
    // Reads only active subscribers of this bank that pay by bank and have a non-empty account;
    // the bank id goes through sqlQuote.
    std::string statement =
        "Select subs.id as Pkod, subs.name as Nev, cities.name as Varos, streets.name as Utca, subs.HSZ as Hsz, "
        "subs.bankszla as BSzla, subs.ugiro_limit as Limit_, subs.ugiro_start_date as Kezd, "
        "subs.ugiro_end_date as Veg from subs "
        "inner join cities on cities.id=subs.city_id inner join streets on streets.id=subs.street_id "
        "where subs.bank_id=" + sqlQuote(bankId) + " AND subs.aktiv='A' AND subs.bankszla<>'' AND subs.fizmod='BANK'";
    if (only) {
        std::string list;
        for (long long id : *only)
            list += (list.empty() ? "" : ",") + std::to_string(id);
        // An empty list becomes IN (0), so the statement stays valid and does not widen to every
        // subscriber.
        statement += " AND subs.id IN (" + (list.empty() ? std::string("0") : list) + ") ";
    }
    // Sorting by name fixes the item order, and with it the running numbers in the file.
    statement += " Order By Nev";
    Result r = SQL(statement);
    std::vector<Subscriber> subs;
    // Result rows are numbered from 1 up to LASTREC.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        Subscriber s;
        s.id = row.FIELDGET("Pkod").integer();
        s.name = row.text("Nev");
        s.street = row.text("Utca") + " " + row.text("Hsz");
        s.account = row.text("BSzla");
        s.limit = row.num("Limit_");
        s.start = row.FIELDGET("Kezd").date();
        s.end = row.FIELDGET("Veg").date();
        subs.push_back(std::move(s));
    }
    return subs;
}

std::string dotted(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy.MM.dd")).toStdString() : std::string("-");
}

// Why a subscriber with a debt gets no item ("" when it gets one).
std::string skipReason(const Subscriber &s, long long debt, const QDate &due)
{
    // Checked first because the customer id field holds only "ID" plus six digits.
    if (s.id < 0 || s.id > 999999)
        return "az azonosító nem fér el \"ID\" + hat számjegyben";
    // For example, a debt of 12 500 against a limit of 10 000 is skipped; a limit of 0 never
    // causes a skip.
    if (s.limit > 0 && double(debt) > s.limit)
        return "a tartozás (" + groupedForint(debt).toStdString() + " Ft) meghaladja a felhatalmazás limitjét ("
               + groupedForint(std::llround(s.limit)).toStdString() + " Ft)";
    // The mandate must cover the due date itself: a start after it or an end before it causes a
    // skip.
    if ((s.start.isValid() && s.start > due) || (s.end.isValid() && s.end < due))
        return "a felhatalmazás érvényessége (" + dotted(s.start) + " - " + dotted(s.end)
               + ") nem fedi a fizetési határidőt";
    return {};
}

const UgiroBankRow *findBank(const std::vector<UgiroBankRow> &banks, const std::string &id)
{
    for (const UgiroBankRow &b : banks)
        if (b.Id == id)
            return &b;
    return nullptr;
}

}  // namespace

std::vector<UgiroBankRow> BANKFILL()
{
    Result r = SQL("Select Id, Name, Bankszla, BankUgiro From banks Order By Name");
    std::vector<UgiroBankRow> banks;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        banks.push_back({NUMTEXT(row.num("Id")), row.text("Name"), row.text("Bankszla"), row.text("BankUgiro")});
    }
    return banks;
}

std::string ugiroBankId()
{
    // A non-blank setting wins even if no bank has that id; ugiroFile then reports the bank as
    // missing.
    const std::string setting = trim(SQLERTEKKER("1", "UgiroBank"));
    if (!setting.empty())
        return setting;
    Result r = SQL("Select Id From banks Where Name LIKE 'OTP%' Order By Name Limit 1");
    return r.LASTREC() > 0 ? NUMTEXT(r.GETROW(1).num("Id")) : std::string();
}

std::string NAPISORSZ()
{
    // Read, increment and write all happen under one exclusive flock on the same descriptor, so
    // concurrent callers on this file are serialized.
    const QString path = homePath("Ktv.Ini");
    // O_CREAT lets the first run create Ktv.Ini; an empty file parses to no lines and takes the
    // new-section branch below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return {};
    std::string result;
    // If the lock cannot be taken, nothing is read or written and "" is returned.
    if (::flock(fd, LOCK_EX) == 0) {
        std::string text;
        if (readAll(fd, text)) {
            IniText ini = parseIni(text);
            const auto [keyLine, sectionEnd] = findKey(ini, "info", "napisorsz");
            const int value = storedSequence(ini, keyLine);
            // The stored value stays one ahead of the returned one: reading 7 returns "07" and
            // stores 8.
            const std::string next = "Napisorsz=" + digits(value + 1, 2);
            if (keyLine >= 0) {
                ini.lines[size_t(keyLine)] = next;
            } else if (sectionEnd >= 0) {
                ini.lines.insert(ini.lines.begin() + sectionEnd, next);
            } else {
                // A blank line separates the new section from existing text.
                if (!ini.lines.empty() && !trim(ini.lines.back()).empty())
                    ini.lines.push_back("");
                ini.lines.push_back("[Info]");
                ini.lines.push_back(next);
            }
            std::string out;
            for (const std::string &line : ini.lines)
                out += line + ini.eol;
            // The number is handed out only when the whole text was written and synced.
            if (writeAll(fd, out))
                result = digits(value, 2);
        }
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return result;
}

std::string collectionFileBytes(const CollectionHeader &h, const QDate &due, const std::vector<CollectionItem> &items)
{
    const std::string crlf = "\r\n";
    // Header record 01: initiator, creation date, sequence, bank account, the day after creation,
    // "KTV", the right-aligned company name, and 70 blanks.
    std::string text = "01BESZED0" + field(h.initiator, 13) + ymd(h.created) + "00" + field(h.sequence, 2)
                       + field(h.bankAccount, 24) + ymd(h.created.addDays(1)) + "KTV" + rightField(h.companyName, 35)
                       + std::string(70, ' ') + crlf;
    long long total = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const CollectionItem &item = items[i];
        // Item record 02: a running number from 1, the due date, the amount zero-filled to 10
        // digits, the account, the ID-form customer id, the name, the street, and the name again.
        text += "02" + digits(static_cast<long long>(i + 1), 6) + ymd(due) + digits(item.amount, 10) + field(item.account, 24)
                + field(customerId(item.subId), 24) + field(item.name, 35) + field(item.street, 35)
                + field(item.name, 35) + std::string(70, ' ') + crlf;
        total += item.amount;
    }
    // Trailer 03: for example, 3 items totalling 3 000 give "03" + "000003" + "0000000000003000".
    text += "03" + digits(static_cast<long long>(items.size()), 6) + digits(total, 16) + crlf;
    // The text is built in UTF-8 and converted only here, so all the widths above are in
    // characters.
    return toCp1250(text);
}

QString collectionPath(const QString &folder)
{
    // The name depends only on the current year and month, so a second run in the same month
    // targets the same file, which ugiroFile refuses unless replace is set.
    return QDir(folder).filePath("KU" + QDate::currentDate().toString(QStringLiteral("yyyyMM")) + ".OTP");
}

QString groupedForint(long long amount)
{
    // Trace for -1234567: digits "1234567"; a blank inserted at 4 gives "1234 567", at 1 gives "1
    // 234 567"; then the "-" is prefixed.
    QString digitsText = QString::number(std::llabs(amount));
    for (int i = digitsText.size() - 3; i > 0; i -= 3)
        digitsText.insert(i, ' ');
    return (amount < 0 ? "-" : "") + digitsText;
}

std::string skipLine(const UgiroSkip &skip)
{
    return std::to_string(skip.subId) + " " + skip.name + ": " + skip.reason;
}

std::optional<std::vector<long long>> parseSubIdList(const QString &text)
{
    std::vector<long long> ids;
    for (const QString &part : text.split(',')) {
        const QString t = part.trimmed();
        // Empty pieces are skipped, so "12,,34" and a trailing comma are accepted.
        if (t.isEmpty())
            continue;
        bool ok = false;
        const long long id = t.toLongLong(&ok);
        // Zero, a negative number or a non-number rejects the whole list.
        if (!ok || id <= 0)
            return std::nullopt;
        ids.push_back(id);
    }
    // A list with no ids at all is also rejected, so a returned list is never empty.
    if (ids.empty())
        return std::nullopt;
    return ids;
}

UgiroResult ugiroFile(const UgiroRequest &request)
{
    UgiroResult out;
    // Only due dates after today are accepted; callers may check earlier, but this check holds for
    // every caller.
    if (!request.due.isValid() || request.due <= QDate::currentDate()) {
        out.error = QStringLiteral("A fizetési határidő nagyobb kell legyen a napi dátumnál!");
        return out;
    }
    const std::string bankId = request.bankId.empty() ? ugiroBankId() : request.bankId;
    const std::vector<UgiroBankRow> banks = BANKFILL();
    const UgiroBankRow *bank = findBank(banks, bankId);
    if (!bank) {
        out.error = QStringLiteral("Nincs beállítva a csoportos beszedés bankja (UgiroBank)!");
        return out;
    }
    const QString folder = request.folder.isEmpty() ? drivePath("OTP\\IMPORT") : request.folder;
    if (!ensureFolder(folder)) {
        out.error = QStringLiteral("A mentés helye nem hozható létre: ") + folder;
        return out;
    }
    out.path = collectionPath(folder);
    // Checked before the sequence number is drawn, so a refused run does not advance Ktv.Ini.
    if (QFileInfo::exists(out.path) && !request.replace) {
        out.fileExists = true;
        out.error = QStringLiteral("A fájl már létezik: ") + out.path;
        return out;
    }
    // Drawn before any subscriber is read, so a later write failure still leaves this number used.
    out.sequence = NAPISORSZ();
    if (out.sequence.empty()) {
        out.error = QStringLiteral("A napi sorszám nem írható: ") + homePath("Ktv.Ini");
        return out;
    }

    // Company data is loaded on demand when the global array or its first line is empty.
    if (G.CEGTOMB.isEmpty() || G.CEGTOMB.first().isEmpty())
        SQLTOMBTOLT("1");
    const CollectionHeader header{bank->BankUgiro, QDate::currentDate(), out.sequence, bank->Bankszla,
                                  G.CEGTOMB.isEmpty() ? std::string() : G.CEGTOMB.first().toStdString()};
    const std::vector<Subscriber> subs = collectedSubscribers(bankId, request.only);
    std::vector<CollectionItem> items;
    for (size_t i = 0; i < subs.size(); ++i) {
        const Subscriber &s = subs[i];
        if (request.progress)
            request.progress(int(i), int(subs.size()));
        // Zero and credit balances produce no item and are not listed as skipped.
        const double balance = egyenlegForint(EGYENLEG(std::to_string(s.id)).egyenleg);
        if (balance >= 0)
            continue;
        // The debt is rounded to whole forints; for example, a balance of -1234.6 gives 1235.
        const long long debt = std::llround(-balance);
        if (const std::string reason = skipReason(s, debt, request.due); !reason.empty()) {
            out.skipped.push_back({s.id, s.name, reason});
            continue;
        }
        items.push_back({s.id, debt, s.account, s.name, s.street});
        out.total += debt;
    }
    // The final call reports completion even when no subscriber was selected.
    if (request.progress)
        request.progress(int(subs.size()), int(subs.size()));
    out.items = int(items.size());

    // QSaveFile replaces the target only on commit, so a failed run leaves an existing file as it
    // was.
    QSaveFile file(out.path);
    const std::string bytes = collectionFileBytes(header, request.due, items);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())
        || !file.commit()) {
        out.error = QStringLiteral("A fájl nem írható: ") + out.path;
        return out;
    }
    out.written = true;
    // Skips are logged only after the file was written.
    for (const UgiroSkip &s : out.skipped)
        SQLLOG("Kihagyva (" + QFileInfo(out.path).fileName().toStdString() + "): " + skipLine(s), "UGIRO.log");
    return out;
}

}  // namespace kelvos
