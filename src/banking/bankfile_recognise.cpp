// The sources, the operator's accounts, and recognising a file and its date.
#include "banking/bankfile.h"

#include "banking/bankfile_detail.h"
#include "platform/text.h"
#include "shell/rendszer.h"

namespace kelvos {

using bankfile::span;

// Built once on first use. Because it is a static const vector, the pointers returned by the
// lookups below stay valid for the whole run.
const std::vector<BankSource> &bankSources()
{
    static const std::vector<BankSource> sources = {
        {2, "BÓLYI TKSZ", "boly", "BÓLYI ", RecordKind::Statement},
        {3, "MOHÁCS TKSZ", "mohacs", "MOHÁCS", RecordKind::Statement},
        {4, "MECSEKVIDÉKE TKSZ", "mecsek", "MECSEK", RecordKind::Statement},
        {5, "BOROTA TKSZ", "borota", "BOROTA", RecordKind::Statement},
        {11, "UGIRO BÓLY", "ugiro_boly", "UGIRO ", RecordKind::DirectDebitAnswer},
        {12, "OTP", "otp", "OTP", RecordKind::Statement},
        {13, "UGIRO OTP", "ugiro_otp", "UGROTP", RecordKind::DirectDebitAnswer},
        {14, "SÁRGA CSEKK", "sarga_csekk", "SCSEKK", RecordKind::PostalCheque},
        {15, "SimplePay", "simplepay", "Simple", RecordKind::CardPayment},
    };
    return sources;
}

// Linear search by id; null when no source has it.
const BankSource *bankSourceById(int bankId)
{
    for (const BankSource &s : bankSources())
        if (s.bankId == bankId)
            return &s;
    return nullptr;
}

const BankSource *bankSourceByName(std::string_view name)
{
    // Both sides are trimmed and uppercased with huUpper, so " sárga csekk " matches "SÁRGA
    // CSEKK". An empty or all-blank name gives null.
    const std::string wanted = huUpper(trim(name));
    if (wanted.empty())
        return nullptr;
    for (const BankSource &s : bankSources())
        if (huUpper(s.name) == wanted)
            return &s;
    return nullptr;
}

namespace {

// Expects the setting's value in the form "{a|b|c}". For example, "{ 1177 | |1234}" gives ["1177",
// "1234"], while a value without both braces gives an empty list.
std::vector<std::string> accountList(const char *key)
{
    const std::string value = trim(SQLERTEKKER("1", key));
    if (value.size() < 2 || value.front() != '{' || value.back() != '}')
        return {};
    std::vector<std::string> accounts;
    const std::string inner = value.substr(1, value.size() - 2);
    size_t from = 0;
    // The `<=` test lets the item after the last bar be read. For "{}" the loop runs once, finds
    // an empty item and adds nothing.
    while (from <= inner.size()) {
        const size_t bar = inner.find('|', from);
        const std::string item = trim(inner.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (!item.empty())
            accounts.push_back(item);
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    return accounts;
}

bool containsAny(std::string_view line, const std::vector<std::string> &needles)
{
    for (const std::string &n : needles)
        if (!n.empty() && line.find(n) != std::string_view::npos)
            return true;
    return false;
}

// Positions of a date in the first line, in the file list's form "yyyy.mm.dd.".
std::string dottedDate(std::string_view line, int yearFrom, std::string_view yearPrefix = {})
{
    // With a prefix the year is two digits led by the prefix. A cheque line starting "240315" with
    // prefix "20" gives "2024.03.15.", while a statement line with "20240315" at column 86 gives
    // the same without a prefix.
    const int yearLength = yearPrefix.empty() ? 4 : 2;
    const std::string_view year = span(line, yearFrom, yearFrom + yearLength - 1);
    const std::string_view month = span(line, yearFrom + yearLength, yearFrom + yearLength + 1);
    const std::string_view day = span(line, yearFrom + yearLength + 2, yearFrom + yearLength + 3);
    // A line too short for the whole date gives "". The characters are not checked for digits.
    if (year.size() != size_t(yearLength) || month.size() != 2 || day.size() != 2)
        return {};
    return std::string(yearPrefix) + std::string(year) + "." + std::string(month) + "." + std::string(day) + ".";
}

std::string statementType(std::string_view line, const OwnAccounts &a)
{
    // Later matches overwrite earlier ones. When a line holds accounts of several sources, OTP
    // wins over MECSEK, MOHÁCS, BOROTA and BÓLYI, in that order. The "Bólyi" text is searched in
    // the UTF-8 form of the line.
    std::string type;
    if (containsAny(line, a.bolyi) || fromCp1250(line).find("Bólyi") != std::string::npos)
        type = "BÓLYI TKSZ";
    if (containsAny(line, a.borota))
        type = "BOROTA TKSZ";
    if (containsAny(line, a.mohacs))
        type = "MOHÁCS TKSZ";
    if (containsAny(line, a.mecsek))
        type = "MECSEKVIDÉKE TKSZ";
    if (containsAny(line, a.otp))
        type = "OTP";
    return type;
}

std::string otpStatementType(std::string_view line, const OwnAccounts &a)
{
    // Only the first 8 characters of each OTP account are searched for, and accounts shorter than
    // 8 are ignored.
    for (const std::string &account : a.otp)
        if (account.size() >= 8 && line.find(account.substr(0, 8)) != std::string_view::npos)
            return "OTP";
    return {};
}

// The folder kind of a path: the last folder (and the one above it for "EXPORT").
enum class Folder { Other, Bank, OtpExport, Ugiro, SimplePay };

// The last part is the file name, so parts.size()-2 is the folder holding it. EXPORT counts only
// when its own parent is OTP.
Folder folderOf(const std::vector<std::string> &parts)
{
    if (parts.size() < 2)
        return Folder::Other;
    const std::string dir = huUpper(parts[parts.size() - 2]);
    if (dir == "BANK")
        return Folder::Bank;
    if (dir == "UGIRO")
        return Folder::Ugiro;
    if (dir == "OTP_SIMPLEPAY")
        return Folder::SimplePay;
    if (dir == "EXPORT" && parts.size() >= 3 && huUpper(parts[parts.size() - 3]) == "OTP")
        return Folder::OtpExport;
    return Folder::Other;
}

// Both separators split the path, and repeated or leading separators leave no empty parts.
std::vector<std::string> pathParts(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// Characters 8-11, 12-13 and 14-15 of a card payment export's name as "yyyy-mm-dd".
std::string cardFileDate(std::string_view name)
{
    // A name whose characters 8-15 are "20240315" gives "2024-03-15", a dashed form unlike the
    // dotted dates of the other kinds.
    const std::string_view y = span(name, 8, 11), m = span(name, 12, 13), d = span(name, 14, 15);
    if (y.size() != 4 || m.size() != 2 || d.size() != 2)
        return {};
    return std::string(y) + "-" + std::string(m) + "-" + std::string(d);
}

}  // namespace

OwnAccounts ownAccountsFromSettings()
{
    // The order must follow the member order of OwnAccounts: BOLYI, BOROTA, MOHACS, MECSEK, OTP.
    return {accountList("StmSzamla_BOLYI"), accountList("StmSzamla_BOROTA"), accountList("StmSzamla_MOHACS"),
            accountList("StmSzamla_MECSEK"), accountList("StmSzamla_OTP")};
}

FileRecognition recogniseBankFile(std::string_view path, std::string_view firstLine, const OwnAccounts &accounts)
{
    const std::vector<std::string> parts = pathParts(path);
    // An empty path gives a recognition with no type.
    if (parts.empty())
        return {};
    const std::string name = parts.back();
    const size_t dot = name.rfind('.');
    // The extension is uppercased, so ".stm" and ".STM" are alike. A name without a dot has no
    // extension.
    const std::string ext = dot == std::string::npos ? std::string() : huUpper(name.substr(dot + 1));
    const Folder folder = folderOf(parts);

    const auto statement = [&] { return FileRecognition{statementType(firstLine, accounts), dottedDate(firstLine, 86), {}}; };
    const auto cheque = [&] {
        FileRecognition r{"SÁRGA CSEKK", dottedDate(firstLine, 1, "20"), {}};
        // The length test trims both ends, unlike the record check's right trim. The type is still
        // returned with the note, so the caller can show the header before refusing the file.
        if (trim(firstLine).size() != 127)
            r.note = " #HIBA (Elso sor nem 127 chr hosszú)";
        return r;
    };
    const auto answer = [&](const char *type) { return FileRecognition{type, dottedDate(firstLine, 23), {}}; };
    const auto card = [&] { return FileRecognition{"SimplePay", cardFileDate(name), {}}; };

    // A known folder decides alone. A file with another extension there is not recognised, rather
    // than falling through to the extension rules below; for example, a .CSV file in BANK gives no
    // type.
    switch (folder) {
    case Folder::Bank:
        return ext == "STM" ? statement() : FileRecognition{};
    case Folder::OtpExport:
        if (ext == "CHQ")
            return cheque();
        if (ext == "STM")
            return {otpStatementType(firstLine, accounts), dottedDate(firstLine, 86), {}};
        if (ext == "FIN")
            return answer("UGIRO OTP");
        return {};
    case Folder::Ugiro:
        return ext == "142" ? answer("UGIRO BÓLY") : FileRecognition{};
    case Folder::SimplePay:
        return ext == "CSV" ? card() : FileRecognition{};
    case Folder::Other:
        break;
    }
    // Outside the known folders the extension alone decides.
    if (ext == "STM")
        return statement();
    if (ext == "CHQ")
        return cheque();
    if (ext == "142")
        return answer("UGIRO BÓLY");
    if (ext == "FIN")
        return answer("UGIRO OTP");
    if (ext == "CSV")
        return card();
    return {};
}

// The date is taken from the source kind, so it also works when the type is forced rather than
// recognised. Card exports take it from the file name.
std::string bankFileDate(const BankSource &source, std::string_view path, std::string_view firstLine)
{
    const std::vector<std::string> parts = pathParts(path);
    switch (source.kind) {
    case RecordKind::Statement:
        return dottedDate(firstLine, 86);
    case RecordKind::DirectDebitAnswer:
        return dottedDate(firstLine, 23);
    case RecordKind::PostalCheque:
        return dottedDate(firstLine, 1, "20");
    case RecordKind::CardPayment:
        return parts.empty() ? std::string() : cardFileDate(parts.back());
    }
    return {};
}

}  // namespace kelvos
