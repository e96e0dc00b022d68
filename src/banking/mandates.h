#pragma once
// Direct-debit mandate notifications ("*.FKI" in the drive's "OTP\EXPORT"):
// reading their "03" records and switching the subscribers' payment method.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace kelvos {

struct MandateRecord {
    int line = 0;             // line number in the file
    std::string subId;        // positions 27-32 as they stand (trimmed)
    std::string address, name, account, remark, operation;
    std::string start, end;   // "YYYY-MM-DD", or "" for none (also for an invalid date)
    std::string limit;        // "0", "999999" or the limit in forints
    std::string mandateDate;  // "YYYY-MM-DD" or "-"
};

struct MandateFile {
    std::vector<MandateRecord> records;
    std::string error;  // "N. sor: reason" when the file is malformed (then it is refused whole)
};

// The "03" records of a mandate file (Windows-1250; line feed ends a line,
// carriage return ignored, byte 1A ends the file).
MandateFile UGYFATOMB(const QString &path);

// What became of one record.
struct MandateOutcome {
    MandateRecord record;
    QString file;
    std::string result;  // "feldolgozva", "hiányzó ügyfél", "hibás azonosító"
};
struct MandateRun {
    std::vector<MandateOutcome> outcomes;
    QStringList refused;     // "<file>: N. sor: reason" or "<file>: reason"; those files stay
    int processed = 0, errors = 0, files = 0;
    QString message;         // the closing message (also in "UGIRO.log")
    bool failed() const { return errors > 0 || !refused.isEmpty(); }
};

// The waiting mandate files, by name.
QStringList waitingMandateFiles();
// Applies the given files, each in one transaction, and moves each applied
// file to "bank\kesz\ugiro_otp_felh"; a file gone meanwhile (another
// workstation took it) is skipped. Writes "UGIRO_ERROR.log" and "UGIRO.log".
MandateRun processMandateFiles(const QStringList &files);
// The messages of a run: each refused file, then the closing message.
void showMandateRun(const MandateRun &run);
// Processes every waiting mandate file (nothing when none waits).
void UGIROUGYFELNEW();

}  // namespace kelvos
