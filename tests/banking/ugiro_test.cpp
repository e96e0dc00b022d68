// The direct-debit collection: the file byte for byte against a hand-made
// one, who is collected and who is skipped and why, the workstation's
// sequence number, the window and kelvos-admin ugiro-file.
#include "banking/ugiro.h"
#include "tests/banking/ugiro_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Used both by the byte-exact file test and by subscriber 1234, so both produce the same item
// bytes.
const std::string kLongName = "Őrszentmiklósi-Kővágószőlősi Űrhajós Bea";

QByteArray ymd(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// The hand-made file with the dates and the sequence number of a run made today.
QByteArray expectedToday(const QDate &due, const QByteArray &sequence)
{
    // The fixture's header is 176 bytes and each item 251. Today's date goes at offset 22, the
    // four-byte sequence field at 30 as "00" plus the two drawn digits, tomorrow at 58, and the
    // due date 8 bytes into each of the two items.
    QByteArray bytes = fileBytes(bankingFixture("KU202612.OTP"));
    const QDate today = QDate::currentDate();
    bytes.replace(22, 8, ymd(today));
    bytes.replace(30, 4, "00" + sequence);
    bytes.replace(58, 8, ymd(today.addDays(1)));
    for (int item = 0; item < 2; ++item)
        bytes.replace(176 + item * 251 + 8, 8, ymd(due));
    return bytes;
}

QString readText(const QString &path)
{
    return QString::fromUtf8(fileBytes(path));
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // Truncate drops any longer earlier content. If the open fails, ASSERT_TRUE returns from this
    // void helper, so nothing is written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}  // namespace

TEST(UgiroFileBytes, MatchTheHandMadeFile)
{
    // These header and item values reproduce the fixture exactly, including the due date
    // 2027-01-15 and amounts 1 and 1235.
    const CollectionHeader header{"A123456760001", QDate(2026, 12, 31), "07", "117310012001234500000005",
                                  "Kelvos Kábel Kft."};
    const std::vector<CollectionItem> items = {
        {42, 1, "117310012001234512345678", "Kis Ádám", "Fő tér 1"},
        {1234, 1235, "1173100120012345", kLongName, "Kossuth Lajos utca 12/B"},
    };
    const std::string bytes = collectionFileBytes(header, QDate(2027, 1, 15), items);
    EXPECT_EQ(QByteArray::fromStdString(bytes), fileBytes(bankingFixture("KU202612.OTP")));
}

TEST(UgiroSubIdList, OnlyWholeNumbers)
{
    EXPECT_EQ(parseSubIdList(" 12, 34 ,56 "), (std::vector<long long>{12, 34, 56}));
    // Empty input, empty entries, letters, signs, decimals and SQL fragments all give a false
    // result, so no text beyond plain whole numbers reaches a query.
    for (const char *text : {"", " , ", "12,abc", "1) OR (1=1", "12;DROP TABLE subs", "-5", "1.5"})
        EXPECT_FALSE(parseSubIdList(text)) << text;
}

using Ugiro = UgiroFixture;

TEST_F(Ugiro, CollectsDebtsOfTheBanksMandatesAndListsTheSkipped)
{
    const QDate due = QDate::currentDate().addDays(40);
    const long long square = exec("INSERT INTO streets (name) VALUES ('Fő tér')");
    // Debts are rounded to whole forints: 0.5 gives 1 and 1234.6 gives 1235. 43's 0.4 rounds to 0
    // and is neither collected nor listed among the skipped.
    sub({.id = 42, .name = "Kis Ádám", .opening = -0.5, .account = "117310012001234512345678", .street = square});
    sub({.id = 1234, .name = kLongName, .opening = -1234.6, .account = "1173100120012345", .hsz = "12/B"});
    sub({.id = 43, .name = "Kevés Kata", .opening = -0.4});
    sub({.id = 44, .name = "Túlfizető Tamás", .opening = 500});
    sub({.id = 45, .name = "Limites Lili", .opening = -20000, .limit = 15000});
    // A debt equal to the limit is collected, while 45's 20000 over 15000 is skipped.
    sub({.id = 51, .name = "Lőrinc Limitben", .opening = -15000, .limit = 15000, .start = "'2020-01-01'"});
    sub({.id = 46, .name = "Lejárt Lajos", .opening = -3000, .end = "'2020-01-01'"});
    sub({.id = 47, .name = "Későbbi Kelemen", .opening = -3000,
         .start = "'" + due.addDays(1).toString(Qt::ISODate).toStdString() + "'"});
    // A seven-digit id does not fit the "ID" plus six digits field, so it is skipped with that
    // reason.
    sub({.id = 1000000, .name = "Hétjegyű Hugó", .opening = -100});
    // The other bank's subscriber, the cheque payer and the inactive one are left out silently;
    // none of them appears in the skipped list.
    sub({.id = 48, .name = "Bólyi Béla", .opening = -5000, .bank = boly});
    sub({.id = 49, .name = "Csekkes Csaba", .opening = -5000, .fizmod = "CSEKK"});
    sub({.id = 50, .name = "Megszűnt Márta", .opening = -5000, .aktiv = "M"});

    UgiroRequest request;
    request.due = due;
    const UgiroResult r = ugiroFile(request);
    ASSERT_TRUE(r.written) << r.error.toStdString();
    EXPECT_EQ(r.path, home.path() + "/OTP/IMPORT/KU" + QDate::currentDate().toString("yyyyMM") + ".OTP");
    EXPECT_EQ(r.sequence, "01");
    EXPECT_EQ(r.items, 3);
    // Items 42, 51 and 1234: 1 + 15000 + 1235 = 16236.
    EXPECT_EQ(r.total, 1 + 15000 + 1235);

    // The debt equal to its limit is item 2; without it the file is the hand-made one.
    const QByteArray written = fileBytes(r.path);
    QByteArray withoutLimit = written;
    const int second = 176 + 251;
    // The item identifier sits 50 bytes into an item; this checks that the second item is 51
    // before it is cut out.
    ASSERT_EQ(written.mid(second + 50, 8), "ID000051");
    withoutLimit.remove(second, 251);
    // After the cut, the former third item becomes the second, so its serial at offset 2 is
    // renumbered.
    withoutLimit.replace(second + 2, 6, "000002");
    // The trailer's last 26 bytes hold this 24-byte field and two more; it now carries 2 items and
    // 1236 = 1 + 1235.
    withoutLimit.replace(withoutLimit.size() - 26, 24, "030000020000000000001236");
    EXPECT_EQ(withoutLimit, expectedToday(due, "01"));

    std::vector<std::pair<long long, std::string>> skipped;
    for (const UgiroSkip &s : r.skipped)
        skipped.push_back({s.subId, s.reason});
    const std::string uncovered = "a felhatalmazás érvényessége (";
    // Compared in the order the result lists them.
    EXPECT_EQ(skipped, (std::vector<std::pair<long long, std::string>>{
                           {1000000, "az azonosító nem fér el \"ID\" + hat számjegyben"},
                           {47, uncovered + due.addDays(1).toString("yyyy.MM.dd").toStdString()
                                    + " - -) nem fedi a fizetési határidőt"},
                           {46, uncovered + "- - 2020.01.01) nem fedi a fizetési határidőt"},
                           {45, "a tartozás (20 000 Ft) meghaladja a felhatalmazás limitjét (15 000 Ft)"}}));
}

TEST_F(Ugiro, RefusesADueDateNotAfterTodayAndAnExistingFileBeforeDrawingANumber)
{
    sub({.id = 42, .name = "Kis Ádám", .opening = -100});
    UgiroRequest request;
    request.due = QDate::currentDate();
    // A due date of today is refused before a file or a number is touched.
    UgiroResult r = ugiroFile(request);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.error, "A fizetési határidő nagyobb kell legyen a napi dátumnál!");

    request.due = QDate::currentDate().addDays(10);
    ASSERT_TRUE(ugiroFile(request).written);
    r = ugiroFile(request);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.fileExists);
    // The ini file keeps the next number to draw, so "02" after one written run shows the refused
    // second run drew nothing.
    EXPECT_TRUE(readText(homePath("Ktv.Ini")).contains("Napisorsz=02")) << "a refused run drew a number";

    request.replace = true;
    r = ugiroFile(request);
    ASSERT_TRUE(r.written);
    // Replacing draws the number the refused run did not.
    EXPECT_EQ(r.sequence, "02");
}

TEST_F(Ugiro, SequenceNumberRunsTo98ThenFromZeroAndKeepsTheRestOfTheFile)
{
    // With no ini file the count starts at 01.
    EXPECT_EQ(NAPISORSZ(), "01");
    EXPECT_EQ(NAPISORSZ(), "02");
    writeText(homePath("Ktv.Ini"), "[Egyeb]\r\nKulcs=ertek\r\n\r\n[Info]\r\nNapisorsz=98\r\nMas=1\r\n");
    EXPECT_EQ(NAPISORSZ(), "98");
    // After 98 the next stored value would be 99, which wraps so the draw yields 00.
    EXPECT_EQ(NAPISORSZ(), "00");  // 99 counts as 0
    EXPECT_EQ(NAPISORSZ(), "01");
    // Only the Napisorsz value changes; other sections, other keys and the CRLF line endings stay
    // as they were.
    EXPECT_EQ(readText(homePath("Ktv.Ini")), "[Egyeb]\r\nKulcs=ertek\r\n\r\n[Info]\r\nNapisorsz=02\r\nMas=1\r\n");
    writeText(homePath("Ktv.Ini"), "[Info]\nNapisorsz=99\n");
    // A stored 99 is also drawn as 00, and LF-only endings are read too.
    EXPECT_EQ(NAPISORSZ(), "00");
}

TEST_F(Ugiro, TwoProgramsOnOneComputerNeverDrawTheSameNumber)
{
    // Four processes draw 20 numbers each. The 80 draws fit within the 99 distinct two-digit
    // values, so any repeat points to a race on the shared ini file.
    constexpr int kPrograms = 4, kDraws = 20;
    int pipes[kPrograms][2];
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        ASSERT_EQ(pipe(pipes[p]), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            std::string drawn;
            for (int i = 0; i < kDraws; ++i)
                drawn += NAPISORSZ() + ",";
            (void)!write(pipes[p][1], drawn.data(), drawn.size());
            _exit(0);
        }
        // The parent closes its write end so that read sees end-of-file once the child has written
        // and exited.
        close(pipes[p][1]);
        children.push_back(pid);
    }
    std::multiset<std::string> numbers;
    for (int p = 0; p < kPrograms; ++p) {
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = read(pipes[p][0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(pipes[p][0]);
        for (const QString &n : QString::fromStdString(text).split(',', Qt::SkipEmptyParts))
            numbers.insert(n.toStdString());
    }
    // Children are reaped only after their pipes are drained, so a child never blocks on a full
    // pipe while the parent waits.
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    EXPECT_EQ(numbers.size(), size_t(kPrograms * kDraws));
    EXPECT_EQ(std::set<std::string>(numbers.begin(), numbers.end()).size(), numbers.size());
}

TEST_F(Ugiro, WindowAsksBeforeReplacingAndRefusesAListThatIsNotNumbers)
{
    sub({.id = 42, .name = "Kis Ádám", .opening = -100});
    sub({.id = 43, .name = "Nagy Ádám", .opening = -200});
    const QString file = collectionPath(home.path() + "/OTP/IMPORT");
    const auto press = [](QDialog &w, const char *name) { w.findChild<QPushButton *>(name)->click(); };

    // A list that is not numbers is refused; a list of numbers collects those only.
    scripted().modals.push_back([&](QDialog &w) {
        EXPECT_EQ(w.objectName(), "WUgiro");
        auto *bank = w.findChild<QComboBox *>("BankVal");
        EXPECT_EQ(bank->currentText(), "OTP Bank Nyrt.");
        EXPECT_FALSE(bank->isEnabled());
        EXPECT_EQ(w.findChild<QDateEdit *>("FHat")->date(), QDate::currentDate().addDays(1));
        EXPECT_EQ(w.findChild<QLineEdit *>("VMentUt")->text(), home.path() + "/OTP/IMPORT");
        auto *list = w.findChild<QLineEdit *>("Edit_1");
        EXPECT_FALSE(list->isEnabled());
        w.findChild<QCheckBox *>("CheckLista")->setChecked(true);
        EXPECT_TRUE(list->isEnabled());
        // Refused with a message and no file; the next list, "43", collects only that subscriber
        // (1 item, 200 Ft).
        list->setText("42) OR (1=1");
        press(w, "START");
        EXPECT_FALSE(QFileInfo::exists(file));
        list->setText("43");
        press(w, "START");
        return w.result();
    });
    UGIROTKSZ();
    ASSERT_EQ(scripted().messages.size(), 2);
    EXPECT_TRUE(scripted().messages[0].startsWith("Az előfizetők listája"));
    EXPECT_EQ(scripted().messages[1], "1 számla: 200 Ft\n" + file);
    EXPECT_TRUE(fileBytes(file).contains("ID000043"));
    EXPECT_FALSE(fileBytes(file).contains("ID000042"));

    // An existing file: the window names it and asks; "no" writes nothing and draws no number.
    scripted().clear();
    // The queued false answers the "replace?" question, so the window must leave the existing file
    // and the ini counter untouched.
    scripted().answers.push_back(false);
    scripted().modals.push_back([&](QDialog &w) {
        press(w, "START");
        return w.result();
    });
    UGIROTKSZ();
    ASSERT_EQ(scripted().log.filter("ask:").size(), 1);
    EXPECT_TRUE(scripted().log.filter("ask:").first().contains(file));
    EXPECT_TRUE(fileBytes(file).contains("ID000043"));
    EXPECT_TRUE(readText(homePath("Ktv.Ini")).contains("Napisorsz=02"));
}

TEST_F(Ugiro, WindowNamesTheFirstSkippedAndLogsThemAll)
{
    // 22 subscribers whose debt exceeds their limit, so every one is skipped.
    for (int i = 0; i < 22; ++i)
        sub({.id = 100 + i, .name = "Limites " + std::to_string(100 + i), .opening = -20000, .limit = 15000});
    scripted().modals.push_back([](QDialog &w) {
        w.findChild<QPushButton *>("START")->click();
        return w.result();
    });
    UGIROTKSZ();
    ASSERT_EQ(scripted().messages.size(), 1);
    const QStringList lines = scripted().messages[0].split('\n');
    // The message names the first 20 skipped, then one line counting the remaining 2, while the
    // UGIRO.log files found under the home folder list all 22.
    EXPECT_EQ(lines.filter(QRegularExpression("^1\\d\\d Limites 1\\d\\d: a tartozás \\(20 000 Ft\\)")).size(), 20);
    EXPECT_EQ(lines.last(), "... és további 2 előfizető (a teljes lista a UGIRO.log naplóban)");
    QString log;
    for (QDirIterator it(home.path(), {"*UGIRO.log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        log += QString::fromUtf8(fileBytes(it.next()));
    EXPECT_EQ(log.count(QRegularExpression("Kihagyva \\(KU\\d{6}\\.OTP\\): 1\\d\\d Limites")), 22) << log.toStdString();
}

TEST_F(Ugiro, WindowBankChangeRule)
{
    exec("INSERT INTO banks (Name) VALUES ('K&H Bank Zrt.')");
    scripted().modals.push_back([&](QDialog &w) {
        auto *bank = w.findChild<QComboBox *>("BankVal");
        auto *start = w.findChild<QPushButton *>("START");
        auto *folder = w.findChild<QLineEdit *>("VMentUt");
        // Switching to the third bank, which is neither of the two supported ones, hides START and
        // warns exactly once. The first bank in the list writes to home/Ugiro and the collection
        // bank to home/OTP/IMPORT.
        bank->setEnabled(true);  // locked in use; unlocked here to show the rule
        bank->setCurrentIndex(bank->findText("K&H Bank Zrt."));
        EXPECT_TRUE(start->isHidden());
        bank->setCurrentIndex(0);
        EXPECT_EQ(bank->currentText(), "Bólyi Takarékszövetkezet");
        EXPECT_FALSE(start->isHidden());
        EXPECT_EQ(folder->text(), home.path() + "/Ugiro");
        bank->setCurrentIndex(bank->findText("OTP Bank Nyrt."));
        EXPECT_EQ(folder->text(), home.path() + "/OTP/IMPORT");
        return 0;
    });
    UGIROTKSZ();
    EXPECT_EQ(scripted().log.filter("msg:Figyelem!:Pillanatnyilag csak BÓLY TKSZ vagy OTP").size(), 1);
}

TEST_F(Ugiro, AdminUgiroFile)
{
    sub({.id = 42, .name = "Kis Ádám", .opening = -1500});
    sub({.id = 43, .name = "Nagy Ádám", .opening = -123456});
    sub({.id = 44, .name = "Limites Lili", .opening = -20000, .limit = 15000});
    const QString due = QDate::currentDate().addDays(12).toString("yyyy.MM.dd");
    const QString folder = home.path() + "/kimenet";

    // 44 is over its limit, so the file holds 42 and 43: 1500 + 123456 = 124956 Ft, and 176 + 2 ×
    // 251 + 26 = 704 bytes.
    AdminOutcome r = admin({"ugiro-file", "--due", due, "--folder", folder});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString path = collectionPath(folder);
    EXPECT_EQ(r.out, "Fájl: " + path + "\nSorszám: 01\nTételek: 2, összesen: 124 956 Ft\n"
                     "Kihagyva: 44 Limites Lili: a tartozás (20 000 Ft) meghaladja a felhatalmazás limitjét (15 000 Ft)\n");
    EXPECT_EQ(fileBytes(path).size(), 176 + 2 * 251 + 26);

    // A second run finds the file and exits with 1, naming its path. With --replace and --subs 43
    // it draws sequence 02 and writes one item.
    r = admin({"ugiro-file", "--due", due, "--folder", folder});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(path));
    r = admin({"ugiro-file", "--due", due, "--folder", folder, "--replace", "--subs", "43"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Sorszám: 02\nTételek: 1, összesen: 123 456 Ft\n"));

    // A due date of today is refused with exit code 1, while a list that is not numbers or an
    // unreadable date is rejected as bad arguments with exit code 2.
    EXPECT_EQ(admin({"ugiro-file", "--due", QDate::currentDate().toString("yyyy.MM.dd")}).exitCode, 1);
    EXPECT_EQ(admin({"ugiro-file", "--due", due, "--subs", "43 OR 1=1"}).exitCode, 2);
    EXPECT_EQ(admin({"ugiro-file", "--due", "holnap"}).exitCode, 2);
}
