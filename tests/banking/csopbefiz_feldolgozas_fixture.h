/*
 * Seeds a fresh database, on top of UgiroFixture, with two active subscribers (ids 123 and 4567)
 * and a changed setting row. deposit() plans a whole bank fixture file with planBankFile and
 * inserts the chosen line into bank_deposits with the values the plan derived. loaded() reads the
 * deposit rows back and runs the automatic identification over them. The remaining static helpers
 * read single values and counts for assertions. A test stores its deposits with deposit() before
 * reading anything back.
 */
#pragma once
// A fresh database with two subscribers and deposits stored from the bank
// file fixtures as the import stores them, for the processing grid's tests.

#include "banking/bankfile.h"
#include "banking/csopbefiz_feldolgozas_sorok.h"
#include "data/sqlfunc.h"
#include "tests/banking/ugiro_fixture.h"

namespace kelvos::test {

// Evaluated once at program start, so planning in deposit() and identification in loaded() get the
// same date even if a run crosses midnight.
inline const QDate kPicker = QDate::currentDate();

class DepositFixture : public UgiroFixture {
protected:
    void SetUp() override
    {
        // Runs first because it supplies the inherited city and street used in the rows below.
        UgiroFixture::SetUp();
        exec("INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv) VALUES (123, 'Kővári Őrs', "
             + std::to_string(city) + ", " + std::to_string(street) + ", '5', 'A'), (4567, 'Szűcs Ágnes', "
             + std::to_string(city) + ", " + std::to_string(street) + ", '9', 'A')");
        exec("UPDATE rendszer SET Ertek='500' WHERE Csoport=1 AND Azonositonev='BizSzam'");
    }

    // Line `number` of a fixture stored as the import stores it; the deposit's id.
    long long deposit(const char *file, int bankId, int number, const std::string &status = "new")
    {
        const FilePlan plan = planBankFile(fileBytes(bankingFixture(file)).toStdString(), bankId, {}, kPicker);
        const PlannedLine &line = plan.lines.at(size_t(number - 1));
        const DepositValues &v = line.values;
        const std::string record = recordFormat(bankId)->toUtf8(line.record);
        // The hash is the server's MD5 of the record text followed by the line number, so the same
        // line stored under two numbers gets two hashes. An empty depositDate is stored as SQL
        // NULL, and filename is always 'x'.
        return exec("INSERT INTO bank_deposits (stm_record_id, bank_id, bank, csvrecord, filename, hash, amount, "
                    "deposit_date, sub_id, status) VALUES (" + sqlQuote(v.stmRecordId) + ", "
                    + std::to_string(bankId) + ", " + sqlQuote(bankSourceById(bankId)->name) + ", "
                    + sqlQuote(record) + ", 'x', MD5(" + sqlQuote(record + std::to_string(number)) + "), "
                    + NUMTEXT(v.amount) + ", " + (v.depositDate.empty() ? "NULL" : sqlQuote(v.depositDate)) + ", "
                    + std::to_string(v.subId) + ", " + sqlQuote(status) + ")");
    }

    // Returns the rows only after TRYAUTOIDENTIFYNEWBANKDEPOSITS has been run on them with
    // kPicker, as the grid would see them.
    static std::vector<DepositSor> loaded()
    {
        std::vector<DepositSor> rows = loadDepositRows({});
        TRYAUTOIDENTIFYNEWBANKDEPOSITS(rows, kPicker);
        return rows;
    }
    // row.id is text, so the id is compared as a string. An unknown id records a non-fatal failure
    // and falls back to the first row so the test can go on.
    static DepositSor &rowOf(std::vector<DepositSor> &rows, long long id)
    {
        for (DepositSor &s : rows)
            if (s.row.id == std::to_string(id))
                return s;
        ADD_FAILURE() << "no row " << id;
        return rows.front();
    }
    static std::string value(const std::string &query)
    {
        Result r = SQL(query);
        EXPECT_FALSE(r.NETERR()) << query << ": " << r.errorText();
        return r.LASTREC() ? QString::fromStdString(AUTOCONVERT(r.GETROW(1).FIELDGET(1))).trimmed().toStdString()
                           : std::string("<none>");
    }
    static std::string depositField(long long id, const std::string &column)
    {
        return value("SELECT IFNULL(" + column + ",'NULL') FROM bank_deposits WHERE id=" + std::to_string(id));
    }
    static int payments(const std::string &condition = "1=1")
    {
        // Counts only invoices with jel 'B'. `condition` is pasted into the SQL as it stands, and
        // the default matches every such row.
        return std::stoi(value("SELECT COUNT(*) FROM invoices WHERE jel='B' AND " + condition));
    }
};

}  // namespace kelvos::test
