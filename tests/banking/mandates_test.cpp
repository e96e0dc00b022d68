// Mandate notifications: reading the "03" records, applying a file in one
// transaction and archiving it, the logs and messages, refused files that
// stay where they are, and kelvos-admin ugiro-mandates.
#include "banking/mandates.h"
#include "data/connection.h"
#include "tests/banking/ugiro_fixture.h"

#include <QDirIterator>
#include <QThread>
#include <QRegularExpression>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Flattens a record into strings in a fixed order so a whole record compares against one expected
// row.
std::vector<std::string> fields(const MandateRecord &r)
{
    return {std::to_string(r.line), r.operation, r.subId, r.account, r.start, r.end, r.mandateDate, r.limit, r.remark,
            r.name};
}

}  // namespace

// Reads the six records with their file line numbers, keeping empty and "-" fields as they come. A
// file with one unknown operation is refused whole: the error names the row and the character
// position, and no records are returned.
TEST(MandateFileReading, ReadsTheRecordsAndRefusesAMalformedFileWhole)
{
    const MandateFile file = UGYFATOMB(bankingFixture("mandates_ok.FKI"));
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.records.size(), 6u);
    const std::vector<std::vector<std::string>> expected = {
        {"2", "U", "000101", "117310012001234500000001", "2027-01-01", "", "2026-12-20", "0", "NINCS LIMIT!", "Kovács Ödön"},
        {"3", "U", "000102", "1173100120012346", "2027-01-01", "2028-12-31", "2026-12-21", "999999", "TITKOS LIMIT!",
         "Szőke Űrsula"},
        {"4", "T", "000103", "117310012001234500000003", "2025-01-01", "2027-01-31", "2026-12-22", "15000", "", "Tóth Béla"},
        {"5", "T", "000104", "117310012001234599999999", "2025-01-01", "2027-01-31", "2026-12-22", "15000", "", "Nagy Éva"},
        {"6", "U", "000999", "117310012001234500000005", "2027-01-01", "", "2026-12-23", "20000", "", "Ismeretlen Őz"},
        {"7", "U", "00A106", "117310012001234500000006", "", "", "-", "12345", "", "Hibás Szám"},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(fields(file.records[i]), expected[i]);
    EXPECT_EQ(file.records[4].address, "7751 Szajk, Fő u. 9.");

    const MandateFile bad = UGYFATOMB(bankingFixture("mandates_bad_operation.FKI"));
    EXPECT_EQ(bad.error, "4. sor: ismeretlen művelet (11. karakter): X");
    EXPECT_TRUE(bad.records.empty());
}

// Subscribers 101 and 102 pay by cheque with no account. 103 and 104 have accounts, and 104's
// differs from the one its record carries. The good file waits in OTP/EXPORT before each test.
class Mandates : public UgiroFixture {
protected:
    QString waiting;

    void SetUp() override
    {
        UgiroFixture::SetUp();
        sub({.id = 101, .name = "Kovács Ödön", .account = "", .fizmod = "CSEKK"});
        sub({.id = 102, .name = "Szőke Űrsula", .account = "", .fizmod = "CSEKK"});
        sub({.id = 103, .name = "Tóth Béla", .account = "117310012001234500000003"});
        sub({.id = 104, .name = "Nagy Éva", .account = "117310012001234500000004"});
        ASSERT_TRUE(ensureFolder(home.path() + "/OTP/EXPORT"));
        waiting = home.path() + "/OTP/EXPORT/mandates_ok.FKI";
        ASSERT_TRUE(QFile::copy(bankingFixture("mandates_ok.FKI"), waiting));
    }

    // Packs the mandate fields of one subscriber into a single string, showing NULL dates as "-".
    static std::string subRow(int id)
    {
        Result r = SQL("SELECT CONCAT_WS('|', fizmod, bankszla, bank_id, CAST(ugiro_limit AS SIGNED), IFNULL(ugiro_start_date,'-'), "
                       "IFNULL(ugiro_end_date,'-')) AS t FROM subs WHERE id=" + std::to_string(id));
        return r.GETROW(1).text("t");
    }
    static long events()
    {
        // LASTREC gives the number of rows read, so this counts the mandate events.
        return SQL("SELECT id FROM system_events WHERE modul='ugirougyfel'").LASTREC();
    }
    QStringList archived() const
    {
        return QDir(home.path() + "/Bank/kesz/ugiro_otp_felh").entryList(QDir::Files);
    }
    // Joins every file under home whose name ends with the suffix, so the log is found whatever
    // its folder.
    QString logText(const QString &suffix) const
    {
        QString text;
        for (QDirIterator it(home.path(), {"*" + suffix}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            text += QString::fromUtf8(fileBytes(it.next()));
        return text;
    }
};

// U records switch 101 and 102 to BANK with the file's account, limit and dates. The T record for
// 103 matches its account and switches it back to CSEKK. 104's T names another account and changes
// nothing. 000999 and 00A106 are only logged, and the file is archived under a 14-digit prefix.
TEST_F(Mandates, SwitchPaymentMethodsLogTheUnknownAndArchiveTheFile)
{
    UGIROUGYFELNEW();
    const std::string bank = otp;
    EXPECT_EQ(subRow(101), "BANK|117310012001234500000001|" + bank + "|0|2027-01-01|-");
    EXPECT_EQ(subRow(102), "BANK|1173100120012346|" + bank + "|999999|2027-01-01|2028-12-31");
    EXPECT_EQ(subRow(103), "CSEKK|117310012001234500000003|" + bank + "|15000|2025-01-01|2027-01-31");
    EXPECT_EQ(subRow(104), "BANK|117310012001234500000004|" + bank + "|0|-|-") << "another account's cancellation";

    Result ev = SQL("SELECT sub_id, msg FROM system_events WHERE modul='ugirougyfel' ORDER BY id");
    // Three events, for 101, 102 and 103; the cancellation that changed nothing writes none.
    ASSERT_EQ(ev.LASTREC(), 3);
    EXPECT_EQ(ev.GETROW(1).text("msg"), "UGIRO-FKI: Bankszámla átírva erre: 117310012001234500000001; Muvelet: U; "
                                        "Limit= 0 Ft.; NINCS LIMIT!; Kezd.: 2027-01-01; Vég: ; Felhat.dátum: 2026-12-20;");
    EXPECT_EQ(ev.GETROW(3).text("sub_id"), "103");
    EXPECT_EQ(ev.GETROW(3).text("msg"),
              "UGIRO-FKI: Muvelet: T; Limit= 15000 Ft.; ; Kezd.: 2025-01-01; Vég: 2027-01-31; Felhat.dátum:2026-12-22;");

    EXPECT_FALSE(QFile::exists(waiting));
    ASSERT_EQ(archived().size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{14}_mandates_ok\\.FKI$").match(archived().first()).hasMatch());
    const QString archive = home.path() + "/Bank/kesz/ugiro_otp_felh/" + archived().first();
    EXPECT_TRUE(logText("UGIRO_ERROR.log").contains("Missing sub_id: #999 - (Renewed) File: " + archive));
    EXPECT_TRUE(logText("UGIRO_ERROR.log").contains("Wrong sub_id: #00A106"));

    // The closing count of 4 covers records 000101 to 000104. The admin listing below marks
    // exactly these as processed.
    const QString closing = "HIBA! HIBA! HIBA!\nA feldolgozás során hiba lépett fel a hiányzó ügyfél számok miatt! "
                            "Kérlek ellenorizd az UGIRO_ERROR.log fileban!\n4 rekord. Fileok száma: 1";
    EXPECT_EQ(scripted().messages, (QStringList{"Vannak banki felhatalmazások!", closing}));
    EXPECT_TRUE(scripted().log.contains("msg:---- HIBA! ----:" + closing));
    EXPECT_TRUE(logText("UGIRO.log").contains("4 rekord. Fileok száma: 1"));

    // Nothing waits any more: no message at all.
    scripted().clear();
    // With no file waiting, a second run logs nothing.
    UGIROUGYFELNEW();
    EXPECT_TRUE(scripted().log.isEmpty());
}

// A check constraint stops only the switch of 103 back to CSEKK. Records already applied are
// rolled back too, and the file stays where it was. A malformed file is refused before anything is
// written and also stays.
TEST_F(Mandates, AFileThatFailsHalfwayOrIsMalformedChangesNothingAndStays)
{
    // A subscriber that cannot be updated: the records before it are rolled back.
    exec("ALTER TABLE subs ADD CONSTRAINT mandates_test_stop CHECK (name<>'Tóth Béla' OR fizmod<>'CSEKK')");
    MandateRun run = processMandateFiles({waiting});
    EXPECT_EQ(run.refused, QStringList{"mandates_ok.FKI: az előfizető nem módosítható: 103"});
    EXPECT_EQ(run.files, 0);
    // 101's switch, applied before 103 failed, is undone: still CSEKK with an empty account.
    EXPECT_EQ(subRow(101), "CSEKK||" + otp + "|0|-|-");
    EXPECT_EQ(events(), 0);
    EXPECT_TRUE(QFile::exists(waiting));
    EXPECT_TRUE(archived().isEmpty());
    exec("ALTER TABLE subs DROP CONSTRAINT mandates_test_stop");

    const QString bad = home.path() + "/OTP/EXPORT/rossz.fki";
    ASSERT_TRUE(QFile::copy(bankingFixture("mandates_bad_operation.FKI"), bad));
    QFile::remove(waiting);
    UGIROUGYFELNEW();
    EXPECT_TRUE(QFile::exists(bad));
    EXPECT_EQ(subRow(101), "CSEKK||" + otp + "|0|-|-");
    // The refusal of the malformed file is reported exactly once.
    EXPECT_TRUE(scripted().messages.filter("rossz.fki: 4. sor: ismeretlen művelet").size() == 1)
        << scripted().messages.join("\n").toStdString();
}

TEST_F(Mandates, AdminUgiroMandates)
{
    AdminOutcome r = admin({"ugiro-mandates"});
    // Exit code 1 because two records could not be applied. Each record still gets an output line
    // with its outcome, and the summary goes to stderr.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "U\t000101\t117310012001234500000001\tfeldolgozva\n"
                     "U\t000102\t1173100120012346\tfeldolgozva\n"
                     "T\t000103\t117310012001234500000003\tfeldolgozva\n"
                     "T\t000104\t117310012001234599999999\tfeldolgozva\n"
                     "U\t000999\t117310012001234500000005\thiányzó ügyfél\n"
                     "U\t00A106\t117310012001234500000006\thibás azonosító\n");
    EXPECT_TRUE(r.err.contains("4 rekord. Fileok száma: 1"));
    EXPECT_EQ(subRow(101), "BANK|117310012001234500000001|" + otp + "|0|2027-01-01|-");

    r = admin({"ugiro-mandates"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Nincs feldolgozandó felhatalmazás fájl.\n");
    // A named file that does not exist also ends with exit code 1.
    EXPECT_EQ(admin({"ugiro-mandates", home.path() + "/nincs.FKI"}).exitCode, 1);
}

// The test holds a row lock on subscriber 101 so both admin processes block mid-file. It waits
// until the server shows two lock waits, then releases. One process applies the file: six output
// lines, one archive, three events. The other finds the file gone and prints nothing.
TEST_F(Mandates, TwoWorkstationsAtOnceApplyAFileOnce)
{
    // Both wait behind a lock on the first subscriber, so both read the file before either moves it.
    auto holder = Connection::open(serverSocket(), "root", "", db.name());
    ASSERT_FALSE(holder->run("START TRANSACTION").NETERR());
    ASSERT_FALSE(holder->run("SELECT id FROM subs WHERE id=101 FOR UPDATE").NETERR());
    std::vector<std::unique_ptr<QProcess>> workstations;
    for (int i = 0; i < 2; ++i) {
        auto p = startAdmin({"ugiro-mandates"}, {home.path(), db.name(), home.path()});
        workstations.push_back(std::move(p));
    }
    // Checks every 100 ms for up to 30 seconds until exactly two transactions wait on a lock.
    for (int waited = 0; waited < 300; ++waited) {
        if (holder->run("SELECT 1 FROM information_schema.INNODB_TRX WHERE trx_state='LOCK WAIT'").LASTREC() == 2)
            break;
        QThread::msleep(100);
    }
    holder->run("ROLLBACK");
    QStringList outputs;
    for (auto &p : workstations) {
        ASSERT_TRUE(p->waitForFinished(60000));
        outputs << QString::fromUtf8(p->readAllStandardOutput());
    }
    // Sorting puts the empty output first, whichever process produced it.
    outputs.sort();
    EXPECT_EQ(outputs.first(), "") << "the second workstation found the file gone";
    EXPECT_EQ(outputs.last().count('\n'), 6);
    EXPECT_EQ(archived().size(), 1);
    EXPECT_EQ(events(), 3);
}
