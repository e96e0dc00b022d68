// kelvos-sim bank make: the files it writes from record lists, compared byte
// by byte with the hand-made fixtures (their lines the generator can make),
// and the mandate file read back by the program's own reader.
#include "banking/bankfile.h"
#include "banking/mandates.h"
#include "tools/sim/bank_make.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

using namespace kelvos;

namespace {

// Reads the whole file as raw bytes; a failed open is only a non-fatal expectation, so the caller
// goes on with an empty string.
std::string readBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray data = f.readAll();
    return std::string(data.constData(), size_t(data.size()));
}

// Keeps only each line's text from splitBankFile, so the line endings drop out; the byte-for-byte
// comparisons use make() output directly instead.
std::vector<std::string> linesOf(const std::string &bytes)
{
    std::vector<std::string> lines;
    for (const BankFileLine &line : splitBankFile(bytes))
        lines.push_back(line.text);
    return lines;
}

// Each test gets its own temporary directory, and every make() call in a test reuses the same
// records.csv and out.dat paths inside it.
class BankMake : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Runs "bank make" on a record list; the file written (empty when it failed).
    std::string make(const std::string &kind, const std::string &list, std::vector<std::string> options = {},
                     int expectedExit = 0)
    {
        const QString records = dir.filePath("records.csv"), out = dir.filePath("out.dat");
        // Removing the old output first keeps a failed run from returning the file written by an
        // earlier call in the same test.
        QFile::remove(out);
        QFile f(records);
        // Truncate keeps a shorter list from leaving the tail of a longer one behind.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(list.data(), qint64(list.size()));
        f.close();
        // The kind comes first and the caller's options go after the fixed --records and --out
        // pair.
        std::vector<std::string> args = {kind, "--records", records.toStdString(), "--out", out.toStdString()};
        args.insert(args.end(), options.begin(), options.end());
        std::ostringstream err;
        // On a wrong exit code, the captured error text is printed with the failure.
        EXPECT_EQ(sim::bankMake(args, err), expectedExit) << err.str();
        // Kept so a test can search the message after a run that is expected to fail.
        lastError = err.str();
        return QFile::exists(out) ? readBytes(out) : std::string();
    }
    std::string lastError;

    // The first `count` lines of a fixture, each ending CR LF.
    static std::string fixtureHead(const char *name, size_t count)
    {
        // lines.at throws if the fixture has fewer than count lines; the lines are joined again
        // with CR LF, so with count 5 the generator must write exactly five CR LF-terminated lines
        // for the comparison to pass.
        const std::vector<std::string> lines =
            linesOf(readBytes(QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + name));
        std::string head;
        for (size_t i = 0; i < count; ++i)
            head += lines.at(i) + "\r\n";
        return head;
    }
};

}  // namespace

TEST_F(BankMake, StatementsAsTheFixtures)
{
    // Starts with the separator and supplies the last five columns: payer_bank, payee_name,
    // payee_account, credit_account and debit_account. The first eight fields of a row plus these
    // give the thirteen header columns.
    const std::string common = ";BÓLYI TAKARÉKSZÖVETKEZET;KELVOS KÁBEL KFT.;50200102-10045678;502001021004567800000000;"
                               "502001021004567800000000";
    // The rows cover a negative amount, empty payer_account, credit_date and debit_date fields,
    // and a decimal amount with a point.
    const std::string list =
        "type;id;amount;payer_name;payer_account;remittance;credit_date;debit_date;payer_bank;payee_name;"
        "payee_account;credit_account;debit_account\n"
        "100001;TRX000000000001;12345;Kővári Őrs Ödön és Szűcs Ágnes Gyűrűsné;11773016-12345678;"
        "Előfizetés IDS10001238 december;20261201;20261201" + common + "\n"
        "200002;TRX000000000002;-5000;KELVOS KÁBEL KFT.;;Szolgáltatói díj;;20261202" + common + "\n"
        "100001;TRX000000000003;37;BÓLYI TAKARÉKSZÖVETKEZET;;kamat jóváírás;20261130;" + common + "\n"
        "100001;TRX000000000004;2000.50;Szűcs Ágnes;;Díj ID004567;;20261203" + common + "\n";
    // Any change to the generator's field layout, padding or encoding shows up here as a byte
    // difference from the fixture.
    EXPECT_EQ(make("stm", list,
                   {"--account", "5020010210045678", "--date", "20261201", "--title",
                    "Bólyi Takarékszövetkezet számlakivonat"}),
              fixtureHead("bolyi.stm", 5));

    // This kind takes a shorter column set without payer_account or debit_date; six leading fields
    // plus common make its eleven columns.
    const std::string otp = "type;id;amount;payer_name;remittance;credit_date;payer_bank;payee_name;payee_account;"
                            "credit_account;debit_account\n"
                            "100001;OTP000000000001;8000;Szűcs Ágnes;IDS10045672;20261202" + common + "\n";
    EXPECT_EQ(make("otp-stm", otp, {"--date", "20261202", "--title", "OTP Bank Nyrt. számlakivonat"}),
              fixtureHead("otp.STM", 2));
}

TEST_F(BankMake, ChequesAndCardPaymentsAsTheFixtures)
{
    // The paid date is given in six digits, unlike the eight-digit --date.
    const std::string cheques = "payer;amount;post_office;paid;transaction;producer;postal_id\n"
                                "10001238;4500;7700;261130;01;001;P000000000000001\n"
                                "10045673;3200;7700;261129;01;001;P000000000000002\n";
    EXPECT_EQ(make("chq", cheques, {"--date", "20261201"}), fixtureHead("csekk.CHQ", 3));

    // The first amount uses a no-break space between thousands and a decimal comma, the second is
    // plain digits, and the second row is not COMPLETED.
    const std::string cards = "status;simplepay_id;merchant_id;time;amount;buyer;email\n"
                              "COMPLETED;501234567;IDS10001238-77;2026-12-01 10:11:12;12\u00a0345,00;Kővári Őrs;"
                              "ugyfel@example.hu\n"
                              "PENDING;501234568;IDS10045672-78;2026-12-01 11:00:00;3500;Szűcs Ágnes;ugyfel@example.hu\n";
    // No options at all, unlike the other kinds.
    EXPECT_EQ(make("simplepay", cards), fixtureHead("export-20261201.csv", 3));
}

TEST_F(BankMake, MandateFileReadsBackThroughTheProgramsReader)
{
    // The first row has a 24-digit account, an empty end and limit 0; the second has a three-digit
    // sub and a 16-digit account.
    const std::string list = "op;sub;account;address;start;end;mandate_date;limit;name\n"
                             "U;000101;117310012001234500000001;7700 Mohács, Fő tér 2.;20270101;;20261220;0;"
                             "Kovács Ödön\n"
                             "T;104;1173100120012346;;20250101;20270131;20261222;15000;Szűcs Őrsné\n";
    const std::string bytes = make("fki", list, {"--date", "20270105"});
    const std::vector<std::string> lines = linesOf(bytes);
    // Expects four lines for two records.
    ASSERT_EQ(lines.size(), 4u);
    // The --date value ends the first line, after 40 spaces.
    EXPECT_EQ(lines[0], "01FELHAT" + std::string(40, ' ') + "20270105");
    EXPECT_EQ(lines[1].size(), 209u);
    EXPECT_EQ(lines[3], "05000002" + std::string(20, ' '));

    // The generated bytes are written to a file of their own so the reader gets a path, as it
    // would for a real file.
    const QString path = dir.filePath("written.FKI");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    // The reader reformats dates (20270101 becomes 2027-01-01), zero-fills the sub to six digits
    // (104 becomes 000104), and keeps both account lengths as written.
    const MandateFile read = UGYFATOMB(path);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].operation, "U");
    EXPECT_EQ(read.records[0].subId, "000101");
    EXPECT_EQ(read.records[0].account, "117310012001234500000001");
    EXPECT_EQ(read.records[0].start, "2027-01-01");
    EXPECT_EQ(read.records[0].end, "");
    EXPECT_EQ(read.records[0].limit, "0");
    EXPECT_EQ(read.records[1].operation, "T");
    EXPECT_EQ(read.records[1].subId, "000104") << "zero-filled";
    EXPECT_EQ(read.records[1].account, "1173100120012346");
    EXPECT_EQ(read.records[1].limit, "15000");
    EXPECT_EQ(read.records[1].mandateDate, "2026-12-22");
    // A substring search, so the test accepts any characters around the name in the read-back
    // field.
    EXPECT_NE(read.records[1].name.find("Szűcs Őrsné"), std::string::npos);
}

// Bad values and arguments give exit 2; an unreadable record list gives 1.
TEST_F(BankMake, RefusesBadArgumentsAndValues)
{
    // "12a" is not an amount.
    make("stm", "id;amount\nX;12a\n", {}, 2);
    EXPECT_NE(lastError.find("amount: nem összeg: 12a"), std::string::npos);
    // Ten digits is over the cheque amount's nine-digit limit.
    make("chq", "amount\n1234567890\n", {}, 2);
    EXPECT_NE(lastError.find("amount: nem legfeljebb 9 számjegy"), std::string::npos);
    // "posta" is not a kind bankMake accepts.
    make("posta", "id\n1\n", {}, 2);
    // A dashed date is refused; the other calls pass yyyymmdd.
    make("stm", "id\n1\n", {"--date", "2026-12-01"}, 2);
    std::ostringstream err;
    // Called directly rather than through make(), because make() always writes the records file
    // first.
    EXPECT_EQ(sim::bankMake({"stm", "--records", dir.filePath("nincs.csv").toStdString(), "--out",
                             dir.filePath("x").toStdString()},
                            err),
              1);
}
