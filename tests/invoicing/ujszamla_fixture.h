/*
 * Gives invoice tests one seeded subscriber and builders for its records: seed() creates the user,
 * city, street, subscriber and two service locations and fills the global payment and company
 * lists, while the static helpers run SQL on the current connection and return insert ids or
 * single values. seed() must run after a database is open and before location() or rate(), because
 * those reuse the ids it stores; InvoiceData arranges this in SetUp. The builders splice values
 * directly into SQL text, quoting strings with sqlQuote and numbers with NUMTEXT.
 */
#pragma once
// A fresh database with one subscriber, two service locations, a few
// products and the helpers to give them subscriptions and call records.

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QDate>
#include <gtest/gtest.h>

#include <string>

namespace kelvos::test {

// The subscriber and its records, on whatever database the test opened.
class InvoiceSubscriber {
public:
    // sub is set before seed and is the subscriber id in every builder; loc1 and loc2 are filled
    // by seed.
    std::string sub = "200", loc1, loc2;
    // Ids of the seeded city and street; 0 until seed runs, and location() inserts them as they
    // are.
    long long city = 0, street = 0;

    void seed()
    {
        // Starts the scripted interface empty and resets the user so that only the login is set.
        scripted().clear();
        G.AUSER = {};
        G.AUSER.login = "teszt";
        city = exec("INSERT INTO cities (name, irsz) VALUES ('Mohács', '7700')");
        street = exec("INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) "
                      "VALUES ('Kossuth utca', 'Kossuth', 'utca')");
        // The doubled quote in name2 is SQL escaping and reads back as a single apostrophe.
        exec("INSERT INTO subs (id, name, name2, city_id, street_id, hsz, hazszam, tipus, fizmod, szla_kezbesites, "
             "aktiv) VALUES (" + sub + ", 'Kiss Ödön', 'O''Brien', " + std::to_string(city) + ", "
             + std::to_string(street) + ", '12', '12', 'MAGÁNSZEMÉLY', 'Készpénz', 'Posta', 'A')");
        loc1 = location();
        loc2 = location();
        G.FIZMODTOMB = {"Készpénz", "Átutalás", "Csoportos beszedés"};
        // The third entry is the company's own tax number and the fourth its bank account, as the
        // saved headers and the opening checks expect.
        G.CEGTOMB = {"Kelvos Kft.", "7700 Mohács", "12345676-2-02", "11111111-22222222-33333333", "", ""};
    }

    // A failure is a non-fatal expectation naming the statement, so the test goes on and gets
    // whatever insertId() reports.
    static long long exec(const std::string &statement)
    {
        Result r = SQL(statement);
        EXPECT_FALSE(r.NETERR()) << statement << ": " << r.errorText();
        return static_cast<long long>(r.insertId());
    }
    static double number(const std::string &statement) { return SQL(statement).GETROW(1).FIELDGET(1).num(); }
    static std::string text(const std::string &statement) { return SQL(statement).GETROW(1).FIELDGET(1).trimmed(); }

    // With an id given, the column list gains "id, " and the values gain the id; otherwise the
    // database assigns it and the returned text is that new id.
    std::string location(const std::string &id = {})
    {
        return std::to_string(exec("INSERT INTO provlocations (" + std::string(id.empty() ? "" : "id, ")
                                   + "sub_id, city_id, street_id, hsz) VALUES (" + (id.empty() ? "" : id + ", ") + sub
                                   + ", " + std::to_string(city) + ", " + std::to_string(street) + ", '12')"));
    }
    static std::string product(const std::string &name, double price, int group = 1, int vat = 27,
                               const std::string &itj = "61.10.1", const std::string &comment = {})
    {
        // The unit is always 'hó'; the defaults give group 1, 27% VAT, ITJ 61.10.1 and an empty
        // comment.
        return std::to_string(exec("INSERT INTO products (Csoport, Nev, Itj, Afa, Me, Ft, comment) VALUES ("
                                   + std::to_string(group) + ", " + sqlQuote(name) + ", " + sqlQuote(itj) + ", "
                                   + std::to_string(vat) + ", 'hó', " + NUMTEXT(price) + ", " + sqlQuote(comment)
                                   + ")"));
    }
    // A subscription in force today unless dates are given (days from today).
    void rate(const std::string &loc, const std::string &productId, double ownPrice = 0, int qty = 1,
              int fromDays = -30, int toDays = 365, const std::string &comment = {})
    {
        const QDate today = QDate::currentDate();
        // An ownPrice of 0 is stored in eft as 0; with the defaults the rate runs from 30 days ago
        // to 365 days ahead.
        exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, eft, kezdete, lej, comment) VALUES (" + loc
             + ", " + productId + ", " + sub + ", " + std::to_string(qty) + ", " + NUMTEXT(ownPrice) + ", "
             + sqlDate(today.addDays(fromDays)) + ", " + sqlDate(today.addDays(toDays)) + ", "
             + (comment.empty() ? "NULL" : sqlQuote(comment)) + ")");
    }
    // One call record (quantity in seconds, net amounts).
    std::string call(const std::string &loc, const std::string &number, const std::string &vatKey, double netto,
                     const std::string &group = "HIV", double seconds = 60, double unitPrice = 0,
                     const std::string &billed = {})
    {
        // The number fills both telszam and a_number, and the period columns are fixed; with
        // billed empty szlazva is NULL, the state of a record not yet invoiced.
        return std::to_string(exec(
            "INSERT INTO nf_invoices (sub_id, provlocation_id, telszam, a_number, description, quantity, unit_price, "
            "netto, vat_key, szj_num, DATE_FROM, DATE_TO, INVOICE_GROUP_1, szlazva) VALUES (" + sub + ", " + loc
            + ", " + sqlQuote(number) + ", " + sqlQuote(number) + ", 'Belföldi hívás', " + NUMTEXT(seconds) + ", "
            + NUMTEXT(unitPrice) + ", " + NUMTEXT(netto) + ", " + sqlQuote(vatKey) + ", '64.20.11', '2026.11.01', "
            "'2026.11.30', " + sqlQuote(group) + ", " + (billed.empty() ? "NULL" : sqlQuote(billed)) + ")"));
    }
};

// Base classes and the db member are constructed before gtest calls SetUp, so seed() runs against
// the fresh database.
struct InvoiceData : ::testing::Test, InvoiceSubscriber {
    FreshDatabase db;
    void SetUp() override { seed(); }
};

}  // namespace kelvos::test
