// Importing the waiting bank, post and card files into bank_deposits: the
// file list, one file in one transaction under a named server lock, the
// archive move after the commit, and the error log.
#include "banking/csopbefiz.h"

#include "banking/bankfile.h"
#include "data/sqlfunc.h"
#include "data/transaction.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <set>

namespace kelvos {

namespace {

// A named server lock shared by every workstation, so only one of them imports bank files at a
// time.
constexpr const char *kFilesLock = "kelvos-bankfiles";
// Width of the archive name stored with each deposit; longer names are cut to this many
// characters.
constexpr int kFilenameColumn = 255;

struct ScannedFolder {
    const char *folder;
    const char *mask;
};
// The scan order of the file list.
constexpr ScannedFolder kScanned[] = {
    {"Bank", "*.stm"},         {"OTP\\EXPORT", "*.CHQ"}, {"Ugiro", "*.142"},
    {"OTP\\EXPORT", "*.STM"}, {"OTP\\EXPORT", "*.FIN"}, {"OTP_SimplePay", "*.csv"},
};

std::string readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first 4096 bytes are read for recognition. A file that cannot be opened gives an
    // empty first line.
    const QByteArray head = f.read(4096);
    return firstLineOf(std::string_view(head.constData(), size_t(head.size())));
}

// Holds the named lock of the file import on the main connection.
class FilesLock {
public:
    explicit FilesLock(int waitSeconds)
    {
        // Waits up to waitSeconds, with a negative value treated as 0. The lock counts as held
        // only when the query succeeded with one row whose got is 1; a timeout or any other answer
        // leaves it unheld.
        Result r = SQL("SELECT GET_LOCK(" + serverLockName(kFilesLock) + ", " + std::to_string(std::max(waitSeconds, 0))
                       + ") AS got");
        held_ = !r.NETERR() && r.LASTREC() == 1 && r.GETROW(1).num("got") == 1;
    }
    ~FilesLock()
    {
        // Releases the lock only when this object acquired it.
        if (held_)
            SQL("SELECT RELEASE_LOCK(" + serverLockName(kFilesLock) + ")");
    }
    // Copying is disabled, because two copies would both release the same lock.
    FilesLock(const FilesLock &) = delete;
    FilesLock &operator=(const FilesLock &) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

ImportResult failed(ImportOutcome outcome, const QString &message)
{
    // Only the outcome and message are set; all counters keep their defaults.
    ImportResult r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

// The error log's line for a record imported before: which row holds it.
std::string duplicateLogLine(const PlannedLine &line, const std::string &record, const QString &archiveName,
                             const BankSource &source)
{
    // Finds the earliest row with the same hash, so the log line can name its id.
    Result r = SQL("SELECT id, hash FROM bank_deposits WHERE hash=" + sqlQuote(line.hash) + " ORDER BY id LIMIT 1");
    const Row existing = r.GETROW(1);
    return DATETIME() + ": duplikáció: " + archiveName.toStdString() + " - " + source.name + " - #ID: "
           + std::to_string(existing.FIELDGET("id").integer()) + " - HASH: " + existing.text("hash") + " CSV: " + record;
}

struct StoredFile {
    ImportResult result;
    std::vector<std::string> log;
};

// Stores the planned lines inside the open transaction; false on the first failed insert.
bool storeLines(const FilePlan &plan, const BankSource &source, StoredFile &out)
{
    // Precondition: recordFormat returns a format for the bank id of every source that reaches
    // this point.
    const BankRecordFormat &format = *recordFormat(source.bankId);
    const std::string archive = out.result.archiveName.left(kFilenameColumn).toStdString();
    // A repeat of a line imported before adds nothing either: the same file twice stores nothing.
    std::set<std::string> importedBefore;
    for (const PlannedLine &line : plan.lines) {
        const std::string record = format.toUtf8(line.record);
        // Every line's notes are logged first, whatever its decision.
        for (const std::string &note : lineNotes(line))
            out.log.push_back(depositLogLine(note, archive, source.name, record));
        switch (line.decision) {
        case LineDecision::AlreadyImported:
            // Remembering the raw record lets later Repeat lines of the same record count as
            // already imported instead of being stored.
            importedBefore.insert(line.record);
            ++out.result.alreadyImported;
            out.log.push_back(duplicateLogLine(line, record, out.result.archiveName, source));
            break;
        case LineDecision::Repeat:
            if (importedBefore.count(line.record)) {
                ++out.result.alreadyImported;
                break;
            }
            // A failed insert ends the loop at once, and the caller then rolls back the whole
            // file.
            if (!insertDeposit(line, source, archive))
                return false;
            ++out.result.repeats;
            break;
        case LineDecision::Store:
            if (!insertDeposit(line, source, archive))
                return false;
            ++out.result.stored;
            break;
        // Lines with a duplicate record id are only counted; apart from their notes, nothing is
        // stored or logged for them.
        case LineDecision::DuplicateRecordId:
            ++out.result.duplicateRecordIds;
            break;
        case LineDecision::Empty:
            ++out.result.empty;
            break;
        default:
            break;
        }
    }
    return true;
}

QString archiveFolder(const BankSource &source)
{
    // Each source has its own archive subfolder under Bank\kesz, named by its archive code.
    return drivePath("Bank\\kesz\\" + std::string(source.archiveCode));
}

// Reads, checks and stores one file; the lock is held and the file exists.
StoredFile importLocked(const QString &path, const BankSource &source, const QString &shownType)
{
    StoredFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.result = failed(ImportOutcome::Failed, QStringLiteral("FILE NYITÁSI HIBA!"));
        return out;
    }
    const QByteArray data = file.readAll();
    file.close();
    const std::string_view bytes(data.constData(), size_t(data.size()));
    const QDate today = QDate::currentDate();

    const FilePlan plan = planBankFile(bytes, source.bankId, databaseLookup(true), today);
    // The whole file is planned before the database is touched. Any malformation refuses the file,
    // and only the first one is reported, with its line number.
    if (!plan.malformations.empty()) {
        const Malformation &m = plan.malformations.front();
        out.result = failed(ImportOutcome::Refused,
                            QString::number(m.line) + ". sor: " + QString::fromStdString(m.reason));
        return out;
    }

    const QString folder = archiveFolder(source);
    // The folder is created before the transaction, so a failure here leaves the table untouched.
    if (!ensureFolder(folder)) {
        out.result = failed(ImportOutcome::Failed, "a mappa nem hozható létre: " + folder);
        return out;
    }
    // Nothing in the archive is overwritten: a name taken (a copy imported the same second) takes the next second.
    QDateTime when = QDateTime::currentDateTime();
    QString target;
    // If the name for this second already exists in the folder, the stamp moves one second on and
    // the check repeats until the name is free.
    do {
        out.result.archiveName = depositArchiveName(QFileInfo(path).fileName(), source.archiveCode, when);
        target = QDir(folder).filePath(out.result.archiveName);
        when = when.addSecs(1);
    } while (QFileInfo::exists(target));

    ui::WAITON("TÜRELEM! Adatok legyujtése: " + path + " (" + shownType + ")");
    Transaction transaction;
    // storeLines runs only after the transaction has started, and any failure rolls back every
    // line of the file.
    bool stored = transaction.started() && storeLines(plan, source, out);
    CommitOutcome committed = CommitOutcome::Failed;
    if (stored)
        committed = transaction.commit();
    else
        transaction.rollback();
    ui::WAITOFF();

    if (!stored || committed == CommitOutcome::Failed) {
        const std::string why = transaction.error();
        out.result = failed(ImportOutcome::Failed, QStringLiteral("az adatbázisba írás nem sikerült, semmi sem került be")
                                                       + (why.empty() ? QString() : ": " + QString::fromStdString(why)));
        // The log is dropped because nothing was stored; its lines would describe rows that are
        // not in the table.
        out.log.clear();
        return out;
    }
    // When the commit's result is unknown, the file stays where it is, but its log is still
    // returned for the caller to write.
    if (committed == CommitOutcome::Unknown) {
        out.result = failed(ImportOutcome::Failed,
                            QStringLiteral("megszakadt a kapcsolat a mentés közben; a fájl a helyén maradt, "
                                           "újra importálva a már bekerült sorokat nem veszi fel újra"));
        return out;
    }
    // Only a committed file moves: what stays in its folder is exactly what was not stored.
    if (!QFile::rename(path, target)) {
        // The rows are committed but the file did not move, so the outcome is Failed even though
        // the counters are filled.
        out.result.outcome = ImportOutcome::Failed;
        out.result.message = "a sorok bekerültek, de a fájl nem helyezhető át ide: " + target;
        return out;
    }
    // NothingNew is chosen only when nothing was inserted and at least one line had been imported
    // before. A file holding only empty lines counts as Imported.
    out.result.outcome = out.result.stored + out.result.repeats == 0 && out.result.alreadyImported > 0
                             ? ImportOutcome::NothingNew
                             : ImportOutcome::Imported;
    return out;
}

}  // namespace

std::vector<WaitingBankFile> waitingBankFiles()
{
    std::vector<WaitingBankFile> files;
    const OwnAccounts accounts = ownAccountsFromSettings();
    // Folders are scanned in kScanned order, with files by name inside each folder. Every matched
    // file is listed whether it was recognised or not, and the recognition note is appended to the
    // shown name.
    for (const ScannedFolder &scan : kScanned) {
        const QDir folder(drivePath(scan.folder));
        // Name filters ignore letter case unless told otherwise: "*.stm" also lists "X.STM".
        for (const QFileInfo &info : folder.entryInfoList({QString::fromLatin1(scan.mask)}, QDir::Files, QDir::Name)) {
            const FileRecognition r = recogniseBankFile(info.absoluteFilePath().toStdString(),
                                                        readFirstLine(info.absoluteFilePath()), accounts);
            files.push_back({info.absoluteFilePath(), info.fileName() + QString::fromStdString(r.note),
                             QString::fromStdString(r.typeName), QString::fromStdString(r.fileDate)});
        }
    }
    return files;
}

QString depositArchiveName(const QString &fileName, const std::string &archiveCode, const QDateTime &when)
{
    // For example, file a.csv with code X at 14:05:09 gives <yyyyMMdd>_140509_X_a.csv, so archive
    // names sort by time.
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss")) + "_" + QString::fromStdString(archiveCode) + "_"
           + fileName;
}

void BANKDEPOSITERRORLOG(const std::string &line)
{
    // There is one log file per month under Bank\log, named yyyy_MM_error.log. Each line is
    // preceded by CRLF, and a folder or file that cannot be opened drops the line without a
    // message.
    const QDate today = QDate::currentDate();
    const QString folder = drivePath("Bank\\log");
    if (!ensureFolder(folder))
        return;
    QFile log(QDir(folder).filePath(today.toString(QStringLiteral("yyyy_MM")) + "_error.log"));
    if (!log.open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    log.write("\r\n");
    log.write(line.data(), qint64(line.size()));
}

ImportResult IMPORTCSVTOTABLE(const QString &path, const QString &typeName, int lockWaitSeconds)
{
    // The type is checked first, then the lock is taken, and only then is the file's existence
    // checked, because another workstation may have moved it while this one waited.
    const BankSource *source = bankSourceByName(typeName.toStdString());
    if (!source)
        return failed(ImportOutcome::NotRecognised, QStringLiteral("nem felismert típus"));
    const FilesLock lock(lockWaitSeconds);
    if (!lock.held())
        return failed(ImportOutcome::Busy, QStringLiteral("foglalt"));
    // Another workstation that held the lock before has imported and moved it.
    if (!QFileInfo::exists(path))
        return failed(ImportOutcome::GoneElsewhere, QStringLiteral("már feldolgozta egy másik munkaállomás"));
    StoredFile stored = importLocked(path, *source, typeName);
    // The log is written after the transaction has ended but before the lock is released on
    // return.
    for (const std::string &line : stored.log)
        BANKDEPOSITERRORLOG(line);
    return stored.result;
}

QString importSummary(const ImportResult &r)
{
    // Only Imported lists the counters; every other outcome shows its message unchanged.
    switch (r.outcome) {
    case ImportOutcome::Imported:
        return QString::number(r.stored) + " új, " + QString::number(r.alreadyImported) + " duplikáció, "
               + QString::number(r.duplicateRecordIds) + " dupla stm_record_id, " + QString::number(r.empty)
               + " üres, " + QString::number(r.repeats) + " ismételt -> " + r.archiveName;
    case ImportOutcome::NothingNew:
        return QStringLiteral("0 új rekord: már importálva");
    case ImportOutcome::Refused:
        return "ELUTASÍTVA: " + r.message;
    default:
        return r.message;
    }
}

}  // namespace kelvos
