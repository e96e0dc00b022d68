#pragma once
// The payment files of the banks, the post and the card payment provider:
// the sources, recognising a file and its date, reading it into lines, and
// one record format per kind behind one interface (what a record holds, when
// it is malformed, what the import stores of it, its fields by name).
//
// Fixed-width positions are byte positions of the Windows-1250 file (from 1);
// the card payment export is UTF-8. "File form" below means the record as the
// file holds it, with every double quote and apostrophe replaced by "#".

#include <QDate>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvos {

enum class RecordKind { Statement, DirectDebitAnswer, PostalCheque, CardPayment };

struct BankSource {
    int bankId;
    const char *name;         // `bank` and the type name of the file list
    const char *archiveCode;  // folder under "Bank\kesz"
    const char *paymentType;  // `tipus` of the payment document
    RecordKind kind;
};

// The sources in the order of their codes (2-5, 11-15).
const std::vector<BankSource> &bankSources();
const BankSource *bankSourceById(int bankId);
// By type name, letter case ignored ("" and unknown names: none).
const BankSource *bankSourceByName(std::string_view name);

// The operator's own accounts (16 digits) by which statement files are recognised.
struct OwnAccounts {
    std::vector<std::string> bolyi, borota, mohacs, mecsek, otp;
};
// From the settings lists StmSzamla_BOLYI, _BOROTA, _MOHACS, _MECSEK and _OTP
// (a missing or malformed list gives no account, quietly).
OwnAccounts ownAccountsFromSettings();

struct FileRecognition {
    std::string typeName;  // "" when not recognised
    std::string fileDate;  // as the file list shows it; "" when the file holds none
    std::string note;      // " #HIBA (...)" appended to the name shown
    bool importable() const { return !typeName.empty() && note.empty(); }
};
// Recognises a file by its folder ("Bank", "OTP\EXPORT", "Ugiro",
// "OTP_SimplePay", letter case ignored), else by its extension alone, and by
// its first line (without the line end). `path` may use "/" or "\".
FileRecognition recogniseBankFile(std::string_view path, std::string_view firstLine, const OwnAccounts &accounts);
// The file date as the file list shows it for a file read as `source`.
std::string bankFileDate(const BankSource &source, std::string_view path, std::string_view firstLine);

// ---- Reading a file
struct BankFileLine {
    int number = 0;            // from 1
    std::string text;          // the line's bytes, carriage returns dropped
    bool terminated = true;    // false for a last line without a line feed
};
// A line feed ends a line, carriage returns are dropped, the byte 1A ends the file.
std::vector<BankFileLine> splitBankFile(std::string_view bytes);
// The first line of the file (without its end).
std::string firstLineOf(std::string_view bytes);
// The record of a line: every double quote and apostrophe replaced by "#".
std::string importRecord(std::string_view line);

// "yyyymmdd" as "YYYY-MM-DD"; "" when it is blank or not a valid date.
std::string STMDATE2C(std::string_view yyyymmdd);

// ---- Record formats
struct RecordField {
    std::string name, value, remark;
};

// What the import stores of a record besides the columns every insert sets.
struct DepositValues {
    std::string stmRecordId;
    double amount = 0;
    std::string depositDate;  // YYYY-MM-DD, "" is stored as NULL
    long long subId = 0;
    std::string csvRecord;    // UTF-8
    std::vector<std::string> notes;  // error log notes such as ": fillér: 45"
};

class BankRecordFormat {
public:
    virtual ~BankRecordFormat() = default;
    // The detail window's layout name ("STM rekord", ...).
    virtual const char *layoutName() const = 0;
    // The record as UTF-8 (the database's form) and back to the file form.
    virtual std::string toUtf8(std::string_view fileForm) const = 0;
    virtual std::string toFileForm(std::string_view utf8) const = 0;
    // True for a line too short to hold a record ("empty", logged, not stored).
    virtual bool isEmpty(std::string_view record) const = 0;
    // True for a line that holds a payment record of this kind (headers,
    // trailers and other states are skipped).
    virtual bool isPaymentRecord(std::string_view record) const = 0;
    // Why a payment record cannot be read; "" when it is sound. Called only
    // for lines that are neither empty nor skipped.
    virtual std::string malformation(std::string_view record) const = 0;
    virtual DepositValues values(std::string_view record, const QDate &importDay) const = 0;
    // The fields of a record that are not blank, named as the detail window names them.
    virtual std::vector<RecordField> fields(std::string_view record) const = 0;
    // True when a record whose stm_record_id is already stored is refused.
    virtual bool refusesKnownRecordId() const { return false; }
};

// The format of a source; nullptr for an unknown code.
const BankRecordFormat *recordFormat(int bankId);

// ---- What the import does with each line of one file
enum class LineDecision { Header, Store, Repeat, Empty, Skipped, DuplicateRecordId, Unterminated, AlreadyImported };
// "fejléc", "tárolandó", "ismételt", "üres", "kihagyva", "dupla stm_record_id",
// "sorvég nélkül", "duplikáció".
const char *decisionText(LineDecision decision);

struct PlannedLine {
    int number = 0;
    LineDecision decision = LineDecision::Skipped;
    std::string record;  // file form
    std::string hash;    // MD5 of the record's UTF-8 form, lower-case hex
    DepositValues values;  // for Store and Repeat
};
struct Malformation {
    int line = 0;
    std::string reason;
};
struct FilePlan {
    std::vector<PlannedLine> lines;
    std::vector<Malformation> malformations;  // any: the file is refused whole
};

// What the plan asks the database; empty functions answer "no".
struct DepositLookup {
    std::function<bool(const std::string &stmRecordId)> recordIdStored;
    std::function<bool(const std::string &hash)> hashStored;
};
// The database's answers (bank_deposits).
DepositLookup databaseLookup(bool withHashes);

// Every line of a file read as source `bankId`: the header, then each line's
// decision in the order the import takes them (a line already imported is
// refused by its hash before anything else; a repeat inside the file is
// stored as "already_payed" without the record id check; stm_record_ids
// stored earlier in the same file count as stored).
FilePlan planBankFile(std::string_view bytes, int bankId, const DepositLookup &lookup, const QDate &importDay);

// The error log's line for a note of a planned line: date and time, the
// note, the archive name, " - ", the type and " CSV: " + the record.
std::string depositLogLine(std::string_view note, std::string_view archiveName, std::string_view typeName,
                           std::string_view record);
// The notes the import logs for a line: ": empty: ", ": dupla stm_record_id: "
// + id, and the values' own notes.
std::vector<std::string> lineNotes(const PlannedLine &line);

// Inserts one stored line into bank_deposits (status "already_payed" for a
// repeat); the new row's id, 0 when the insert failed.
long long insertDeposit(const PlannedLine &line, const BankSource &source, std::string_view archiveName);

}  // namespace kelvos
