// The bank, post and card payment files: recognition and file dates, the
// line reader, what the import stores of each line of the hand-made fixture
// files (fixtures/*.md give their positions), malformed files refused whole,
// the stores on a real server, and kelvos-admin bank-file.
#include "tests/support/admin_process.h"
#include "banking/bankfile.h"
#include "banking/stmdetails.h"
#include "data/sqlfunc.h"
#include "platform/text.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// A fixed import day, so dates that fall back to the day of the import are predictable.
const QDate kImportDay(2026, 12, 14);

// Reads the fixture's raw bytes, Windows-1250 text included, without any conversion. A missing
// file fails the expectation and yields an empty string.
std::string fixture(const char *name)
{
    QFile f(QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray data = f.readAll();
    return std::string(data.constData(), size_t(data.size()));
}

OwnAccounts seededAccounts()
{
    // One list of own accounts per bank, in the order OwnAccounts declares them; the third list
    // holds two accounts.
    return {{"5020010210045678"}, {"5170001420055667"}, {"5090002230011223", "5090002230011224"},
            {"5070001110033445"}, {"1173100120012345"}};
}

std::vector<LineDecision> decisions(const FilePlan &plan)
{
    std::vector<LineDecision> d;
    for (const PlannedLine &line : plan.lines)
        d.push_back(line.decision);
    return d;
}

std::vector<int> malformedLines(const FilePlan &plan)
{
    std::vector<int> lines;
    for (const Malformation &m : plan.malformations)
        lines.push_back(m.line);
    return lines;
}

using D = LineDecision;

}  // namespace

TEST(BankFile, RecognisesByFolderElseExtensionAndReadsTheFileDate)
{
    // A 100-character statement header: "01" at the start and the statement date at offset 85.
    const std::string statementHeader = [] {
        std::string h(100, ' ');
        h.replace(0, 2, "01");
        h.replace(85, 8, "20261201");
        return h;
    }();
    // Writes the given text from offset 2 over the blank header, keeping the "01" and the date.
    const auto withText = [&](const std::string &text) {
        std::string h = statementHeader;
        h.replace(2, text.size(), text);
        return h;
    };
    // A 127-character cheque header that begins with a yymmdd date; the case below that is one
    // character short yields the error note.
    const std::string cheque127 = "261201" + std::string(121, 'x');
    // A direct-debit answer header; the same line is recognised by folder or by extension below.
    const std::string answer = "01BESZED0A11731001    20261210";
    struct Case {
        const char *path;
        std::string firstLine;
        const char *type, *date, *note;
    } cases[] = {
        {"C:\\Bank\\KIVONAT.STM", withText("5020010210045678"), "BÓLYI TKSZ", "2026.12.01.", ""},
        {"/x/bank/a.Stm", withText(toCp1250("Bólyi Takarékszövetkezet")), "BÓLYI TKSZ", "2026.12.01.", ""},
        {"Bank/a.stm", withText("5090002230011224"), "MOHÁCS TKSZ", "2026.12.01.", ""},
        {"Bank/a.stm", withText(toCp1250("Bólyi 5170001420055667")), "BOROTA TKSZ", "2026.12.01.", ""},
        {"Bank/a.stm", withText("5020010210045678 1173100120012345"), "OTP", "2026.12.01.", ""},
        {"Bank/a.stm", withText("5070001110033445"), "MECSEKVIDÉKE TKSZ", "2026.12.01.", ""},
        {"Bank/a.stm", withText("bolyi 99999999"), "", "2026.12.01.", ""},
        {"Bank/a.txt", withText("5020010210045678"), "", "", ""},
        {"OTP/EXPORT/a.STM", withText("11731001-20012345"), "OTP", "2026.12.01.", ""},
        {"OTP/EXPORT/a.stm", withText("5020010210045678"), "", "2026.12.01.", ""},
        {"otp\\export\\a.chq", cheque127, "SÁRGA CSEKK", "2026.12.01.", ""},
        {"OTP/EXPORT/a.CHQ", cheque127.substr(0, 126) + "  ", "SÁRGA CSEKK", "2026.12.01.",
         " #HIBA (Elso sor nem 127 chr hosszú)"},
        {"Ugiro/U1.142", answer, "UGIRO BÓLY", "2026.12.10.", ""},
        {"OTP/EXPORT/V.FIN", answer, "UGIRO OTP", "2026.12.10.", ""},
        {"OTP_SimplePay/export-20261201.csv", "Tranzakció státusza;...", "SimplePay", "2026-12-01", ""},
        {"elsewhere/valasz.fin", answer, "UGIRO OTP", "2026.12.10.", ""},
        {"elsewhere/a.doc", answer, "", "", ""},
    };
    // The folder decides first: in the OTP export folder a statement from another bank's account
    // gets no type. Elsewhere the extension decides, and in the Bank folder the account in the
    // header does. Accented texts go through toCp1250 so they match the raw file bytes. An unknown
    // account still yields the file date, but an unknown extension yields neither type nor date.
    for (const Case &c : cases) {
        const FileRecognition r = recogniseBankFile(c.path, c.firstLine, seededAccounts());
        EXPECT_EQ(r.typeName, c.type) << c.path << " " << c.firstLine;
        EXPECT_EQ(r.fileDate, c.date) << c.path;
        EXPECT_EQ(r.note, c.note) << c.path;
        // A file is importable exactly when it has a type and no error note.
        EXPECT_EQ(r.importable(), *c.type && !*c.note) << c.path;
    }
}

TEST(BankFile, ReaderDropsCarriageReturnsStopsAt1AAndFlagsTheUnterminatedLine)
{
    // Carriage returns are dropped. The blank line is kept as a terminated empty line, and the
    // last line without a line end is flagged as unterminated.
    const std::vector<BankFileLine> lines = splitBankFile("head\r\nA\"b'c\r\n\r\nlast");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].text, "A\"b'c");
    // Both double and single quotes in the record become "#".
    EXPECT_EQ(importRecord(lines[1].text), "A#b#c");
    EXPECT_EQ(lines[2].text, "");
    EXPECT_TRUE(lines[2].terminated);
    EXPECT_EQ(lines[3].text, "last");
    EXPECT_FALSE(lines[3].terminated);

    // The 0x1A byte ends the file: the text after it is not read, and the line before it still
    // counts as terminated.
    const std::vector<BankFileLine> cut = splitBankFile("head\r\nrow\r\n\x1A" "garbage\r\n");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_TRUE(cut[1].terminated);
    // firstLineOf stops at the CR LF.
    EXPECT_EQ(firstLineOf("first\r\nsecond"), "first");
}

TEST(BankFile, StatementDatesAreValidOrEmpty)
{
    // Valid dates are converted to ISO form. A 29 February outside a leap year, month 13, blanks,
    // seven characters and dashes give an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"20261231", "2026-12-31"}, {"20240229", "2024-02-29"}, {"20260229", ""}, {"20261301", ""},
        {"        ", ""},          {"2026123", ""},            {"2026-1-1", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(STMDATE2C(in), out) << in;
}

TEST(BankFile, EachFormatDecidesEveryLineAsTheImportWould)
{
    struct Case {
        const char *file;
        int bankId;
        std::vector<D> expected;
    } cases[] = {
        // header, credit, outgoing, interest, credit with fillér, line 2 again, blank,
        // a known transaction id, the last line without its line end
        {"bolyi.stm", 2, {D::Header, D::Store, D::Store, D::Store, D::Store, D::Repeat, D::Empty, D::DuplicateRecordId,
                          D::Unterminated}},
        // OTP has no transaction id check: the repeat stays a repeat
        {"otp.STM", 12, {D::Header, D::Store, D::Repeat}},
        // header, two cheques, the first again, a new line with the first one's postal id
        {"csekk.CHQ", 14, {D::Header, D::Store, D::Store, D::Repeat, D::DuplicateRecordId}},
        // header, "00", "50", "NO", trailer
        {"valasz.FIN", 13, {D::Header, D::Store, D::Store, D::Store, D::Skipped}},
        // header, COMPLETED, PENDING, the first again, its transaction id in a new line, another payment
        {"export-20261201.csv", 15, {D::Header, D::Store, D::Skipped, D::Repeat, D::DuplicateRecordId, D::Store}},
    };
    for (const Case &c : cases) {
        // The empty lookup means no database check, so lines are compared only with the file's own
        // earlier lines.
        const FilePlan plan = planBankFile(fixture(c.file), c.bankId, {}, kImportDay);
        EXPECT_TRUE(plan.malformations.empty()) << c.file;
        EXPECT_EQ(decisions(plan), c.expected) << c.file;
    }
}

TEST(BankFile, StoredValuesComeFromByteInTheWindows1250Record)
{
    // Line indexes are 0-based: lines[1] is the file's second line.
    const FilePlan stm = planBankFile(fixture("bolyi.stm"), 2, {}, kImportDay);
    // Line 2: the payer's name (ő, Ő, Ö, ű) lies before the value dates, so UTF-8 offsets would miss them.
    const DepositValues &credit = stm.lines[1].values;
    EXPECT_EQ(credit.stmRecordId, "TRX000000000001");
    EXPECT_EQ(credit.amount, 12345);
    EXPECT_EQ(credit.depositDate, "2026-12-01");
    EXPECT_TRUE(credit.notes.empty());
    const DepositValues &outgoing = stm.lines[2].values;
    EXPECT_EQ(outgoing.amount, -5000);
    EXPECT_EQ(outgoing.depositDate, "2026-12-02");  // the debit value date
    const DepositValues &filler = stm.lines[4].values;
    // The fillér part is not in the amount; it goes to a note instead.
    EXPECT_EQ(filler.amount, 2000);  // whole forints
    EXPECT_EQ(filler.depositDate, "") << "no credit value date: NULL";
    EXPECT_EQ(filler.notes, std::vector<std::string>{": fillér: 50"});
    EXPECT_EQ(lineNotes(stm.lines[6]), std::vector<std::string>{": empty: "});
    EXPECT_EQ(lineNotes(stm.lines[7]), std::vector<std::string>{": dupla stm_record_id: TRX000000000002"});

    const FilePlan cheques = planBankFile(fixture("csekk.CHQ"), 14, {}, kImportDay);
    EXPECT_EQ(cheques.lines[1].values.stmRecordId, "P000000000000001");
    EXPECT_EQ(cheques.lines[1].values.depositDate, "2026-11-30");
    // Cheque lines are planned with amount 0.
    EXPECT_EQ(cheques.lines[1].values.amount, 0) << "the cheque's amount is taken when it is saved";

    const FilePlan answers = planBankFile(fixture("valasz.FIN"), 13, {}, kImportDay);
    EXPECT_EQ(answers.lines[1].values.amount, 12345);
    EXPECT_EQ(answers.lines[1].values.depositDate, "2026-12-10");
    // A line without a debit date takes kImportDay.
    EXPECT_EQ(answers.lines[3].values.depositDate, "2026-12-14") << "no debit date: the day of the import";

    const FilePlan cards = planBankFile(fixture("export-20261201.csv"), 15, {}, kImportDay);
    const DepositValues &card = cards.lines[1].values;
    EXPECT_EQ(card.stmRecordId, "501234567");
    EXPECT_EQ(card.subId, 123);
    // The amount's thousands are grouped with a non-breaking space and the decimals follow a
    // comma.
    EXPECT_EQ(card.amount, 12345) << "\"12 345,00\" with a non-breaking blank";
    EXPECT_EQ(card.depositDate, "2026-12-01");
    EXPECT_NE(card.csvRecord.find("Kővári Őrs"), std::string::npos);
    EXPECT_EQ(cards.lines[5].values.subId, 4567);
}

TEST(BankFile, MalformedFilesListEveryMalformedLine)
{
    struct Case {
        const char *file;
        int bankId;
        std::vector<int> lines;
        const char *firstReason;
    } cases[] = {
        // not "12", 800 characters, "X" as the sign, a letter in the amount
        {"bolyi_hibas.stm", 2, {2, 3, 4, 6}, "az adatsor nem \"12\"-vel kezdődik"},
        // 126 characters, a letter in the amount
        {"csekk_hibas.CHQ", 14, {3, 4}, "a sor nem 127 karakter hosszú (126)"},
        // a "02" of 100 characters, a letter in the amount
        {"valasz_hibas.FIN", 13, {2, 3}, "a \"02\" tétel rövidebb 110 karakternél (100)"},
        // "1.000,00", five fields, month 13, a byte that is not UTF-8
        {"export-20261202_hibas.csv", 15, {2, 3, 4, 5}, "a tranzakció összege (12. mező) nem szám: 1.000,00"},
    };
    // The test checks every malformed line's number and the exact reason given for the first one.
    for (const Case &c : cases) {
        const FilePlan plan = planBankFile(fixture(c.file), c.bankId, {}, kImportDay);
        EXPECT_EQ(malformedLines(plan), c.lines) << c.file;
        ASSERT_FALSE(plan.malformations.empty()) << c.file;
        EXPECT_EQ(plan.malformations[0].reason, c.firstReason) << c.file;
    }
}

TEST(BankFile, CardAmountsAreNumbersWithOneDecimalSeparator)
{
    // A minimal card payment file: a header line and one COMPLETED line whose 12th field is the
    // amount under test.
    const auto line = [](const std::string &amount) {
        return "head\r\nCOMPLETED;CARD;=\"9\";=\"IDS10001238-1\";2026-12-01 10:00:00;x;HUF;0;0;0;0;" + amount
               + ";0;;;;;\r\n";
    };
    // Thousands may be grouped with a space or a non-breaking space, and one comma or dot may mark
    // the decimals, so "1000.00" reads as 1000.
    const std::pair<std::string, double> good[] = {
        {"12 345,00", 12345}, {"1\xC2\xA0" "000", 1000}, {"99.5", 99.5}, {"7", 7}, {"1000.00", 1000}};
    for (const auto &[text, value] : good) {
        const FilePlan plan = planBankFile(line(text), 15, {}, kImportDay);
        ASSERT_TRUE(plan.malformations.empty()) << text;
        EXPECT_EQ(plan.lines[1].values.amount, value) << text;
    }
    // Two different separators, an empty field, a letter, two commas or a lone comma: each gives
    // exactly one malformation.
    for (const char *bad : {"1.000,00", "", "12a", "1,2,3", ","})
        EXPECT_EQ(planBankFile(line(bad), 15, {}, kImportDay).malformations.size(), 1u) << bad;
}

namespace {

// The detail window's label and rows (name, value, remark) for a stored record.
struct Shown {
    // The text of the layout label.
    QString layout;
    // One entry per grid row: name, value and remark.
    QList<QStringList> rows;
};

// Opens the detail window for a stored record and returns what it showed. The queued modal handler
// reads the label and every grid row, double-clicks the third row's name cell, and accepts the
// dialog.
Shown detailWindow(int bankId, const std::string &stored)
{
    Shown shown;
    // The handler captures the local result by reference, so it has to run while WIN_STMDETAILS
    // runs, before this function returns.
    scripted().modals.push_back([&shown](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), "Banki befizetések rekord részletezése");
        shown.layout = w.findChild<QLabel *>("Label_RecordType")->text();
        auto *grid = w.findChild<QTableWidget *>("Grid_StmDetails");
        for (int r = 0; r < grid->rowCount(); ++r)
            shown.rows.push_back({grid->item(r, 0)->text(), grid->item(r, 1)->text(), grid->item(r, 2)->text()});
        // The double-click happens only when the grid has at least three rows.
        if (grid->rowCount() > 2)
            emit grid->cellDoubleClicked(2, 0);
        return int(QDialog::Accepted);
    });
    WIN_STMDETAILS(bankId, QString::fromStdString(stored));
    return shown;
}

// number is 1-based; at() throws when the file has fewer lines. The planned record is converted to
// UTF-8 through the layout of the bank's record format.
std::string storedRecord(const char *file, int bankId, int number)
{
    const FilePlan plan = planBankFile(fixture(file), bankId, {}, kImportDay);
    // recordFormat returns a pointer, and the code does not check it for null.
    return recordFormat(bankId)->toUtf8(plan.lines.at(size_t(number - 1)).record);
}

}  // namespace

TEST(BankFile, DetailWindowShowsTheFilledFieldsOfEachLayout)
{
    const Shown stm = detailWindow(2, storedRecord("bolyi.stm", 2, 2));
    EXPECT_EQ(stm.layout, "STM rekord");
    EXPECT_EQ(stm.rows[0], (QStringList{"Rekordtípus", "12", "\"12\" (minden adatrekordban állandó)"}));
    EXPECT_EQ(stm.rows[1], (QStringList{"Tranzakciótípus", "100001", "Bankfüggő!"}));
    // The double-click in the handler copied the value of the third row, the transaction id.
    EXPECT_EQ(QApplication::clipboard()->text(), "TRX000000000001") << "double click copies the value";
    EXPECT_TRUE(stm.rows.contains(QStringList{"A megbízás összege", "+000000001234500", "12345 Ft"}));
    EXPECT_TRUE(stm.rows.contains(QStringList{"A megbízó neve 1", "Kővári Őrs Ödön és Szűcs Ágnes Gyűr", ""}));
    // The payer name spans two 35-character fields; the second one keeps its padding.
    EXPECT_TRUE(stm.rows.contains(QStringList{"A megbízó neve 2", QString("űsné").leftJustified(35), ""}));
    EXPECT_TRUE(stm.rows.contains(QStringList{"A jóváírás értéknapja", "20261201", "ÉÉÉÉHHNN"}));
    EXPECT_TRUE(stm.rows.contains(
        QStringList{"A terhelés végső összege", "0000000001234500", "12345 Ft - 2 tizedes, tizedesvessző nélkül"}));
    // Name 3 is blank in this record, and blank fields get no row.
    for (const QStringList &row : stm.rows)
        EXPECT_NE(row[0], "A megbízó neve 3") << "blank fields are left out";

    const Shown answer = detailWindow(13, storedRecord("valasz.FIN", 13, 3));
    EXPECT_EQ(answer.layout, "UGIRO rekord");
    EXPECT_TRUE(answer.rows.contains(
        QStringList{"Összeg", "0000006789", "6789 Ft - Megegyezik az eredeti tétel T213 mezőjének értékével"}));

    const Shown cheque = detailWindow(14, storedRecord("csekk.CHQ", 14, 2));
    EXPECT_EQ(cheque.layout, "Postai sárgacsekk rekord");
    // The payer id is right-aligned: 16 blanks, then the eight digits.
    EXPECT_TRUE(cheque.rows.contains(QStringList{"Befizető azonosító", QString(16, ' ') + "10001238",
                                                 "Jobbra ütköztetve: ID000123"}));
    EXPECT_TRUE(cheque.rows.contains(QStringList{"Befizetett összeg", "000004500", "4500 Ft"}));

    const Shown card = detailWindow(15, storedRecord("export-20261201.csv", 15, 2));
    EXPECT_EQ(card.layout, "SimplePay fizetés rekord");
    EXPECT_EQ(card.rows[2], (QStringList{"SimplePay tranzakció ID", "501234567", "<- SimplePay ID"}));
    EXPECT_EQ(card.rows[3][1], "IDS10001238-77");
    EXPECT_TRUE(card.rows.contains(QStringList{"Tranzakció összege", "12\u00a0345,00", "<- a befizetett összeg"}));
}

// ---- On the server

class BankFileDb : public ::testing::Test {
protected:
    // Each test of this fixture gets its own fresh database.
    FreshDatabase db;
};

TEST_F(BankFileDb, AccountsComeFromTheSettingsLists)
{
    // The accounts are read from the settings rows of the fresh database.
    const OwnAccounts a = ownAccountsFromSettings();
    EXPECT_EQ(a.bolyi, std::vector<std::string>{"5020010210045678"});
    EXPECT_EQ(a.mohacs, (std::vector<std::string>{"5090002230011223", "5090002230011224"}));
    EXPECT_EQ(a.otp, std::vector<std::string>{"1173100120012345"});
    // Without its settings row, the MECSEK list is empty.
    SQL("DELETE FROM rendszer WHERE Azonositonev='StmSzamla_MECSEK'");
    EXPECT_TRUE(ownAccountsFromSettings().mecsek.empty());
}

TEST_F(BankFileDb, StoredRowsAndTheSecondImportRefusedByHash)
{
    const std::string bytes = fixture("bolyi.stm");
    // A stored row with the interest line's transaction id and a placeholder hash, so only the id
    // can match.
    SQL("INSERT INTO bank_deposits (stm_record_id, bank_id, hash) VALUES ('TRX000000000003', 2, 'x')");
    const FilePlan first = planBankFile(bytes, 2, databaseLookup(true), kImportDay);
    // The database lookup marks the interest line as a duplicate id.
    ASSERT_EQ(first.lines[3].decision, D::DuplicateRecordId) << "the interest's id is stored already";
    EXPECT_EQ(first.lines[5].decision, D::Repeat);

    const BankSource &source = *bankSourceById(2);
    // Both new lines and repeats are stored; the repeat is stored with a different status.
    for (const PlannedLine &line : first.lines)
        if (line.decision == D::Store || line.decision == D::Repeat)
            ASSERT_GT(insertDeposit(line, source, "20261214_101500_boly_bolyi.stm"), 0);

    Result r = SQL("SELECT stm_record_id, amount, deposit_date, status, csvrecord, hash, bank, filename "
                   "FROM bank_deposits WHERE bank_id=2 ORDER BY id");
    // The seeded row plus the four stored lines: three new lines and one repeat.
    ASSERT_EQ(r.LASTREC(), 4 + 1);
    const Row credit = r.GETROW(2);
    EXPECT_EQ(credit.text("status"), "new");
    EXPECT_EQ(credit.FIELDGET("deposit_date").date(), QDate(2026, 12, 1));
    EXPECT_NE(credit.text("csvrecord").find("Kővári Őrs Ödön és Szűcs Ágnes Gyűr"), std::string::npos);
    // The hash the plan computed is the hash that was stored.
    EXPECT_EQ(credit.text("hash"), first.lines[1].hash);
    EXPECT_EQ(credit.text("bank"), "BÓLYI TKSZ");
    EXPECT_EQ(credit.text("filename"), "20261214_101500_boly_bolyi.stm");
    EXPECT_EQ(SQL("SELECT COUNT(*) AS n FROM bank_deposits WHERE stm_record_id='TRX000000000004' AND deposit_date IS NULL")
                  .GETROW(1).num("n"), 1) << "no credit value date: NULL";
    EXPECT_EQ(r.GETROW(4).num("amount"), 2000);
    EXPECT_EQ(r.GETROW(5).text("status"), "already_payed");
    EXPECT_EQ(r.GETROW(5).text("stm_record_id"), "TRX000000000001");
    EXPECT_EQ(SQL("SELECT MD5(csvrecord) = hash AS same FROM bank_deposits WHERE stm_record_id='TRX000000000001' "
                  "LIMIT 1").GETROW(1).num("same"), 1)
        << "the hash is the server's MD5 of the stored record";

    // The second import refuses every line by its hash; the id check is never reached.
    const FilePlan second = planBankFile(bytes, 2, databaseLookup(true), kImportDay);
    // The stored hashes now turn the new lines into already imported ones. The interest line still
    // meets the seeded id, the repeat is still a repeat, and the blank and unterminated lines keep
    // their decisions.
    EXPECT_EQ(decisions(second), (std::vector<D>{D::Header, D::AlreadyImported, D::AlreadyImported, D::DuplicateRecordId,
                                                 D::AlreadyImported, D::Repeat, D::Empty, D::DuplicateRecordId,
                                                 D::Unterminated}));
}

// ---- kelvos-admin bank-file

namespace {

using Outcome = AdminRun;

Outcome bankFile(const QStringList &args, const std::string &database)
{
    // The temporary folder is removed when the function returns, after the run has finished.
    const QTemporaryDir home;  // the command's working folder, for its logs
    // The run settings are the home folder and the database the command works on.
    return runAdmin(QStringList{"bank-file"} + args, {home.path(), database});
}

// The fixture copied into `folder` (made when missing) under the temporary folder.
QString placed(const QTemporaryDir &dir, const QString &folder, const char *name)
{
    // The folder is made first, because recognition depends on the folder the file is in.
    QDir().mkpath(dir.filePath(folder));
    const QString to = dir.filePath(folder + "/" + name);
    QFile::copy(QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + name, to);
    return to;
}

}  // namespace

TEST_F(BankFileDb, AdminCommandReportsLinesFieldsAndIdentification)
{
    QTemporaryDir dir;
    // Subscriber 123 in a city and street, so the card payment for that id can be identified with
    // an address.
    SQL("INSERT INTO cities (id, name, irsz) VALUES (1, 'Mohács', '7700')");
    SQL("INSERT INTO streets (id, name) VALUES (1, 'Kossuth utca')");
    SQL("INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv) VALUES (123, 'Kővári Őrs', 1, 1, '12', 'A')");

    const Outcome stm = bankFile({placed(dir, "Bank", "bolyi.stm")}, db.name());
    ASSERT_EQ(stm.exitCode, 0) << stm.err.toStdString();
    // Empty parts are skipped, so the indexes below count only non-empty lines.
    const QStringList lines = stm.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[0], "Típus: BÓLYI TKSZ");
    EXPECT_EQ(lines[1], "Dátum: 2026.12.01.");
    EXPECT_EQ(lines[2], "STM rekord");
    EXPECT_EQ(lines[3], "1\tfejléc");
    // A stored line shows its number, decision, transaction id, amount and date, followed by a
    // last column.
    EXPECT_EQ(lines[4], "2\ttárolandó\tTRX000000000001\t12345\t2026-12-01\t0");
    // A line without a credit value date shows NULL.
    EXPECT_EQ(lines[7], "5\ttárolandó\tTRX000000000004\t2000\tNULL\t0");
    EXPECT_EQ(lines[8], "6\tismételt\tTRX000000000001\t12345\t2026-12-01\t0");
    EXPECT_EQ(lines[9], "7\türes");
    EXPECT_EQ(lines[10], "8\tdupla stm_record_id\tTRX000000000002\t9999\t2026-12-01\t0");
    EXPECT_EQ(lines[11], "9\tsorvég nélkül");

    const Outcome cards = bankFile({placed(dir, "OTP_SimplePay", "export-20261201.csv"), "--fields", "--identify",
                                    "--date", "2026.12.14"},
                                   db.name());
    ASSERT_EQ(cards.exitCode, 0) << cards.err.toStdString();
    EXPECT_TRUE(cards.out.contains("Dátum: 2026-12-01\nSimplePay fizetés rekord\n"));
    EXPECT_TRUE(cards.out.contains("\tKereskedői tranzakció ID: IDS10001238-77\t<- IDS ügyfélszám és a rekord ID \"-\" jellel\n"));
    // The line for subscriber 123 is identified and shows the name, the address and the amount.
    EXPECT_TRUE(cards.out.contains("\tazonosítás: identified\t123\tKővári Őrs: Mohács, Kossuth utca 12. /, . / (. kerület) \t12345\t2026.12.01"));
    EXPECT_TRUE(cards.out.contains("\tazonosítás: already_payed\t123\t")) << "the repeated line stays already_payed";
    // A payment with no matching subscriber is unknown and needs identification.
    EXPECT_TRUE(cards.out.contains("\tazonosítás: unknown\t????\t* * * AZONOSÍTÁS SZÜKSÉGES!! * * *\t3500"));

    // Forced type; a stored hash shows as "duplikáció".
    const QString fin = placed(dir, "elsewhere", "valasz.FIN");
    QFile f(fin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The answer file's second line, as the reader returns it.
    const std::string second = splitBankFile(f.readAll().toStdString())[1].text;
    // Its MD5 is stored for the same bank, so the import finds the line by hash and reports it as
    // "duplikáció".
    SQL("INSERT INTO bank_deposits (bank_id, hash) VALUES (13, MD5(" + sqlQuote(second) + "))");
    // In this folder the .FIN extension alone would give UGIRO OTP; the lowercase --type still
    // selects UGIRO BÓLY.
    const Outcome forced = bankFile({fin, "--type", "ugiro bóly", "--identify"}, db.name());
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.out.startsWith("Típus: UGIRO BÓLY\nDátum: 2026.12.10.\nUGIRO rekord\n1\tfejléc\n2\tduplikáció\t"));
    EXPECT_TRUE(forced.out.contains("\tazonosítás: ugerror-50\t----\tISMERETLEN: ID004567"));
}

TEST_F(BankFileDb, AdminCommandRefusals)
{
    QTemporaryDir dir;
    struct Case {
        QString file;
        QStringList extra;
        int exitCode;
        QString err;
    } cases[] = {
        {placed(dir, "Bank", "bolyi_hibas.stm"), {}, 3, "bolyi_hibas.stm: 2. sor: az adatsor nem \"12\"-vel kezdődik\n"},
        {placed(dir, "OTP/EXPORT", "csekk_rovid_fejlec.CHQ"), {}, 3,
         "csekk_rovid_fejlec.CHQ: 1. sor: #HIBA (Elso sor nem 127 chr hosszú)\n"},
        {placed(dir, "OTP_SimplePay", "export-20261202_hibas.csv"), {}, 3, ": 5. sor: a sor nem érvényes UTF-8 szöveg\n"},
        {placed(dir, "Bank", "otp.STM"), {"--type", "Posta"}, 2, "Ismeretlen típus: Posta\n"},
        {placed(dir, "Bank", "valasz.FIN"), {}, 4, "valasz.FIN: a fájl típusa nem ismerhető fel\n"},
        {dir.filePath("Bank/nincs.stm"), {}, 1, "nincs.stm: a fájl nem olvasható\n"},
    };
    // The exit code tells the kind of refusal: 3 for a malformed file, 2 for an unknown --type, 4
    // for an unrecognised file, 1 for an unreadable file.
    for (const Case &c : cases) {
        const Outcome o = bankFile(QStringList{c.file} + c.extra, db.name());
        EXPECT_EQ(o.exitCode, c.exitCode) << c.file.toStdString() << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.err)) << o.err.toStdString();
    }
    // The fixture was copied into the folder by the cases above, and its four malformed lines are
    // 2, 3, 4 and 6.
    const Outcome malformed = bankFile({dir.filePath("Bank/bolyi_hibas.stm")}, db.name());
    EXPECT_EQ(malformed.err.count(". sor: "), 4) << "every malformed line is named";
    // No line is reported as to be stored when any line of the file is malformed.
    EXPECT_FALSE(malformed.out.contains("tárolandó")) << "a malformed file is refused whole";
}
