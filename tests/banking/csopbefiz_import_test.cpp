// The deposit import on the server: one file in one transaction under the
// files lock, the archive move after the commit, the error log, the same file
// twice, two processes at once, and kelvos-admin import-deposits.
#include "banking/csopbefiz.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "tests/support/admin_process.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

QString fixturePath(const QString &name)
{
    // KELVOS_SOURCE_DIR is a string-literal macro; it joins the literal that follows at compile
    // time.
    return QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + name;
}

long long count(const std::string &condition = "1=1")
{
    // `condition` is pasted into the SQL verbatim; the default counts every stored deposit.
    return SQL("SELECT COUNT(*) AS n FROM bank_deposits WHERE " + condition).GETROW(1).FIELDGET("n").integer();
}

QString readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, so a missing log simply contains
    // nothing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each test gets a fresh database and a temporary drive. The home directory and KELVOS_DRIVE_ROOT
// point at that drive during the test and are restored in TearDown.
class DepositImport : public ::testing::Test {
protected:
    FreshDatabase db;
    QTemporaryDir drive;
    // Captured when the fixture is constructed, before SetUp moves the home directory, so TearDown
    // can restore it.
    QString previousHome = homeDir();

    void SetUp() override
    {
        setHomeDir(drive.path());
        qputenv("KELVOS_DRIVE_ROOT", drive.path().toUtf8());
        scripted().clear();
    }
    void TearDown() override
    {
        setHomeDir(previousHome);
        qunsetenv("KELVOS_DRIVE_ROOT");
    }

    // The fixture copied into `folder` of the drive under `name` (default its own).
    QString place(const QString &folder, const QString &fixture, const QString &name = {})
    {
        // mkpath also creates nested folders such as "OTP/EXPORT".
        QDir().mkpath(drive.filePath(folder));
        const QString to = drive.filePath(folder + "/" + (name.isEmpty() ? fixture : name));
        // QFile::copy fails when the target already exists. Placing the same fixture in the same
        // folder twice therefore works only after the first copy has been moved away.
        EXPECT_TRUE(QFile::copy(fixturePath(fixture), to)) << qPrintable(to);
        return to;
    }
    QStringList archived(const char *code) const
    {
        // Lists the archived file names under Bank/kesz/<code>, sorted by name.
        return QDir(drive.filePath(QStringLiteral("Bank/kesz/") + code)).entryList(QDir::Files, QDir::Name);
    }
    QString errorLog() const
    {
        // Reads the current month's error log, named yyyy_MM_error.log under Bank\log and resolved
        // with drivePath.
        return readAll(drivePath("Bank\\log\\" + QDate::currentDate().toString("yyyy_MM").toStdString() + "_error.log"));
    }
    AdminRun admin(const QStringList &args) const
    {
        // Runs the import-deposits subcommand against this test's drive and database.
        return runAdmin(QStringList{"import-deposits"} + args, {drive.path(), db.name(), drive.path()});
    }
};

}  // namespace

TEST_F(DepositImport, FileStoredOnceArchivedAndLoggedAndTheSecondCopyAddsNothing)
{
    const QString path = place("Bank", "bolyi.stm");
    const QDateTime before = QDateTime::currentDateTime();
    const ImportResult first = IMPORTCSVTOTABLE(path, QStringLiteral("BÓLYI TKSZ"));
    ASSERT_EQ(first.outcome, ImportOutcome::Imported) << qPrintable(first.message);
    // The file yields 4 new rows plus the repeated line, which is also stored, making the 5 rows
    // counted below. The line with the doubled stm_record_id and the empty line are not stored.
    EXPECT_EQ(importSummary(first), "4 új, 0 duplikáció, 1 dupla stm_record_id, 1 üres, 1 ismételt -> "
                                        + first.archiveName);

    // yyyymmdd_hhmmss_code_name, the time of the import; the rows carry that name.
    EXPECT_TRUE(first.archiveName.endsWith("_boly_bolyi.stm"));
    // "yyyyMMdd_HHmmss" is 8 + 1 + 6 = 15 characters, so left(15) is exactly the timestamp. It
    // must lie within 2 seconds of when the import began.
    const QDateTime stamp = QDateTime::fromString(first.archiveName.left(15), "yyyyMMdd_HHmmss");
    EXPECT_LE(std::abs(stamp.secsTo(before)), 2);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(archived("boly"), QStringList{first.archiveName});
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(count("filename=" + sqlQuote(first.archiveName.toStdString())), 5);
    EXPECT_EQ(count("status='already_payed'"), 1) << "the line repeated inside the file";
    EXPECT_EQ(count("hash<>MD5(csvrecord)"), 0) << "the program's hash is the server's MD5, accents included";
    EXPECT_EQ(count("csvrecord LIKE '%Kővári Őrs Ödön%'"), 2) << "the line and its repeat";

    QString log = errorLog();
    EXPECT_TRUE(log.contains(": empty:  - " + first.archiveName + " - BÓLYI TKSZ CSV: "));
    EXPECT_TRUE(log.contains(": dupla stm_record_id: TRX000000000002 - " + first.archiveName));

    // The same file again: every line refused, the repeat included; the copy is archived too.
    const QString again = place("Bank", "bolyi.stm");
    // The duplicate entry in the log is expected to name this lowest stored id.
    const long long firstId = SQL("SELECT MIN(id) AS id FROM bank_deposits").GETROW(1).FIELDGET("id").integer();
    const ImportResult second = IMPORTCSVTOTABLE(again, QStringLiteral("BÓLYI TKSZ"));
    EXPECT_EQ(second.outcome, ImportOutcome::NothingNew) << qPrintable(second.message);
    EXPECT_EQ(importSummary(second), "0 új rekord: már importálva");
    EXPECT_EQ(count(), 5);
    EXPECT_FALSE(QFile::exists(again));
    EXPECT_EQ(archived("boly").size(), 2);
    log = errorLog();
    EXPECT_TRUE(log.contains(": duplikáció: " + second.archiveName + " - BÓLYI TKSZ - #ID: " + QString::number(firstId)
                             + " - HASH: "))
        << qPrintable(log);
}

TEST_F(DepositImport, NothingStoredAndTheFileStaysWhenAnyPartFails)
{
    // A malformed record refuses the file whole.
    const QString malformed = place("Bank", "bolyi_hibas.stm");
    const ImportResult refused = IMPORTCSVTOTABLE(malformed, QStringLiteral("BÓLYI TKSZ"));
    EXPECT_EQ(refused.outcome, ImportOutcome::Refused);
    EXPECT_TRUE(importSummary(refused).startsWith("ELUTASÍTVA: 2. sor: ")) << qPrintable(importSummary(refused));

    // A statement that fails half way rolls back the rows before it.
    Result trigger = SQL("CREATE TRIGGER refuse_fourth BEFORE INSERT ON bank_deposits FOR EACH ROW "
                         "SET NEW.bank_id = IF(NEW.stm_record_id='TRX000000000004', NULL, NEW.bank_id)");
    ASSERT_FALSE(trigger.NETERR()) << trigger.errorText();
    const QString sound = place("Bank", "bolyi.stm");
    const ImportResult failed = IMPORTCSVTOTABLE(sound, QStringLiteral("BÓLYI TKSZ"));
    EXPECT_EQ(failed.outcome, ImportOutcome::Failed);
    EXPECT_TRUE(failed.message.contains("semmi sem került be")) << qPrintable(failed.message);

    // Zero rows for both attempts, both source files still in place and no archive show that the
    // whole import was undone. Moreover, the empty line of bolyi.stm left no log entry.
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(QFile::exists(malformed));
    EXPECT_TRUE(QFile::exists(sound));
    EXPECT_TRUE(archived("boly").isEmpty());
    EXPECT_FALSE(errorLog().contains("empty")) << "an undone import logs nothing";
}

TEST_F(DepositImport, BusyLockAndAFileAnotherWorkstationTook)
{
    const QString path = place("Bank", "bolyi.stm");
    QProcess holder;  // another workstation importing: it holds the files lock for a while
    // The mariadb client takes the files lock without waiting and then sleeps 4 seconds, holding
    // the lock while its session lives.
    holder.start("mariadb", {"--socket", QString::fromStdString(serverSocket()), "-u", "root", "-D",
                             QString::fromStdString(db.name()), "-e",
                             QString::fromStdString("SELECT GET_LOCK(" + serverLockName("kelvos-bankfiles")
                                                    + ", 0); SELECT SLEEP(4);")});
    // Polls for at most 50 × 100 ms = 5 s until the holder's session has the lock, so the import
    // below meets a lock that is really taken.
    for (int i = 0; i < 50 && SQL("SELECT IS_USED_LOCK(" + serverLockName("kelvos-bankfiles") + ") IS NULL AS c")
                                      .GETROW(1).num("c") == 1; ++i)
        QThread::msleep(100);
    const ImportResult busy = IMPORTCSVTOTABLE(path, QStringLiteral("BÓLYI TKSZ"), 1);
    EXPECT_EQ(busy.outcome, ImportOutcome::Busy);
    EXPECT_EQ(importSummary(busy), "foglalt");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(count(), 0);
    // The holder's session ends when the client exits, which releases the lock for the next
    // import.
    holder.waitForFinished();

    // Deleting the file stands in for its being moved away, so the next import finds no file at
    // the given path.
    QFile::remove(path);  // moved by the other workstation while this one waited
    const ImportResult gone = IMPORTCSVTOTABLE(path, QStringLiteral("BÓLYI TKSZ"));
    EXPECT_EQ(gone.outcome, ImportOutcome::GoneElsewhere);
    EXPECT_EQ(importSummary(gone), "már feldolgozta egy másik munkaállomás");
}

TEST_F(DepositImport, TwoProcessesImportingCopiesOfOneFileStoreItOnce)
{
    const QString a = place("Bank", "bolyi.stm");
    const QString b = place("masolat", "bolyi.stm");
    const AdminSetup setup{drive.path(), db.name(), drive.path()};
    auto first = startAdmin({"import-deposits", a}, setup);
    // One process names the type and the other leaves it to recognition. Both exit with 0
    // whichever one stores the rows.
    auto second = startAdmin({"import-deposits", b, "--type", "BÓLYI TKSZ"}, setup);
    const AdminRun r1 = finishAdmin(*first), r2 = finishAdmin(*second);
    ASSERT_EQ(r1.exitCode, 0) << qPrintable(r1.out + r1.err);
    ASSERT_EQ(r2.exitCode, 0) << qPrintable(r2.out + r2.err);
    EXPECT_EQ(count(), 5) << "one import's rows";
    const QString both = r1.out + r2.out;
    // Exactly one run reports the 4 new rows and the other reports nothing new, matching the 5
    // stored rows of a single import.
    EXPECT_EQ(both.count("\t4 új, 0 duplikáció"), 1) << qPrintable(both);
    EXPECT_EQ(both.count("\t0 új rekord: már importálva"), 1) << qPrintable(both);
}

TEST_F(DepositImport, AdminCommandRunsTheWindowsJobInScanOrder)
{
    // Stored in upper case, yet it must still be recognised as BÓLYI TKSZ.
    place("Bank", "bolyi.stm", "BOLYI.STM");  // masks match in any letter case
    place("OTP_SimplePay", "export-20261201.csv");
    place("OTP_SimplePay", "export-20261202_hibas.csv");
    place("OTP/EXPORT", "valasz.FIN");
    place("OTP/EXPORT", "otp.STM");
    place("OTP/EXPORT", "csekk.CHQ");
    place("Bank", "bolyi.stm", "ismeretlen.txt");  // not listed: no mask matches it

    const AdminRun r = admin({});
    // A single refused file makes the whole run exit with 1, while the other files are still
    // imported and archived.
    EXPECT_EQ(r.exitCode, 1) << "the malformed card export stays: " << qPrintable(r.out + r.err);
    QStringList names;
    // section('\t', 0, 1) keeps the first two tab-separated fields of each output line: file name
    // and type.
    for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
        names << line.section('\t', 0, 1);
    // The expected scan order is the Bank folder, then the OTP/EXPORT files by name, then the
    // SimplePay folder. The .txt file is missing because it matches no mask.
    EXPECT_EQ(names, (QStringList{"BOLYI.STM\tBÓLYI TKSZ", "csekk.CHQ\tSÁRGA CSEKK", "otp.STM\tOTP",
                                  "valasz.FIN\tUGIRO OTP", "export-20261201.csv\tSimplePay",
                                  "export-20261202_hibas.csv\tSimplePay"}));
    EXPECT_TRUE(r.out.contains("export-20261202_hibas.csv\tSimplePay\tELUTASÍTVA: ")) << qPrintable(r.out);
    // The refused card export stays in its folder and is not archived.
    EXPECT_TRUE(QFile::exists(drive.filePath("OTP_SimplePay/export-20261202_hibas.csv")));
    EXPECT_EQ(archived("otp").size(), 1);
    EXPECT_EQ(archived("sarga_csekk").size(), 1);
    EXPECT_EQ(archived("ugiro_otp").size(), 1);
    EXPECT_EQ(archived("simplepay").size(), 1);
    // Card export rows must exist and hash like the server's MD5, so the check is not passing on
    // an empty set.
    EXPECT_EQ(count("bank_id=15 AND hash<>MD5(csvrecord)"), 0) << "the UTF-8 card export hashes alike";
    EXPECT_GT(count("bank_id=15"), 0);

    // Named files: those only; a type the program does not know is a usage error.
    const QString unknown = place("Bank", "bolyi.stm", "masik.dat");
    const AdminRun notRecognised = admin({unknown});
    EXPECT_EQ(notRecognised.exitCode, 1);
    // An unrecognised named file leaves the type field empty and makes the exit code 1.
    EXPECT_EQ(notRecognised.out, "masik.dat\t\tnem felismert típus\n");
    // An unknown --type name is a usage error with exit code 2, as is --type given without files.
    EXPECT_EQ(admin({unknown, "--type", "NINCS ILYEN"}).exitCode, 2);
    EXPECT_EQ(admin({"--type", "OTP"}).exitCode, 2) << "--type names the type of given files";
}
