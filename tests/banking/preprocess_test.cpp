// Identification of deposits on a real server: the grid rows of the fixture
// files' records as the processing grid loads them, identified without a window;
// and a collection answered by the bank's stand-in, imported and identified.
#include "banking/bankfile.h"
#include "banking/preprocess.h"
#include "banking/ugiro.h"
#include "data/sqlfunc.h"
#include "platform/text.h"
#include "tests/support/testdb.h"
#include "tools/sim/bank_answer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// The date picker's day, passed both to planning and to identification; a direct-debit answer that
// carries no date of its own shows this day, as the no-answer case expecting "2026.12.14." proves.
const QDate kPicker(2026, 12, 14);

// Each test starts from a fresh database seeded with one city, one street and two active
// subscribers, 123 and 4567. Identification looks these ids up to build the subscriber texts the
// expectations compare against.
class Identify : public ::testing::Test {
protected:
    FreshDatabase db;

    void SetUp() override
    {
        SQL("INSERT INTO cities (id, name, irsz) VALUES (1, 'Bóly', '7754')");
        SQL("INSERT INTO streets (id, name) VALUES (1, 'Ady Endre utca')");
        // The two subscribers fill the address parts in opposite ways (building, staircase and
        // door but no district, against only a district), so the expected texts cover both shapes
        // of the formatted address.
        SQL("INSERT INTO subs (id, name, city_id, street_id, hsz, epulet, lepcsohaz, ajto, kerulet, aktiv) "
            "VALUES (123, 'Kővári Őrs', 1, 1, '5', 'B', '2', '7', '', 'A'), "
            "(4567, 'Szűcs Ágnes', 1, 1, '9', '', '', '', 'XI', 'A')");
    }

    // Line `number` of a fixture as its grid row after the import (stored status, subscriber).
    static DepositGridRow row(const char *file, int bankId, int number, const std::string &status = "new")
    {
        QFile f(QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Planning gets an empty lookup here, so a row's subscriber id comes only from what the
        // parser reads in the record itself. The id 7 and the fixed creation time stand for what
        // the grid shows after an import.
        const FilePlan plan = planBankFile(f.readAll().toStdString(), bankId, {}, kPicker);
        // The index is 1-based; at() throws when the fixture has fewer planned lines, so the test
        // fails instead of reading past the end.
        const PlannedLine &line = plan.lines.at(size_t(number - 1));
        const BankRecordFormat &format = *recordFormat(bankId);
        // The record goes back to text through the bank's own record format, because
        // identification parses the record again rather than trusting the planned values, as the
        // date-fallback test shows by editing only the record.
        return depositGridRow(7, line.values.subId, line.values.amount, line.values.depositDate, status, bankId,
                              bankSourceById(bankId)->name, "2026-12-14 10:00:00", format.toUtf8(line.record));
    }
    // Takes the row by value and returns the identified copy, so one fixture row can be identified
    // several times without one run changing the next.
    static DepositGridRow identified(DepositGridRow r)
    {
        identifyDeposit(r, kPicker);
        return r;
    }
};

// Grid columns as the window shows them, all as text, compared one field at a time so that a
// failure names both the column and the case.
struct Expected {
    const char *subscriber, *text, *amount, *date, *status;
};

void expectRow(const DepositGridRow &r, const Expected &e, const char *what)
{
    EXPECT_EQ(r.subscriber, e.subscriber) << what;
    EXPECT_EQ(r.text, e.text) << what;
    EXPECT_EQ(r.amount, e.amount) << what;
    EXPECT_EQ(r.date, e.date) << what;
    EXPECT_EQ(r.status, e.status) << what;
}

// The trailing space and the separators kept for empty parts ("/, . /", "(. kerület)") are part of
// the formatted text the grid shows.
const char *const kKovari = "Kővári Őrs: Bóly, Ady Endre utca 5. /B, 2. 7/ (. kerület) ";
const char *const kSzucs = "Szűcs Ágnes: Bóly, Ady Endre utca 9. /, . / (XI. kerület) ";

}  // namespace

TEST_F(Identify, StatementRecords)
{
    expectRow(identified(row("bolyi.stm", 2, 2)), {"123", kKovari, "12345", "2026.12.01.", "identified"},
              "IDS reference");
    expectRow(identified(row("bolyi.stm", 2, 3)),
              {"----", "-- KIFIZETÉS, UTALÁS --", "-5000", "2026.12.02.", "payment"}, "outgoing transfer");
    expectRow(identified(row("bolyi.stm", 2, 4)), {"----", "-- KAMAT --", "37", "2026.11.30.", "etc"},
              "lower-case kamat");
    expectRow(identified(row("bolyi.stm", 2, 5)), {"4567", kSzucs, "2000", "2026.12.03.", "identified"},
              "ID reference, only the debit value date, fillér left off");
    // A status other than "new" passed in survives identification, while the subscriber and text
    // are still filled in from the record.
    expectRow(identified(row("bolyi.stm", 2, 6, "already_payed")),
              {"123", kKovari, "12345", "2026.12.01.", "already_payed"}, "a repeated line keeps its status");
    expectRow(identified(row("bolyi.stm", 2, 8)),
              {"????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "9999", "2026.12.01.", "unknown"}, "no reference");

    DepositGridRow storno = row("bolyi.stm", 2, 8, "storno");
    // A storno with no reference still asks for identification in its text, but its status is not
    // replaced by "unknown".
    expectRow(identified(storno), {"????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "9999", "2026.12.01.", "storno"},
              "storno stays storno");

    // A row that already names its subscriber only shows that subscriber.
    DepositGridRow known = row("bolyi.stm", 2, 8, "storno");
    // Setting the subscriber on the row overrides whatever the record holds. On this path the date
    // is written without the trailing dot the record-based dates carry.
    known.subscriber = "4567";
    known.amount = "9999";
    expectRow(identified(known), {"4567", kSzucs, "9999", "2026.12.01", "storno"}, "stored subscriber");
}

TEST_F(Identify, StatementDateFallsBackToTheShiftedThenTheDebitDateElseDash)
{
    DepositGridRow r = row("bolyi.stm", 2, 5);  // blank credit value date, debit 20261203
    // The record is edited as CP1250 bytes because the offsets count bytes; in UTF-8 the accented
    // letters before them would take two bytes and shift the positions.
    std::string record = toCp1250(r.record);
    // Filling this empty field with 20261204 makes it win over the debit date 20261203, giving
    // "2026.12.04.".
    record.replace(869, 8, "20261204");  // positions 870-877
    r.record = fromCp1250(record);
    EXPECT_EQ(identified(r).date, "2026.12.04.");
    // Blank again, and an impossible month 13 written at offset 918 leaves no valid date to fall
    // back on, so the date column shows "-".
    record.replace(869, 8, "        ");
    record.replace(918, 8, "20261332");
    r.record = fromCp1250(record);
    const DepositGridRow none = identified(r);
    EXPECT_EQ(none.date, "-");
    EXPECT_EQ(none.status, "identified") << "never pending";
}

TEST_F(Identify, DirectDebitAnswers)
{
    // A collected item gets status "ugiro". A refused item gets "ugerror-" plus the answer code,
    // amount 0, and the code's text appended in brackets.
    expectRow(identified(row("valasz.FIN", 13, 2)),
              {"123", "Kővári Őrs Bóly Ady Endre utca 5", "12345", "2026.12.10.", "ugiro"}, "collected");
    expectRow(identified(row("valasz.FIN", 13, 3)),
              {"4567", "Szűcs Ágnes Bóly Ady Endre utca 9 [HIBA: 50 Fedezethiány]", "0", "2026.12.10.", "ugerror-50"},
              "refused");
    // Read with bank id 11 rather than 13. ID000777 matches no subscriber, so the row shows "----"
    // with the raw identifier and the date picker's day.
    expectRow(identified(row("valasz.FIN", 11, 4)),
              {"----",
               "ISMERETLEN: ID000777         [HIBA: NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)]",
               "0", "2026.12.14.", "ugerror-NO"},
              "no answer, unknown subscriber: the date picker's day");
    // The trailer is not a 02 record, so identification leaves it at the "new" status passed in.
    const DepositGridRow trailer = identified(row("valasz.FIN", 13, 5));
    EXPECT_EQ(trailer.status, "new") << "only 02 records";
}

TEST_F(Identify, PostalChequesNeedAValidPayerIdentifier)
{
    expectRow(identified(row("csekk.CHQ", 14, 2)), {"123", kKovari, "4500", "2026.11.30", "identified"}, "valid");
    // Subscriber 4567 exists, but the payer identifier on this cheque fails its check digit, so no
    // subscriber is named and the status is "unknown".
    expectRow(identified(row("csekk.CHQ", 14, 3)),
              {"????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "3200", "2026.11.29", "unknown"},
              "Luhn check fails: 4567 is not named");
}

TEST_F(Identify, CardPaymentsUseTheStoredSubscriber)
{
    expectRow(identified(row("export-20261201.csv", 15, 2)), {"123", kKovari, "12345", "2026.12.01", "identified"},
              "known");
    expectRow(identified(row("export-20261201.csv", 15, 4, "already_payed")),
              {"123", kKovari, "12345", "2026.12.01", "already_payed"}, "repeated line");
    // Deleting 4567 after seeding leaves the subscriber id stored on that card line pointing at no
    // row, so it is shown as unknown.
    SQL("DELETE FROM subs WHERE id=4567");
    expectRow(identified(row("export-20261201.csv", 15, 6)),
              {"????", "* * * AZONOSÍTÁS SZÜKSÉGES!! * * *", "3500", "2026.12.02", "unknown"}, "not a subscriber");
}

// End to end: a collection file is written, the answer simulator answers it, and the answer is
// planned with a real database lookup, inserted into bank_deposits, read back and identified the
// way the grid loads it.
TEST_F(Identify, CollectionAnsweredByTheBankIsImportedAndIdentified)
{
    QTemporaryDir dir;
    const QString collection = dir.filePath("KU202612.OTP"), answer = dir.filePath("KU202612.FIN");
    const CollectionHeader header{"A11731001", QDate(2026, 12, 1), "07", "117310012001234500000000", "Kelvos Kábel Kft."};
    // Item 777 has no subscriber in the database. Subscriber 4567's account is the short 16-digit
    // form.
    const std::vector<CollectionItem> items = {
        {123, 12345, "117730161234567800000000", "Kővári Őrs", "Ady Endre utca 5"},
        {4567, 6789, "1177301612345679", "Szűcs Ágnes", "Ady Endre utca 9"},
        {777, 1500, "117730161234568000000000", "Nincs Ilyen", "Sehol utca 1"},
    };
    QFile f(collection);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string bytes = collectionFileBytes(header, QDate(2026, 12, 10), items);
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();

    sim::BankAnswerOptions o;
    o.collection = collection.toStdString();
    o.out = answer.toStdString();
    o.date = "20261210";
    // Maps an item identifier to the refusal code the simulated bank answers with; the other items
    // are answered as collected unless listed in noAnswer.
    o.codes = {{"ID004567", "50"}};
    o.noAnswer = {"ID000777"};
    std::ostringstream err;
    // A non-zero return fails the test with whatever the simulator wrote to err.
    ASSERT_EQ(sim::bankAnswer(o, err), 0) << err.str();

    // The answer as the import reads it: the header, three items, the trailer.
    QFile a(answer);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const FilePlan plan = planBankFile(a.readAll().toStdString(), 13, databaseLookup(true), kPicker);
    // The streamed reason is only evaluated when the assertion fails, that is, when the list is
    // not empty, so indexing [0] cannot run on an empty vector.
    ASSERT_TRUE(plan.malformations.empty()) << plan.malformations[0].reason;
    ASSERT_EQ(plan.lines.size(), 5u);
    EXPECT_EQ(plan.lines[0].decision, LineDecision::Header);
    EXPECT_EQ(plan.lines[4].decision, LineDecision::Skipped);
    // Only the three item lines (indexes 1 to 3) are inserted; insertDeposit must return a
    // positive value for each.
    for (int i = 1; i <= 3; ++i)
        ASSERT_GT(insertDeposit(plan.lines[size_t(i)], *bankSourceById(13), "20261214_101500_ugiro_otp_KU202612.FIN"),
                  0);

    // Ordering by created and then id brings the rows back in insertion order, so rows 0 to 2 line
    // up with items 123, 4567 and 777.
    Result r = SQL("SELECT id, sub_id, amount, deposit_date, status, bank_id, bank, created, csvrecord "
                   "FROM bank_deposits WHERE status='new' ORDER BY created ASC, id ASC");
    ASSERT_EQ(r.LASTREC(), 3);
    std::vector<DepositGridRow> rows;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        // A null or unreadable deposit date is passed on as an empty string; a valid one is passed
        // as yyyy-MM-dd, the form depositGridRow takes.
        const QDate date = row.FIELDGET("deposit_date").date();
        DepositGridRow g = depositGridRow((long long)row.num("id"), (long long)row.num("sub_id"), row.num("amount"),
                                          date.isValid() ? date.toString("yyyy-MM-dd").toStdString() : "",
                                          row.text("status"), int(row.num("bank_id")), row.text("bank"),
                                          row.text("created"), row.FIELDGET("csvrecord").str());
        identifyDeposit(g, kPicker);
        rows.push_back(g);
    }
    // These are the same expectations as the fixture-based direct-debit test, so the simulator's
    // answer identifies exactly like the hand-made answer file.
    expectRow(rows[0], {"123", "Kővári Őrs Bóly Ady Endre utca 5", "12345", "2026.12.10.", "ugiro"}, "collected");
    expectRow(rows[1], {"4567", "Szűcs Ágnes Bóly Ady Endre utca 9 [HIBA: 50 Fedezethiány]", "0", "2026.12.10.",
                        "ugerror-50"},
              "refused for want of funds");
    expectRow(rows[2],
              {"----",
               "ISMERETLEN: ID000777         [HIBA: NO Banktól nem érkezett válasz (Dátum: helyi feldolgozás dátum)]",
               "0", "2026.12.14.", "ugerror-NO"},
              "no answer from the payer's bank");
}
