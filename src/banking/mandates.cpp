// Mandate notifications: the "03" records of "*.FKI" files switch the
// subscribers' payment method, account, limit and mandate dates.
#include "banking/mandates.h"

#include "banking/ugiro.h"
#include "data/eventlog.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "data/transaction.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvos {

namespace {

// Reads the "03" lines of mandate files and applies them to the subs table. UGYFATOMB splits a
// file into lines, refuses the whole file at the first malformed "03" line, and turns each good
// line into a MandateRecord by fixed byte positions. processMandateFiles runs applyFile on each
// file: one transaction in which each record is checked against subs and handed to applyRecord,
// then the file is renamed into the archive folder before the commit. The counts, outcomes and
// refusals feed closingMessage and showMandateRun. kShortestRecord is the length that every
// position read by malformed needs.
constexpr size_t kShortestRecord = 141;

// Bytes `from`-`to` (1-based, inclusive) of a Windows-1250 line as UTF-8, trimmed.
std::string slice(const std::string &line, size_t from, size_t to)
{
    // A line shorter than `from` gives ""; a line ending inside the range gives what is there,
    // because substr stops at the end. For example, slice(line, 27, 32) takes substr(26, 6).
    if (line.size() < from)
        return {};
    return trim(fromCp1250(line.substr(from - 1, to - from + 1)));
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// yyyymmdd as "YYYY-MM-DD"; "" for "00000000" and for a day that does not exist.
std::string isoDate(const std::string &ymd)
{
    // QDate rejects "00000000" and impossible days such as month 13, so both give "".
    const QDate d = QDate::fromString(QString::fromStdString(ymd), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string();
}

// Why a "03" line cannot be read ("" when it can).
std::string malformed(const std::string &line)
{
    // The checks run in this order and the first one that fails names the reason. Length comes
    // first so that every later substr, up to position 141, stays inside the line.
    if (line.size() < kShortestRecord)
        return "rövidebb " + std::to_string(kShortestRecord) + " karakternél";
    if (line[10] != 'U' && line[10] != 'T')
        return "ismeretlen művelet (11. karakter): " + line.substr(10, 1);
    // The three dates are start, end and mandate date. Digits that make no real day still pass
    // here and become "" in readRecord.
    if (!allDigits(line.substr(107, 8)) || !allDigits(line.substr(115, 8)) || !allDigits(line.substr(123, 8)))
        return "a dátum nem számjegyekből áll (108-131. karakter)";
    // The limit may be padded with blanks, so it is trimmed before the digit test. That test is
    // what keeps the std::stoll in readRecord from throwing.
    if (!allDigits(trim(line.substr(131, 10))))
        return "a limit nem szám (132-141. karakter)";
    return {};
}

MandateRecord readRecord(const std::string &line, int number)
{
    MandateRecord r;
    r.line = number;
    r.operation = line.substr(10, 1);
    r.subId = slice(line, 27, 32);
    r.account = slice(line, 49, 72);
    r.address = slice(line, 73, 106);
    r.start = isoDate(line.substr(107, 8));
    r.end = isoDate(line.substr(115, 8));
    r.mandateDate = isoDate(line.substr(123, 8));
    // Only the mandate date shows "-" when empty. Start and end stay "", so dateOrNull writes NULL
    // for them.
    if (r.mandateDate.empty())
        r.mandateDate = "-";
    // Leading zeros drop out: "0000050000" gives the limit "50000". A limit of 0, or of 999999 and
    // up, gets a fixed value and a remark that goes into the event log.
    const long long limit = std::stoll(trim(line.substr(131, 10)));
    if (limit == 0) {
        r.limit = "0";
        r.remark = "NINCS LIMIT!";
    } else if (limit >= 999999) {
        r.limit = "999999";
        r.remark = "TITKOS LIMIT!";
    } else {
        r.limit = std::to_string(limit);
    }
    // The name lies beyond kShortestRecord, so a 141-byte line gives an empty name, not a refusal.
    r.name = slice(line, 176, 209);
    return r;
}

std::string dateOrNull(const std::string &iso)
{
    return iso.empty() ? std::string("NULL") : sqlQuote(iso);
}

// The statements of one record; false when one of them failed.
bool applyRecord(const MandateRecord &r, const std::string &subId, const std::string &bankId)
{
    // subId has already been reduced to plain digits by applyFile, so it is joined into the
    // statement unquoted.
    const std::string common = ", bank_id=" + sqlQuote(bankId) + ", ugiro_limit=" + r.limit
                               + ", ugiro_start_date=" + dateOrNull(r.start) + ", ugiro_end_date=" + dateOrNull(r.end)
                               + " WHERE id=" + subId;
    const std::string tail = "Limit= " + r.limit + " Ft.; " + r.remark + "; Kezd.: " + r.start + "; Vég: " + r.end;
    // "U" switches the subscriber to BANK with the record's account, whatever the stored account
    // is.
    if (r.operation == "U") {
        if (SQL("UPDATE subs SET fizmod='BANK', bankszla=" + sqlQuote(r.account) + common).NETERR())
            return false;
        ESEMENYNAPLO("ugirougyfel", "UGIRO-FKI: Bankszámla átírva erre: " + r.account + "; Muvelet: " + r.operation
                                        + "; " + tail + "; Felhat.dátum: " + r.mandateDate + ";",
                     subId);
        return true;
    }
    // "T" cancels only when the stored account equals the record's. A subscriber on another
    // account, or with no row, is left untouched and still counts as processed.
    Result current = SQL("SELECT bankszla FROM subs WHERE id=" + subId);
    if (current.NETERR())
        return false;
    if (current.LASTREC() == 0 || current.GETROW(1).text("bankszla") != r.account)
        return true;
    if (SQL("UPDATE subs SET fizmod='CSEKK'" + common).NETERR())
        return false;
    ESEMENYNAPLO("ugirougyfel",
                 "UGIRO-FKI: Muvelet: " + r.operation + "; " + tail + "; Felhat.dátum:" + r.mandateDate + ";", subId);
    return true;
}

// The run is merged into MandateRun only when failure is empty and gone is false.
struct FileRun {
    std::vector<MandateOutcome> outcomes;
    std::vector<std::string> errorLog;
    int processed = 0, errors = 0;
    std::string failure;  // "" when the records were applied
    bool gone = false;    // the file vanished: another workstation took it
};

// Every early return leaves before the commit, so nothing of a failed file is committed and the
// file stays in its folder.
FileRun applyFile(const QString &path, const MandateFile &parsed, const QString &archive, const std::string &bankId)
{
    FileRun run;
    Transaction transaction;
    if (!transaction.started()) {
        run.failure = transaction.error();
        return run;
    }
    for (const MandateRecord &r : parsed.records) {
        MandateOutcome outcome{r, path, "feldolgozva"};
        // A bad or missing id is logged and counted, and the file goes on. Only a database failure
        // stops the file.
        if (!allDigits(r.subId)) {
            outcome.result = "hibás azonosító";
            run.errorLog.push_back("Wrong sub_id: #" + r.subId + " - (Renewed) File: " + archive.toStdString());
            ++run.errors;
        } else {
            // allDigits guarantees stoll succeeds; it drops leading zeros, so "000123" becomes
            // "123" for every statement and log line.
            const std::string subId = std::to_string(std::stoll(r.subId));
            Result found = SQL("SELECT id FROM subs WHERE id=" + subId);
            if (found.NETERR()) {
                run.failure = found.errorText();
                return run;
            }
            if (found.LASTREC() == 0) {
                outcome.result = "hiányzó ügyfél";
                run.errorLog.push_back("Missing sub_id: #" + subId + " - (Renewed) File: " + archive.toStdString());
                ++run.errors;
            } else if (!applyRecord(r, subId, bankId)) {
                run.failure = "az előfizető nem módosítható: " + subId;
                return run;
            } else {
                ++run.processed;
            }
        }
        run.outcomes.push_back(std::move(outcome));
    }
    // The move claims the file: when another workstation moved it first, this run is dropped.
    if (!QFile::rename(path, archive)) {
        run.gone = !QFileInfo::exists(path);
        run.failure = run.gone ? std::string() : "a fájl nem helyezhető át ide: " + archive.toStdString();
        return run;
    }
    // When the commit fails, the file is moved back and waits for the next run.
    if (transaction.commit() != CommitOutcome::Done) {
        QFile::rename(archive, path);
        run.failure = transaction.error().empty() ? std::string("a mentés nem sikerült") : transaction.error();
    }
    return run;
}

// errors counts only wrong or missing ids. Refused files do not change this message.
QString closingMessage(const MandateRun &run)
{
    if (run.errors > 0)
        return QStringLiteral("HIBA! HIBA! HIBA!\nA feldolgozás során hiba lépett fel a hiányzó ügyfél számok miatt! "
                              "Kérlek ellenorizd az UGIRO_ERROR.log fileban!\n")
               + QString::number(run.processed) + " rekord. Fileok száma: " + QString::number(run.files);
    return QStringLiteral("UGIRO felhatalmazások feldolgozása KÉSZ! Feldolgozott tételek száma: ")
           + QString::number(run.processed) + " rekord. Fileok száma: " + QString::number(run.files);
}

}  // namespace

// The whole file is read at once and cut at the first 1A byte.
MandateFile UGYFATOMB(const QString &path)
{
    MandateFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = "nem olvasható";
        return out;
    }
    std::string bytes = file.readAll().toStdString();
    if (const size_t eof = bytes.find('\x1a'); eof != std::string::npos)
        bytes.resize(eof);
    int number = 0;
    size_t start = 0;
    // Every line is numbered, not only "03" lines, so error numbers and MandateRecord::line match
    // the file.
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? bytes.size() : end + 1;
        ++number;
        std::erase(line, '\r');
        if (line.rfind("03", 0) != 0)
            continue;
        // The records gathered so far are dropped, so the caller can never apply part of a
        // malformed file.
        if (const std::string why = malformed(line); !why.empty()) {
            out.records.clear();
            out.error = std::to_string(number) + ". sor: " + why;
            return out;
        }
        out.records.push_back(readRecord(line, number));
    }
    return out;
}

QStringList waitingMandateFiles()
{
    const QDir folder(drivePath("OTP\\EXPORT"));
    QStringList files;
    for (const QString &name : folder.entryList({QStringLiteral("*.FKI")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

MandateRun processMandateFiles(const QStringList &files)
{
    MandateRun run;
    // There is one stamp per run. Archived files share this prefix, and their base names keep them
    // apart.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString archiveFolder = drivePath("Bank\\kesz\\ugiro_otp_felh");
    const std::string bankId = ugiroBankId();
    for (const QString &path : files) {
        const QFileInfo info(path);
        // Parsing comes before the existence check, so a file that vanished in between is skipped
        // instead of refused as unreadable.
        const MandateFile parsed = UGYFATOMB(path);
        if (!info.exists())
            continue;
        if (!parsed.error.empty()) {
            run.refused << info.fileName() + ": " + QString::fromStdString(parsed.error);
            continue;
        }
        if (!ensureFolder(archiveFolder)) {
            run.refused << info.fileName() + ": a mappa nem hozható létre: " + archiveFolder;
            continue;
        }
        const QString archive = QDir(archiveFolder).filePath(stamp + "_" + info.completeBaseName() + ".FKI");
        FileRun applied = applyFile(info.absoluteFilePath(), parsed, archive, bankId);
        if (applied.gone)
            continue;
        if (!applied.failure.empty()) {
            run.refused << info.fileName() + ": " + QString::fromStdString(applied.failure);
            continue;
        }
        // Error log lines are written only for committed files.
        for (const std::string &line : applied.errorLog)
            SQLLOG(line, "UGIRO_ERROR.log");
        run.outcomes.insert(run.outcomes.end(), applied.outcomes.begin(), applied.outcomes.end());
        run.processed += applied.processed;
        run.errors += applied.errors;
        ++run.files;
    }
    run.message = closingMessage(run);
    SQLLOG(run.message.toStdString(), "UGIRO.log");
    return run;
}

void showMandateRun(const MandateRun &run)
{
    // Each refused file gets its own box. The closing box shows the error title and icon only when
    // records had bad or missing ids.
    for (const QString &refusal : run.refused)
        ui::MSGBOX(QStringLiteral("A felhatalmazás fájl nem lett feldolgozva, a helyén marad:\n") + refusal,
                   QStringLiteral("---- HIBA! ----"), ui::Icon::Error);
    ui::MSGBOX(run.message, run.errors > 0 ? QStringLiteral("---- HIBA! ----") : QString(),
               run.errors > 0 ? ui::Icon::Error : ui::Icon::Info);
}

void UGIROUGYFELNEW()
{
    // Nothing is shown when no file waits. The wait indicator covers only the processing.
    const QStringList files = waitingMandateFiles();
    if (files.isEmpty())
        return;
    ui::MSGBOX(QStringLiteral("Vannak banki felhatalmazások!"));
    ui::WAITON(QStringLiteral("Banki felhatalmazások feldolgozása..."));
    const MandateRun run = processMandateFiles(files);
    ui::WAITOFF();
    showMandateRun(run);
}

}  // namespace kelvos
