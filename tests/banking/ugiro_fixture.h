/*
 * Sets up each direct-debit test with a fresh database holding two banks, a city and a street, and
 * a temporary folder that serves as both the home folder and the drive root. SetUp redirects the
 * home folder and the drive-root variable, clears the scripted UI, and sets a login user; TearDown
 * restores the previous home folder. Subscribers are added through sub(), which fills gaps from
 * the fixture's defaults. Kelvos-admin runs against the same folder and database.
 */
#pragma once
// A fresh database with the collection bank and a second bank, a private
// working folder that is also the drive root, and helpers for subscribers
// with a direct-debit mandate, the fixture files and kelvos-admin.

#include "tests/support/admin_process.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace kelvos::test {

inline QString bankingFixture(const QString &name)
{
    return QStringLiteral(KELVOS_SOURCE_DIR "/tests/banking/fixtures/") + name;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so a byte comparison fails instead of the
    // test crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using AdminOutcome = AdminRun;

class UgiroFixture : public ::testing::Test {
protected:
    FreshDatabase db;
    QTemporaryDir home;
    // Captured when the fixture is constructed, before SetUp redirects the home folder, so
    // TearDown can restore it.
    QString previousHome = homeDir();
    // The banks' insert ids as decimal text, ready to be spliced into SQL by sub().
    std::string otp, boly;
    long long city = 0, street = 0;

    void SetUp() override
    {
        setHomeDir(home.path());
        // Points the drive root at the temporary folder too, so collection files land under it, as
        // in ".../OTP/IMPORT".
        qputenv("KELVOS_DRIVE_ROOT", home.path().toUtf8());
        scripted().clear();
        G.CEGTOMB = {QString()};
        G.AUSER = {};
        G.AUSER.login = "teszt";
        boly = std::to_string(exec("INSERT INTO banks (Name, Bankszla, BankUgiro) VALUES "
                                   "('Bólyi Takarékszövetkezet', '5020010210045678', 'A123456760002')"));
        // Subscribers default to this bank, the one the collection runs for; the other bank exists
        // so that a subscriber of another bank can be shown to be left out.
        otp = std::to_string(exec("INSERT INTO banks (Name, Bankszla, BankUgiro) VALUES "
                                  "('OTP Bank Nyrt.', '117310012001234500000005', 'A123456760001')"));
        city = exec("INSERT INTO cities (name, irsz) VALUES ('Mohács', '7700')");
        street = exec("INSERT INTO streets (name) VALUES ('Kossuth Lajos utca')");
    }
    void TearDown() override
    {
        setHomeDir(previousHome);
        qunsetenv("KELVOS_DRIVE_ROOT");
    }

    static long long exec(const std::string &statement)
    {
        // A failing statement fails the current test but still returns the insert id, so the
        // caller carries on.
        Result r = SQL(statement);
        EXPECT_FALSE(r.NETERR()) << statement << ": " << r.errorText();
        return static_cast<long long>(r.insertId());
    }

    // A subscriber with a direct-debit mandate. Defaults describe an active bank-paying subscriber
    // of the collection bank with no debt and no limit.
    struct Sub {
        long long id;
        std::string name;
        double opening = 0;  // the balance: negative is a debt
        std::string account = "117310012001234500000099";
        std::string bank;    // "" = the collection bank
        std::string fizmod = "BANK", aktiv = "A", hsz = "1";
        double limit = 0;
        // SQL literals spliced in as written: "NULL" or a quoted date such as "'2020-01-01'".
        std::string start = "NULL", end = "NULL";
        long long street = 0;  // 0 = the fixture's street
    };
    void sub(const Sub &s)
    {
        // Only name, hsz, aktiv, fizmod and the account are quoted; the id, start and end are
        // concatenated raw. An empty bank falls back to the collection bank's id and a zero street
        // to the fixture's street.
        exec("INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv, fizmod, bankszla, bank_id, nyitoft, "
             "ugiro_limit, ugiro_start_date, ugiro_end_date) VALUES (" + std::to_string(s.id) + ", " + sqlQuote(s.name)
             + ", " + std::to_string(city) + ", " + std::to_string(s.street ? s.street : street) + ", " + sqlQuote(s.hsz) + ", "
             + sqlQuote(s.aktiv) + ", " + sqlQuote(s.fizmod) + ", " + sqlQuote(s.account) + ", "
             + (s.bank.empty() ? otp : s.bank) + ", " + NUMTEXT(s.opening) + ", " + NUMTEXT(s.limit) + ", " + s.start
             + ", " + s.end + ")");
    }

    AdminOutcome admin(const QStringList &args) const
    {
        // The temporary folder is passed twice, once next to the database name, so the admin
        // process sees the same folders as the test.
        return runAdmin(args, {home.path(), db.name(), home.path()});
    }
};

}  // namespace kelvos::test
