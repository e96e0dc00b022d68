// Batch invoicing in process: the settlement grids and their selection, the
// run's choice of subscribers and lines, its counters, and its refusals.
#include "invoicing/csopszla.h"
#include "tests/invoicing/ujszamla_fixture.h"
#include "tests/taxauthority/navoperations_fixture.h"

#include <QProcess>
#include <QThread>

using namespace kelvos;

namespace {

struct CsopSzlaRun : test::NavOperations, test::InvoiceSubscriber {
    // The current month with the "Havi" billing cycle, the cycle every subscriber gets unless told
    // otherwise.
    CsopSzlaIdoszak period{QDate::currentDate().year(), QDate::currentDate().month(), "Havi"};
    std::string fee;

    void SetUp() override
    {
        NavOperations::SetUp();
        seed();
        // `fee` keeps the product id that `subscriber` puts on each new rate.
        fee = product("Alap csomag", 3000);
        rate(loc1, fee);
    }
    // Another subscriber living in `cityId` with a location in `locationCity` and the basic fee there.
    std::string subscriber(int id, long long cityId, const std::string &mode, const std::string &email = {},
                           const std::string &cycle = "Havi", long long locationCity = 0)
    {
        // The subscriber is active ('A') and pays by transfer. A `locationCity` of 0 puts the
        // location in the home city.
        const std::string s = std::to_string(id);
        exec("INSERT INTO subs (id, name, city_id, street_id, tipus, fizmod, szla_kezbesites, email, billing_cycle, "
             "aktiv) VALUES (" + s + ", 'Előfizető " + s + "', " + std::to_string(cityId) + ", "
             + std::to_string(street) + ", 'MAGÁNSZEMÉLY', 'Átutalás', " + sqlQuote(mode) + ", " + sqlQuote(email)
             + ", " + sqlQuote(cycle) + ", 'A')");
        const std::string loc = std::to_string(exec(
            "INSERT INTO provlocations (sub_id, city_id, street_id) VALUES (" + s + ", "
            + std::to_string(locationCity ? locationCity : cityId) + ", " + std::to_string(street) + ")"));
        // The rate runs from 30 days ago to 365 days ahead, so it covers the current period
        // whatever today is.
        exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) VALUES (" + loc + ", " + fee
             + ", " + s + ", 1, " + sqlDate(QDate::currentDate().addDays(-30)) + ", "
             + sqlDate(QDate::currentDate().addDays(365)) + ")");
        return loc;
    }
    CsopSzlaBeallitas settings(int months = 1)
    {
        CsopSzlaBeallitas s;
        s.period = period;
        s.fulfilment = s.issue = QDate::currentDate();
        // Due eight days after today. navChecked is set because a run without it stops (see the
        // refusals test).
        s.due = QDate::currentDate().addDays(8);
        // The period text is the month's name, as SETVIDOSZAK(3) gives "Március".
        s.periodText = SETVIDOSZAK(period.month);
        s.months = months;
        s.navChecked = true;
        return s;
    }
    static QStringList column(const CsopSzlaRacs &grid, int c)
    {
        QStringList values;
        for (const QStringList &row : grid.rows)
            values << row.value(c);
        return values;
    }
    static double rows(const std::string &table, const std::string &where)
    {
        return number("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
};

}  // namespace

// The source grid offers a settlement once, by where subscribers live; the
// list to be invoiced sums its subscribers; unselecting offers it again.
TEST_F(CsopSzlaRun, SettlementsAreOfferedOnceByTheSubscribersHome)
{
    const long long pecs = exec("INSERT INTO cities (name, irsz) VALUES ('Pécs', '7600')");
    // Lives in Pécs but is served in Mohács: Pécs is offered because of the home address.
    subscriber(301, pecs, "Posta", {}, "Havi", city);   // lives in Pécs, served in Mohács
    // 302 has the "Kézi" cycle and 303 is not active ('M').
    subscriber(302, city, "Posta", {}, "Kézi");          // another cycle
    exec("INSERT INTO subs (id, name, city_id, street_id, aktiv) VALUES (303, 'Megszűnt', "
         + std::to_string(city) + ", " + std::to_string(street) + ", 'M')");

    const CsopSzlaRacs src = GRID_FILL_CITIESSRC(period);
    ASSERT_EQ(column(src, 1), QStringList({"Mohács", "Pécs"}));
    EXPECT_EQ(src.rows[0].mid(3), QStringList({"1", "2", "1", "0", "0", "Havi"}));
    EXPECT_EQ(column(GRID_FILL_CITIESSRC(period, "Pé"), 1), QStringList{"Pécs"});
    // "%" matches no settlement, so the filter is taken literally and not as a LIKE wildcard.
    EXPECT_EQ(column(GRID_FILL_CITIESSRC(period, "%"), 1), QStringList{});

    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, pecs));
    // A settlement already selected for the period cannot be selected again.
    EXPECT_FALSE(csopSzlaTelepulesValaszt(period, city));
    EXPECT_TRUE(GRID_FILL_CITIESSRC(period).rows.empty());
    const CsopSzlaRacs selected = GRID_FILL_CITIESSELECTED(period);
    ASSERT_EQ(selected.rows.size(), 4u);
    EXPECT_EQ(selected.rows[2][2], "=====");
    EXPECT_EQ(selected.rows[3][2], "Össz.:");
    EXPECT_EQ(selected.rows[3][4], "2");
    // The month is stored with two digits, e.g. "03".
    EXPECT_EQ(text("SELECT month FROM cities_for_invoices LIMIT 1").size(), 2u);

    // Unselecting by the row's id in the selected grid, which is Mohács, offers only that
    // settlement again.
    ASSERT_TRUE(csopSzlaTelepulesVissza(selected.rows[0][0].toLongLong()));
    EXPECT_EQ(column(GRID_FILL_CITIESSRC(period), 1), QStringList{"Mohács"});
    EXPECT_EQ(SETVIDOSZAK(3), "Március");
}

// Months multiply subscriptions but not telephone traffic;
// skipped subscribers are logged; the run row counts its headers by mode.
TEST_F(CsopSzlaRun, RunInvoicesTheSettlementAndCountsItsRunRow)
{
    // Telephone traffic on the fixture subscriber's location, which must be invoiced once whatever
    // the month count.
    call(loc1, "69322000", "27", 1000);
    subscriber(310, city, "Email");                     // no address: invoiced, with a warning
    subscriber(311, city, "Kihordo");
    exec("UPDATE subs SET tipus='CÉG' WHERE id=311");   // no tax number: skipped
    // 312 has no location and no rate at all.
    exec("INSERT INTO subs (id, name, city_id, street_id, tipus, aktiv) VALUES (312, 'Díj nélkül', "
         + std::to_string(city) + ", " + std::to_string(street) + ", 'MAGÁNSZEMÉLY', 'A')");
    subscriber(313, city, "Posta");
    exec("UPDATE rates SET eft=-5000 WHERE sub_id=313");  // negative net total: skipped
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));

    // Three months: of the five subscribers only the fixture's (200) and 310 are invoiced, and
    // 311, 312 and 313 are skipped.
    const CsopSzlaEredmeny r = DO_CREATEINVOICES(settings(3));
    ASSERT_EQ(r.outcome, CsopSzlaKimenet::Done) << r.message.toStdString();
    EXPECT_EQ(r.invoices, 2);
    ASSERT_EQ(r.settlements.size(), 1u);
    EXPECT_EQ(r.settlements[0].skipped, 3);

    // The subscription is multiplied by the month count, to db=3, while the traffic line
    // (forras='T') stays at 1.
    EXPECT_EQ(rows("invoices", "sub_id=200 AND cikk='Alap csomag' AND db=3"), 1);
    EXPECT_EQ(rows("invoices", "sub_id=200 AND forras='T' AND db=1"), 1);
    EXPECT_EQ(rows("invoiceheaders", "keszites_mod='csoportos' AND HaveToUploadToNAV=1 AND finished=1 AND megjegyzes="
                                         + sqlQuote(SETVIDOSZAK(period.month).toStdString())),
              2);
    EXPECT_EQ(rows("system_events", "type='warning' AND sub_id=310 AND msg LIKE 'Email kézbesítésű előfizetőnek "
                                    "nincs e-mail címe%Ügyfélszám: [310]'"), 1);
    EXPECT_EQ(rows("system_events", "sub_id=311 AND msg LIKE 'Error #0%'"), 1);
    EXPECT_EQ(rows("system_events", "sub_id=312 AND msg LIKE 'Számla nem készült, nincs érvényes%'"), 1);
    EXPECT_EQ(rows("system_events", "sub_id=313 AND msg LIKE '%nem lehet negatív%'"), 1);
    // The fixture subscriber's invoice counts as post and 310's as e-mail. No print counter moves
    // during invoicing.
    EXPECT_EQ(rows("cities_for_invoices", "status=1 AND count_invoices=2 AND count_inv_posta=1 AND "
                                          "count_inv_email=1 AND invoiceheader_count=2 AND count_invoice_errors=0 AND "
                                          "count_prn_email=0"), 1);
    const CsopSzlaRacs finished = GRID_FILL_CITIESFINISH(period);
    ASSERT_EQ(finished.rows.size(), 3u);
    EXPECT_EQ(finished.rows[2][4], "2");

    // A second selection of the period is refused, and a new run invoices nobody twice.
    EXPECT_FALSE(csopSzlaTelepulesValaszt(period, city));
    // A fresh run row for the same period and city. A new run finds both subscribers already
    // invoiced and makes nothing.
    exec("INSERT INTO cities_for_invoices (city_id, year, month, billing_cycle) VALUES (" + std::to_string(city)
         + ", " + sqlQuote(std::to_string(period.year)) + ", " + sqlQuote(std::to_string(period.month)) + ", 'Havi')");
    EXPECT_EQ(DO_CREATEINVOICES(settings()).invoices, 0);
    EXPECT_EQ(rows("invoiceheaders", "1"), 2);
}

TEST_F(CsopSzlaRun, RefusalsLeaveEverythingAsItWas)
{
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));
    // Each refusal returns before invoicing; the checks at the end confirm nothing was written.
    EXPECT_EQ(DO_CREATEINVOICES(settings(0)).message, "A hónapok száma legalább 1 legyen!");
    CsopSzlaBeallitas unchecked = settings();
    unchecked.navChecked = false;
    EXPECT_EQ(DO_CREATEINVOICES(unchecked).outcome, CsopSzlaKimenet::Stopped);
    CsopSzlaVisszajelzes no;
    // A confirmation answered "no" stops the run like an unchecked NAV state.
    no.confirm = [](const QString &) { return false; };
    EXPECT_EQ(DO_CREATEINVOICES(settings(), no).outcome, CsopSzlaKimenet::Stopped);

    // Another workstation's run holds the lock.
    QProcess other;
    // A separate client takes the named server lock with no wait and holds it for two seconds
    // while it sleeps.
    other.start("mariadb", {"--socket", QString::fromStdString(test::serverSocket()), "-u", "root", "-D",
                            QString::fromStdString(db.name()), "-e",
                            QString::fromStdString("SELECT GET_LOCK(" + serverLockName(kCsopSzlaLock) + ", 0), SLEEP(2)")});
    ASSERT_TRUE(other.waitForStarted());
    // Polls up to 50 times at 50 ms, 2.5 s at most, until the other client really holds the lock,
    // so the run does not start too early.
    for (int i = 0; i < 50 && number("SELECT IS_FREE_LOCK(" + serverLockName(kCsopSzlaLock) + ")") == 1; ++i)
        QThread::msleep(50);
    const CsopSzlaEredmeny locked = DO_CREATEINVOICES(settings());
    EXPECT_EQ(locked.outcome, CsopSzlaKimenet::Locked);
    EXPECT_TRUE(locked.message.startsWith("Egy másik munkaállomáson éppen csoportos számlázás fut!"));
    other.waitForFinished();  // its connection ends and frees the lock for the tests after this one
    EXPECT_EQ(rows("invoiceheaders", "1"), 0);
    // The refused run leaves its selected run row unfinished.
    EXPECT_EQ(rows("cities_for_invoices", "status=0"), 1);
}

// 250 invoices go in three requests; the final check asks each transaction
// once and marks only the header the authority ABORTED.
TEST_F(CsopSzlaRun, BatchedReportMarksOnlyTheAbortedInvoice)
{
    // seq_0_to_248 gives 249 subscribers, 1000 to 1248, and with the fixture's own that makes 250.
    exec("INSERT INTO subs (id, name, city_id, street_id, tipus, fizmod, szla_kezbesites, aktiv) "
         "SELECT 1000+seq, 'Előfizető', " + std::to_string(city) + ", " + std::to_string(street)
         + ", 'MAGÁNSZEMÉLY', 'Átutalás', 'Posta', 'A' FROM seq_0_to_248");
    exec("INSERT INTO provlocations (sub_id, city_id, street_id) SELECT id, city_id, street_id FROM subs WHERE id>=1000");
    exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) SELECT pl.id, r.product_id, "
         "pl.sub_id, 1, r.kezdete, r.lej FROM provlocations pl, rates r WHERE pl.sub_id>=1000 AND r.sub_id=" + sub);
    // Invoice numbers continue from the SzamlaSzam counter. The 150th invoice, first+149, is the
    // one the fake authority aborts.
    const long long first = std::stoll(text("SELECT Ertek FROM rendszer WHERE Azonositonev='SzamlaSzam'")) + 1;
    const std::string aborted = std::to_string(first + 149);
    nav().abortInvoice(aborted);
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));

    // The expected index 50 places it at position 50 of the second of the three requests.
    const CsopSzlaEredmeny r = DO_CREATEINVOICES(settings());
    EXPECT_EQ(r.outcome, CsopSzlaKimenet::DoneWithFailures) << r.message.toStdString();
    EXPECT_EQ(r.invoices, 250);
    ASSERT_EQ(r.settlements.size(), 1u);
    EXPECT_EQ(r.settlements[0].failed, 1);
    EXPECT_EQ(nav().requestCount("manageInvoice"), 3);
    // One status query per transaction, not one per invoice.
    EXPECT_EQ(nav().requestCount("queryTransactionStatus"), 3);
    EXPECT_EQ(rows("invoiceheaders", "NavInvoiceStatus='ABORTED'"), 1);
    EXPECT_EQ(rows("invoiceheaders", "NavInvoiceStatus='ABORTED' AND bizszam=" + aborted + " AND NavInvoiceIndex=50"), 1);
    EXPECT_EQ(rows("invoiceheaders", "NavInvoiceStatus='DONE' AND UploadedToNAV=2"), 249);
    EXPECT_EQ(number("SELECT COUNT(DISTINCT NavTransactionId) FROM invoiceheaders"), 3);
    // Three transaction ids, and each (transaction, index) pair is unique across the 250 headers.
    EXPECT_EQ(number("SELECT COUNT(DISTINCT NavTransactionId, NavInvoiceIndex) FROM invoiceheaders"), 250);
}

// A reconnect loses the server lock: the run stops before the next
// subscriber, and the next start finishes it.
TEST_F(CsopSzlaRun, LostConnectionStopsTheRunAndTheNextStartFinishesIt)
{
    subscriber(320, city, "Posta");
    subscriber(321, city, "Posta");
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));
    // The id of the connection the run uses, so it can be killed from outside.
    const std::string connection = std::to_string((long long)number("SELECT CONNECTION_ID()"));
    CsopSzlaVisszajelzes fb;
    // After the first invoice, an outside client kills that connection, which drops the server
    // lock the run holds.
    fb.progress = [&](int done, int) {
        if (done == 1)
            QProcess::execute("mariadb", {"--socket", QString::fromStdString(test::serverSocket()), "-u", "root",
                                          "-e", QString::fromStdString("KILL CONNECTION " + connection)});
    };
    const CsopSzlaEredmeny stopped = DO_CREATEINVOICES(settings(), fb);
    EXPECT_EQ(stopped.outcome, CsopSzlaKimenet::Stopped);
    EXPECT_EQ(stopped.invoices, 1);
    // The stopped run keeps its run row unfinished, so the next start resumes it.
    EXPECT_EQ(rows("cities_for_invoices", "status=0"), 1);

    const CsopSzlaEredmeny finished = DO_CREATEINVOICES(settings());
    EXPECT_EQ(finished.outcome, CsopSzlaKimenet::Done) << finished.message.toStdString();
    // The second start invoices the two remaining subscribers. Counting the first run's one, the
    // row ends at 3.
    EXPECT_EQ(finished.invoices, 2);
    EXPECT_EQ(rows("invoiceheaders", "UploadedToNAV=2"), 3);
    EXPECT_EQ(rows("cities_for_invoices", "status=1 AND count_invoices=3 AND count_inv_posta=3"), 1);
}

// The answer to a batched upload is lost: the final check finds each
// invoice with the authority and records its transaction and index.
TEST_F(CsopSzlaRun, LostUploadAnswerIsSettledPerInvoice)
{
    subscriber(330, city, "Posta");
    subscriber(331, city, "Posta");
    // The answer to one upload is lost. The run must not upload again, as the single manageInvoice
    // request shows.
    nav().dropUploads(1);
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));
    const CsopSzlaEredmeny r = DO_CREATEINVOICES(settings());
    EXPECT_EQ(r.outcome, CsopSzlaKimenet::Done) << r.message.toStdString();
    EXPECT_EQ(nav().requestCount("manageInvoice"), 1);
    EXPECT_EQ(rows("invoiceheaders", "UploadedToNAV=2 AND NavInvoiceStatus='DONE'"), 3);
    EXPECT_EQ(number("SELECT COUNT(DISTINCT NavTransactionId, NavInvoiceIndex) FROM invoiceheaders"), 3);
    // Per-invoice settling records indexes 1, 2 and 3 in invoice-number order within the one
    // transaction.
    EXPECT_EQ(text("SELECT GROUP_CONCAT(NavInvoiceIndex ORDER BY bizszam) FROM invoiceheaders"), "1,2,3");
}

// Companies are asked from the taxpayer register: a registered one is
// invoiced; one the register does not know (no name comes back) and a
// malformed tax number are skipped and logged.
TEST_F(CsopSzlaRun, TaxNumbersAreCheckedAgainstTheRegister)
{
    exec("UPDATE subs SET tipus='CÉG', adoszam='13579241-2-13' WHERE id=" + sub);
    subscriber(340, city, "Posta");
    // A tax number the fake register does not know: no name comes back and the subscriber is
    // logged under Error #3.
    exec("UPDATE subs SET tipus='CÉG', adoszam='87654321-2-13' WHERE id=340");
    subscriber(341, city, "Posta");
    // '1234' fails the format check before any register query and is logged under Error #1.
    exec("UPDATE subs SET tipus='CÉG', adoszam='1234' WHERE id=341");
    ASSERT_TRUE(csopSzlaTelepulesValaszt(period, city));
    const CsopSzlaEredmeny r = DO_CREATEINVOICES(settings());
    EXPECT_EQ(r.invoices, 1);
    EXPECT_EQ(rows("invoiceheaders", "sub_id=" + sub + " AND adoszam='13579241-2-13'"), 1);
    EXPECT_EQ(rows("system_events", "sub_id=340 AND msg LIKE 'Error #3 - Csoportos számla készítésnél a(z) #340 %a név mező üres%'"), 1);
    EXPECT_EQ(rows("system_events", "sub_id=341 AND msg='Error #1 - elofizeto(-ben)::isValidTaxNumberFormat(1234) -> FALSE'"), 1);
}
