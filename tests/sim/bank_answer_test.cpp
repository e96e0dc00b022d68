// kelvos-sim bank answer: the bank's checks of a collection file (each
// refusal names its line and writes nothing) and the answer it writes.
#include "bank_answer.h"
#include "banking/ugiro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace kelvos;
using namespace kelvos::sim;

namespace {

// Created on Monday 2027.01.04; the due day, Monday 2027.01.11, is five weekdays later.
std::string collection(int items = 3, const QDate &due = QDate(2027, 1, 11))
{
    // The header holds the initiator and the creditor account that the options in
    // AnswersEveryItemWithItsCode set, and the creation day from which the banking days to the due
    // day are counted.
    const CollectionHeader header{"A123456760001", QDate(2027, 1, 4), "05", "117310012001234500000005",
                                  "Kelvos Kábel Kft."};
    std::vector<CollectionItem> list;
    // Odd items get a 16-digit account and even items a 24-digit one, so both account lengths go
    // through the checks; item i has customer id 42+i and amount 1000·(i+1), so the default three
    // items carry 1000, 2000 and 3000.
    for (int i = 0; i < items; ++i)
        list.push_back({42 + i, 1000LL * (i + 1), i % 2 ? "1173100120012345" : "117310012001234500000042",
                        "Előfizető Ödön", "Fő tér 1"});
    return collectionFileBytes(header, due, list);
}

// Each test gets its own temporary folder, with the collection written to `in` and the bank's
// answer read back from `out`.
class BankAnswer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string in = dir.filePath("KU202701.OTP").toStdString(), out = dir.filePath("valasz.FIN").toStdString();
    // bankAnswer writes its refusals here, and the refusal test reads them back.
    std::ostringstream err;

    void write(const std::string &bytes)
    {
        QFile f(QString::fromStdString(in));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    // An empty string means no answer file was written.
    std::string answer() const
    {
        QFile f(QString::fromStdString(out));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // The processing day 20270111 is the collection's due day, so accepted items carry it as both
    // processing and debit day.
    BankAnswerOptions options() const
    {
        BankAnswerOptions o;
        o.collection = in;
        o.out = out;
        o.date = "20270111";
        return o;
    }
    // Only records ending in CR LF are returned, so any bytes after the last CR LF are dropped.
    static std::vector<std::string> records(const std::string &file)
    {
        std::vector<std::string> list;
        for (size_t pos = 0, end; (end = file.find("\r\n", pos)) != std::string::npos; pos = end + 2)
            list.push_back(file.substr(pos, end - pos));
        return list;
    }
};

}  // namespace

TEST_F(BankAnswer, AnswersEveryItemWithItsCode)
{
    // ID000042 is left without a code and is answered "00", ID000043 is refused with "50" and
    // ID000044 gets no answer.
    write(collection());
    BankAnswerOptions o = options();
    o.codes["ID000043"] = "50";
    o.noAnswer.insert("ID000044");
    o.initiator = "A123456760001";
    o.account = "117310012001234500000005";
    ASSERT_EQ(bankAnswer(o, err), 0) << err.str();

    const std::string file = answer();
    // The answer must end with CR LF, or records() would silently drop its last record.
    ASSERT_EQ(file.substr(file.size() - 2), "\r\n");
    const std::vector<std::string> r = records(file);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].size(), 174u);
    EXPECT_EQ(r[0].substr(0, 2), "01");
    EXPECT_EQ(r[0].substr(22, 8), "20270111");
    // Number, amount, due day, code, processing day, debit day, customer id.
    const auto item = [](const std::string &rec) {
        return std::vector<std::string>{rec.substr(0, 2),  rec.substr(2, 6),  rec.substr(8, 10), rec.substr(18, 8),
                                        rec.substr(26, 2), rec.substr(28, 8), rec.substr(36, 8), rec.substr(102, 24)};
    };
    const std::string id42 = "ID000042" + std::string(16, ' ');
    EXPECT_EQ(r[1].size(), 126u);
    // Only the accepted item gets a debit day; the refused one keeps its processing day, and the
    // unanswered one has "NO" and two blank dates.
    EXPECT_EQ(item(r[1]), (std::vector<std::string>{"02", "000001", "0000001000", "20270111", "00", "20270111",
                                                    "20270111", id42}));
    EXPECT_EQ(item(r[2]), (std::vector<std::string>{"02", "000002", "0000002000", "20270111", "50", "20270111",
                                                    "        ", "ID000043" + std::string(16, ' ')}));
    EXPECT_EQ(item(r[3]), (std::vector<std::string>{"02", "000003", "0000003000", "20270111", "NO", "        ",
                                                    "        ", "ID000044" + std::string(16, ' ')}));
    // The trailer counts all three items, but its total is only the 1000 of the one accepted
    // debit.
    EXPECT_EQ(r[4], "03000003" + std::string(12, '0') + "1000");
}

TEST_F(BankAnswer, RefusesAFaultyCollectionNamingTheLine)
{
    const std::string good = collection();
    // The header is 174 bytes plus CR LF, so the first item starts at 176; each item is 249 bytes
    // plus CR LF, and the trailer follows the three items.
    const size_t item1 = 176, item2 = item1 + 251, trailer = item2 + 2 * 251;
    struct Case {
        const char *what;
        std::function<void(std::string &)> spoil;
        std::string expected;  // start of the reason after the file name
    };
    const std::vector<Case> cases = {
        {"short header", [](std::string &f) { f.erase(173, 1); }, "1. sor: a fejléc hossza 173"},
        {"not BESZED", [](std::string &f) { f.replace(2, 6, "BESZEX"); }, "1. sor: nem \"BESZED\""},
        {"no such day", [](std::string &f) { f.replace(22, 8, "20270230"); }, "1. sor: érvénytelen létrehozási"},
        {"amount 0", [&](std::string &f) { f.replace(item1 + 16, 10, "0000000000"); }, "2. sor: az összeg"},
        {"17-digit account", [&](std::string &f) { f.replace(item1 + 26, 24, "11731001200123451" + std::string(7, ' ')); },
         "2. sor: a számlaszám"},
        {"not ID + six digits", [&](std::string &f) { f.replace(item1 + 50, 2, "IX"); }, "2. sor: az ügyfélazonosító"},
        {"numbering gap", [&](std::string &f) { f.replace(item2 + 2, 6, "000003"); }, "3. sor: a tétel sorszáma 000003"},
        {"four weekdays", [&](std::string &f) { f.replace(item1 + 8, 8, "20270108"); }, "2. sor: a terhelési dátum"},
        {"trailer count", [&](std::string &f) { f.replace(trailer + 2, 6, "000004"); }, "5. sor: a záró rekord tételszáma"},
        {"trailer total", [&](std::string &f) { f.replace(trailer + 23, 1, "1"); }, "5. sor: a záró rekord összege"},
        {"no final CR LF", [](std::string &f) { f.resize(f.size() - 2); }, "5. sor: a rekord végéről hiányzik"},
        {"bare LF", [&](std::string &f) { f.erase(item2 - 2, 1); }, "2. sor: a rekordban magányos"},
        {"after the trailer", [](std::string &f) { f += "02\r\n"; }, "6. sor: adat a záró rekord után"},
        {"no trailer", [&](std::string &f) { f.resize(trailer); }, "5. sor: hiányzik a \"03\""},
        {"unknown kind", [&](std::string &f) { f.replace(item2, 2, "04"); }, "3. sor: ismeretlen rekordtípus"},
    };
    // The old answer is removed first, so the exists check below proves that a refusal writes
    // nothing.
    for (const Case &c : cases) {
        std::string spoiled = good;
        c.spoil(spoiled);
        write(spoiled);
        QFile::remove(QString::fromStdString(out));
        err.str("");
        EXPECT_EQ(bankAnswer(options(), err), 3) << c.what;
        // rfind(…, 0) == 0 checks that the message starts with the file name and the reason.
        EXPECT_EQ(err.str().rfind(in + ": " + c.expected, 0), 0u) << c.what << ": " << err.str();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out))) << c.what;
    }

    // The file is valid here, so exit 3 can only come from a mismatch with the options: a
    // different initiator, a different account, or six required banking days where Monday to the
    // next Monday gives five.
    write(good);
    BankAnswerOptions o = options();
    o.initiator = "A999999990001";
    EXPECT_EQ(bankAnswer(o, err), 3);
    o = options();
    o.account = "117310012001234599999999";
    EXPECT_EQ(bankAnswer(o, err), 3);
    o = options();
    o.minBankingDays = 6;
    EXPECT_EQ(bankAnswer(o, err), 3);
}

TEST_F(BankAnswer, RefusesASeededShareWithKnownCodes)
{
    // With 40 items and half to be refused, the seeded draw lands far from both 0 and 40.
    write(collection(40));
    BankAnswerOptions o = options();
    o.refuseShare = 0.5;
    o.seed = 7;
    ASSERT_EQ(bankAnswer(o, err), 0);
    const std::string first = answer();
    ASSERT_EQ(bankAnswer(o, err), 0);
    EXPECT_EQ(answer(), first) << "the same seed gives the same answer";

    int refused = 0;
    const std::vector<std::string> r = records(first);
    // The loop skips the header at index 0 and the trailer at the last index.
    for (size_t i = 1; i + 1 < r.size(); ++i) {
        const std::string code = r[i].substr(26, 2);
        if (code != "00") {
            ++refused;
            EXPECT_NE(std::string("02 03 06 10 50 51 54 65 99").find(code), std::string::npos) << code;
        }
    }
    EXPECT_GT(refused, 5);
    EXPECT_LT(refused, 35);
}

TEST_F(BankAnswer, CommandLine)
{
    write(collection());
    // kelvos-sim is looked up relative to the test binary's folder.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../tools/sim/kelvos-sim");
    QProcess p;
    p.start(program, {"bank", "answer", QString::fromStdString(in), "--out", QString::fromStdString(out), "--date",
                      "20270111", "--code", "ID000042=65", "--no-answer", "ID000043"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(records(answer())[1].substr(26, 2), "65");
    EXPECT_EQ(records(answer())[2].substr(26, 2), "NO");

    // Without --date the run still fails on the six banking days with exit 3, before any answer is
    // written.
    p.start(program, {"bank", "answer", QString::fromStdString(in), "--out", QString::fromStdString(out),
                      "--min-banking-days", "6"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 3);
    EXPECT_TRUE(p.readAllStandardError().contains(": 2. sor: a terhel"));

    // A code of 77 ends with exit 2, not the 3 of a refused collection.
    p.start(program, {"bank", "answer", QString::fromStdString(in), "--out", QString::fromStdString(out), "--code",
                      "ID000042=77"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
}
