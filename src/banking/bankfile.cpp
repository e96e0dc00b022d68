// Reading a payment file and what the import makes of each of its lines.
#include "banking/bankfile.h"

#include "banking/bankfile_detail.h"
#include "data/sqlfunc.h"
#include "platform/text.h"

#include <QCryptographicHash>
#include <set>

namespace kelvos {

// Reads a payment file and plans what the import does with each of its lines, then builds the log
// texts and the insert for a planned line. splitBankFile cuts the bytes into numbered lines,
// importRecord turns each into the file form, and recordFormat picks the BankRecordFormat for the
// bank code. planBankFile runs each line through that format and the DepositLookup, and hashes
// every record with MD5. insertDeposit writes one planned line, using the values and hash that
// planBankFile stored in it.
std::vector<BankFileLine> splitBankFile(std::string_view bytes)
{
    std::vector<BankFileLine> lines;
    std::string current;
    bool pending = false;
    for (char c : bytes) {
        // Bytes after 1A are ignored; text already read on that line is still kept, as an
        // unterminated line.
        if (c == '\x1A')
            break;
        if (c == '\n') {
            lines.push_back({int(lines.size()) + 1, current, true});
            current.clear();
            pending = false;
        } else if (c != '\r') {
            current += c;
            pending = true;
        }
    }
    if (pending)
        lines.push_back({int(lines.size()) + 1, current, false});
    return lines;
}

std::string firstLineOf(std::string_view bytes)
{
    std::string line;
    // Empty input, or input starting with a line feed or 1A, gives "".
    for (char c : bytes) {
        if (c == '\n' || c == '\x1A')
            break;
        if (c != '\r')
            line += c;
    }
    return line;
}

std::string importRecord(std::string_view line)
{
    std::string record(line);
    // Each replacement is one byte for one byte, so fixed-width byte positions stay the same.
    for (char &c : record)
        if (c == '"' || c == '\'')
            c = '#';
    return record;
}

std::string STMDATE2C(std::string_view yyyymmdd)
{
    // The digit check keeps std::stoi from throwing on letters or signs.
    if (yyyymmdd.size() != 8 || !bankfile::allDigits(yyyymmdd))
        return {};
    const QDate date(std::stoi(std::string(yyyymmdd.substr(0, 4))), std::stoi(std::string(yyyymmdd.substr(4, 2))),
                     std::stoi(std::string(yyyymmdd.substr(6, 2))));
    // QDate rejects days that do not exist, such as month 13 or day 31 of a 30-day month, and
    // these give "".
    if (!date.isValid())
        return {};
    return date.toString("yyyy-MM-dd").toStdString();
}

const BankRecordFormat *recordFormat(int bankId)
{
    const BankSource *source = bankSourceById(bankId);
    if (!source)
        return nullptr;
    switch (source->kind) {
    case RecordKind::Statement:
        // Only codes 2 to 5 pass true; every other statement source passes false.
        return &bankfile::statementFormat(bankId >= 2 && bankId <= 5);
    case RecordKind::DirectDebitAnswer:
        return &bankfile::directDebitAnswerFormat();
    case RecordKind::PostalCheque:
        return &bankfile::postalChequeFormat();
    case RecordKind::CardPayment:
        return &bankfile::cardPaymentFormat();
    }
    // Reached only for a kind value outside the enum.
    return nullptr;
}

const char *decisionText(LineDecision decision)
{
    switch (decision) {
    case LineDecision::Header: return "fejléc";
    case LineDecision::Store: return "tárolandó";
    case LineDecision::Repeat: return "ismételt";
    case LineDecision::Empty: return "üres";
    case LineDecision::Skipped: return "kihagyva";
    case LineDecision::DuplicateRecordId: return "dupla stm_record_id";
    case LineDecision::Unterminated: return "sorvég nélkül";
    case LineDecision::AlreadyImported: return "duplikáció";
    }
    return "";
}

namespace {

std::string md5Hex(std::string_view text)
{
    return QCryptographicHash::hash(QByteArray(text.data(), qsizetype(text.size())), QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

}  // namespace

DepositLookup databaseLookup(bool withHashes)
{
    DepositLookup lookup;
    // The hash lookup is set only when withHashes is true; an empty function counts as "no", so
    // without it AlreadyImported never occurs.
    lookup.recordIdStored = [](const std::string &id) {
        return SQLKERES("bank_deposits", "stm_record_id=" + sqlQuote(id));
    };
    if (withHashes)
        lookup.hashStored = [](const std::string &hash) { return SQLKERES("bank_deposits", "hash=" + sqlQuote(hash)); };
    return lookup;
}

FilePlan planBankFile(std::string_view bytes, int bankId, const DepositLookup &lookup, const QDate &importDay)
{
    FilePlan plan;
    const BankRecordFormat *format = recordFormat(bankId);
    // An unknown bank code gives a plan with no lines and no malformations.
    if (!format)
        return plan;
    // seenRecords takes every line, the header and skipped lines included; idsOfThisFile takes ids
    // only from lines decided Store.
    std::set<std::string> seenRecords, idsOfThisFile;
    for (const BankFileLine &line : splitBankFile(bytes)) {
        PlannedLine p;
        p.number = line.number;
        p.record = importRecord(line.text);
        p.hash = md5Hex(format->toUtf8(p.record));
        // Inserting before the decision means a payment line equal to any earlier line, even the
        // header, counts as a repeat.
        const bool repeat = !seenRecords.insert(p.record).second;
        if (line.number == 1) {
            p.decision = LineDecision::Header;
        } else if (!line.terminated) {
            p.decision = LineDecision::Unterminated;
        } else if (format->isEmpty(p.record)) {
            p.decision = LineDecision::Empty;
        } else if (!format->isPaymentRecord(p.record)) {
            p.decision = LineDecision::Skipped;
        } else if (std::string why = format->malformation(p.record); !why.empty()) {
            plan.malformations.push_back({line.number, why});
            p.decision = LineDecision::Skipped;
        } else {
            p.values = format->values(p.record, importDay);
            // Only the first occurrence of a record is checked against stored hashes; a repeat is
            // neither hash-checked nor id-checked.
            if (!repeat && lookup.hashStored && lookup.hashStored(p.hash))
                p.decision = LineDecision::AlreadyImported;
            else if (repeat)
                p.decision = LineDecision::Repeat;
            else if (format->refusesKnownRecordId()
                     && (idsOfThisFile.count(p.values.stmRecordId)
                         || (lookup.recordIdStored && lookup.recordIdStored(p.values.stmRecordId))))
                p.decision = LineDecision::DuplicateRecordId;
            else
                p.decision = LineDecision::Store;
            // DuplicateRecordId and Repeat lines add no id, so only stored ids block later lines.
            if (p.decision == LineDecision::Store)
                idsOfThisFile.insert(p.values.stmRecordId);
        }
        plan.lines.push_back(std::move(p));
    }
    return plan;
}

std::vector<std::string> lineNotes(const PlannedLine &line)
{
    std::vector<std::string> notes;
    if (line.decision == LineDecision::Empty)
        notes.push_back(": empty: ");
    if (line.decision == LineDecision::DuplicateRecordId)
        notes.push_back(": dupla stm_record_id: " + line.values.stmRecordId);
    // Header, Skipped, Unterminated and AlreadyImported lines give no notes.
    if (line.decision == LineDecision::Store || line.decision == LineDecision::Repeat)
        notes.insert(notes.end(), line.values.notes.begin(), line.values.notes.end());
    return notes;
}

std::string depositLogLine(std::string_view note, std::string_view archiveName, std::string_view typeName,
                           std::string_view record)
{
    // No separator follows the date and time; the notes supply their own leading ": ".
    return DATETIME() + std::string(note) + " - " + std::string(archiveName) + " - " + std::string(typeName)
           + " CSV: " + std::string(record);
}

long long insertDeposit(const PlannedLine &line, const BankSource &source, std::string_view archiveName)
{
    const BankRecordFormat *format = recordFormat(source.bankId);
    // An unknown bank code gives 0, the same as a failed insert.
    if (!format)
        return 0;
    // Built here rather than through SQLBE, which trims texts: the record is stored as read,
    // so that its MD5 on the server equals `hash`.
    const DepositValues &v = line.values;
    // A csvRecord from the values is preferred; otherwise the UTF-8 form of the file form is
    // stored, which is the text that line.hash was computed from.
    const std::string record = v.csvRecord.empty() ? format->toUtf8(line.record) : v.csvRecord;
    std::string statement = "INSERT INTO bank_deposits SET bank_id=" + std::to_string(source.bankId)
                            + ", bank=" + sqlQuote(source.name) + ", csvrecord=" + sqlQuote(record)
                            + ", filename=" + sqlQuote(archiveName) + ", hash=" + sqlQuote(line.hash)
                            + ", created=NOW(), stm_record_id=" + sqlQuote(v.stmRecordId)
                            + ", amount=" + NUMTEXT(v.amount) + ", deposit_date="
                            + (v.depositDate.empty() ? std::string("NULL") : sqlQuote(v.depositDate))
                            + ", sub_id=" + std::to_string(v.subId);
    // Only Repeat lines set a status; every other decision leaves the column to its default.
    if (line.decision == LineDecision::Repeat)
        statement += ", status='already_payed'";
    Result r = SQL(statement);
    return (long long)r.insertId();
}

}  // namespace kelvos
