#pragma once
// The direct-debit collection ("UGIRO", "BESZED" message): the bank list, the
// workstation's daily sequence number, the collection file and its window.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvos {

struct UgiroBankRow {
    std::string Id, Name, Bankszla, BankUgiro;
};

// The bank register by name.
std::vector<UgiroBankRow> BANKFILL();

// The bank register Id the collection goes through: the setting "UgiroBank",
// else the first bank by name beginning "OTP"; "" when there is none.
std::string ugiroBankId();

// The next sequence number of this workstation ("Napisorsz" in section [Info]
// of "Ktv.Ini" in the working folder), two digits: 01 ... 98, then 00, 01, ...
// The file is locked while it is read and written, so two runs on one computer
// never draw the same number. "" when the file cannot be written.
std::string NAPISORSZ();

// ---- The collection file, byte for byte
struct CollectionHeader {
    std::string initiator;     // the bank's BankUgiro
    QDate created;             // today
    std::string sequence;      // two digits
    std::string bankAccount;   // the bank's Bankszla
    std::string companyName;   // first line of the company data
};
struct CollectionItem {
    long long subId = 0;
    long long amount = 0;      // whole forints
    std::string account, name, street;
};
// The records in Windows-1250, CR LF after each; texts cut to their width.
std::string collectionFileBytes(const CollectionHeader &header, const QDate &due,
                                const std::vector<CollectionItem> &items);

// ---- Generating the collection ("START" without a window)
struct UgiroRequest {
    QDate due;
    QString folder;                                // default: the drive's "OTP\IMPORT"
    std::optional<std::vector<long long>> only;    // only these subscribers
    bool replace = false;                          // an existing "KU..." file may be replaced
    std::string bankId;                            // default: ugiroBankId()
    std::function<void(int done, int total)> progress;
};
struct UgiroSkip {
    long long subId = 0;
    std::string name, reason;
};
struct UgiroResult {
    bool written = false;
    bool fileExists = false;   // refused because the file exists and replace was not given
    QString path, error;
    std::string sequence;
    int items = 0;
    long long total = 0;
    std::vector<UgiroSkip> skipped;
};
// The file path of today's collection in `folder`.
QString collectionPath(const QString &folder);
// Checks the due date, draws a sequence number, selects the subscribers with a
// mandate at the bank and a debt, and writes the file; each skipped subscriber
// also goes into the log "UGIRO.log".
UgiroResult ugiroFile(const UgiroRequest &request);

// "<id> <name>: <reason>", as listed and logged.
std::string skipLine(const UgiroSkip &skip);

// A subscriber id list as typed ("12, 34"): whole numbers only; nothing when
// any entry is not one.
std::optional<std::vector<long long>> parseSubIdList(const QString &text);

// "1 234 567": whole forints with blanks between thousands.
QString groupedForint(long long amount);

// ---- The window
// Opens "WUgiro".
void UGIROTKSZ();
// Handlers of the open window.
void ONCLICK_UGIROSTART();
void ONCHANGE_BANKVAL();
void ONCLICK_CHECKLISTA();

}  // namespace kelvos
