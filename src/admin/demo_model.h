#pragma once
// The demo data set as it is generated in memory before and while it is
// written: registers, subscribers with their locations, fee items, devices
// and numbers, and the running totals of their accounts.

#include "admin/demo.h"
#include "admin/demo_random.h"
#include "admin/demo_sql.h"

#include <QDate>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelvos::admin::demo {

// Money is kept in ten-thousandths of a forint: exactly what DECIMAL(15,4) holds.
constexpr long long kFt = 10000;

struct City {
    int id = 0;
    std::string name, irsz, area, delivery, county;
    bool holiday = false;
    double weight = 1;
    int ecoId = 0, headstation = 0;
    int batchDay = 3;                 // day of the month of its batch invoicing
    std::vector<int> streets;         // indexes into Demo::streets
};

struct Street {
    int id = 0;
    std::string name, neve, tipus;
};

struct Bank {
    int id = 0;
    std::string name, code, account, ugiro;
};

// Product groups by meaning; their numbers come from the group list.
enum Group { KTV, INTERNET, DATA, PHONE, ONCE, DEVICES, SERVICE, PROMO, DIGITAL, OTHER, DISCOUNT, GROUP_COUNT };

struct Product {
    int id = 0;
    Group group = KTV;
    std::string nev, nice, itj, me, ext, comment, nature = "SERVICE";
    int afa = 27;
    long long ft = 0;  // gross price in ten-thousandths
    int status = 1;
    int promoMonths = 0;
    int channelsPackage = 0;
};

struct PromoPart {
    int product = 0;  // index into Demo::products
    int single = 0, duo = 0, trio = 0;  // discounts in forints (negative)
};

struct Promo {
    int product = 0;  // index of the group-8 package
    std::vector<PromoPart> parts;
};

struct Rate {
    int id = 0;
    int product = 0;  // index into Demo::products
    int db = 1;
    long long eft = 0;
    QDate kezdete, lej, husegLej;
    int huseg = 0;
    std::string comment;
    // Billed by the batch and single invoices while kezdete <= day < lej.
    bool billable(const QDate &day) const { return kezdete <= day && day < lej; }
    bool inForce(const QDate &day) const { return kezdete <= day && day <= lej; }
};

struct Phone {
    int id = 0;
    std::string telszam, package;
    QDate installed, removed;
    bool active = true;
};

struct Location {
    int id = 0;
    int city = 0, street = 0;  // indexes
    std::string provname, hsz, oszlop;
    std::vector<Rate> rates;
    std::vector<Phone> phones;
};

enum class Payer { Punctual, Late, Irregular, Prepayer, NonPayer };

struct Sub {
    int id = 0;
    std::string name, name2;
    int city = 0, street = 0;  // indexes
    std::string kerulet, hazszam, epulet, lepcsohaz, szint, ajto, hrsz, hsz;
    std::string tipus, tipus2, fizmod, kezbesites, korlevel, cycle;
    char aktiv = 'A';
    QDate szerzdat, statusDate;  // statusDate: when it left "A" (S, M, L)
    std::string anyanev, szulhely, szigszam, adoszam, groupTax, cegszam, email, tel, duma, bankszla;
    QDate szulido, ugiroStart, ugiroEnd;
    int bank = -1;          // index of the direct-debit bank
    int transferBank = 0;   // bank payment source of transfers
    long long ugiroLimit = 0;
    long long nyitoft = 0;
    std::string fizStatus = "1";
    std::string webPdf = "00000";
    Payer payer = Payer::Punctual;
    std::vector<Location> locations;
    // Account movements written (live rows only).
    long long invoiced = 0, paid = 0;
    int invoiceCount = 0;
    // Filled on first use: the buyer snapshot columns of invoice lines and headers.
    std::string lineSnapshot, headerSnapshot;

    bool activeOn(const QDate &day) const
    {
        if (aktiv == 'U' || day < szerzdat)
            return false;
        return aktiv == 'A' || day < statusDate;
    }
};

// An event log row, written in time order at the end of the load.
struct EventRec {
    QDate date;
    int seconds = 0;
    std::string modul, msg, user, subId, type;
    QDate resolved;
    std::string resolver;
};

struct Demo {
    ServerLogin login;
    DatabaseNames names;
    DemoOptions options;
    std::uint64_t seed = 1;
    QDate today;
    std::shared_ptr<Connection> conn;
    std::unique_ptr<Sink> sink;
    // A second connection for the biggest tables (ledger lines and payments,
    // fee items, devices), so that the server inserts on both cores.
    std::shared_ptr<Connection> conn2;
    std::unique_ptr<Sink> bulk;
    Sink &bulkSink() { return bulk ? *bulk : *sink; }
    bool failed() { return sink->failed() || (bulk && bulk->failed()); }
    // Waits for both connections; the first error or "".
    std::string drain();

    // Registers.
    std::vector<City> cities;
    std::vector<Street> streets;
    std::vector<Bank> banks;
    std::vector<Product> products;
    std::vector<Promo> promos;
    int groupNumber[GROUP_COUNT] = {};
    std::map<std::string, int> productByName;  // name -> index
    std::string companyAccount;                // the operator's account printed on invoices
    std::vector<std::string> clerks;           // login names that issue single invoices and payments

    std::vector<Sub> subs;
    int firstSubId = 1;
    std::vector<EventRec> events;
    long long lastInvoiceNumber = 0, lastPaymentNumber = 0;

    // Ids handed out so far (the next id is base + 1).
    std::map<std::string, long long> lastId;
    long long nextId(const std::string &table) { return ++lastId[table]; }

    // Progress of the whole load.
    long progressDone = 0, progressTotal = 0;
    void progress(const std::string &what, long step = 1)
    {
        progressDone += step;
        if (progressDone > progressTotal)
            progressDone = progressTotal;
        if (options.progress)
            options.progress(progressDone, progressTotal, what);
    }

    // Runs a reading statement once every queued write has been done.
    Result query(const std::string &sql);
    const Product &product(int index) const { return products[size_t(index)]; }
    int productIndex(const std::string &name) const;
};

// The stages of the load, in the order they run (each in its own file).
std::string loadRegisters(Demo &d);
void generateSubscribers(Demo &d);
std::string writeSubscribers(Demo &d);
std::string writeLedger(Demo &d);
std::string writeExtras(Demo &d);
std::string writeSideDatabases(Demo &d);

// Helpers shared by the stages.
QDate endOfMonth(const QDate &d);
QDate firstOfMonth(const QDate &d);
long long roundHalfAway(long long tenThousandths, long long unit);  // to a multiple of `unit`
std::string monthName(int month);

}  // namespace kelvos::admin::demo
