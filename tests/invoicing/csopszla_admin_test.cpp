// kelvos-admin batch as separate processes: the commands, a run killed at
// random points and started again, and two runs started at once.
#include "invoicing/csopszla.h"
#include "tests/invoicing/ujszamla_fixture.h"
#include "tests/support/admin_process.h"
#include "tests/taxauthority/navoperations_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

using namespace kelvos;
using test::AdminRun;

namespace {

// Both base fixtures are combined. Each child process gets `workstation` as its workstation
// folder. `year` and `month` come from today's date and are not zero-padded, so in March the month
// argument is "3".
struct CsopSzlaAdmin : test::NavOperations, test::InvoiceSubscriber {
    QTemporaryDir workstation;
    const QString year = QString::number(QDate::currentDate().year());
    const QString month = QString::number(QDate::currentDate().month());

    void SetUp() override
    {
        NavOperations::SetUp();
        seed();
        if (!QFile::exists(test::adminProgram()))
            GTEST_SKIP() << "kelvos-admin is not built";
        // Stores the test site's base URL in the rendszer row NavTeszt_NavEndpointURL so the
        // invoices the child processes make are reported to the test site.
        exec("UPDATE rendszer SET Ertek=" + sqlQuote(site.baseUrl()) + " WHERE Azonositonev='NavTeszt_NavEndpointURL'");
        // Gives the fixture's own location the 3000 basic fee; `subscribers` copies exactly these
        // rates to every new location.
        rate(loc1, product("Alap csomag", 3000));
    }
    // `count` more subscribers of the settlement, each with the basic fee.
    void subscribers(int count)
    {
        // Ids start at 1000 and the fixture's own subscriber stays in the settlement, so
        // `subscribers(2)` leaves three subscribers in Mohács. That is the 3 the list and run
        // outputs expect.
        for (int i = 0; i < count; ++i)
            exec("INSERT INTO subs (id, name, city_id, street_id, tipus, fizmod, szla_kezbesites, aktiv) VALUES ("
                 + std::to_string(1000 + i) + ", 'Előfizető', " + std::to_string(city) + ", " + std::to_string(street)
                 + ", 'MAGÁNSZEMÉLY', 'Átutalás', 'Posta', 'A')");
        // Picks the new subscribers by id>=1000, so a second call in one test would give the
        // earlier ones a second location; each test calls it once.
        exec("INSERT INTO provlocations (sub_id, city_id, street_id) SELECT id, city_id, street_id FROM subs "
             "WHERE id>=1000");
        // Cross join: each rate of the fixture subscriber `sub` is copied onto each new location
        // with the same product and dates.
        exec("INSERT INTO rates (provlocation_id, product_id, sub_id, db, kezdete, lej) SELECT pl.id, r.product_id, "
             "pl.sub_id, 1, r.kezdete, r.lej FROM provlocations pl, rates r WHERE pl.sub_id>=1000 AND r.sub_id="
             + sub);
    }
    QStringList batch(const QString &command, const QStringList &more = {})
    {
        // The argument vector reads "batch <command> --year Y --month M", then any extra options.
        return QStringList{"batch", command, "--year", year, "--month", month} + more;
    }
    QStringList runArgs()
    {
        const QString today = QDate::currentDate().toString("yyyy.MM.dd");
        // Fulfilment, issue and due dates are all today. --nav-checked is passed because a run
        // whose NAV check is not confirmed stops without invoicing.
        return batch("run", {"--fulfilment", today, "--issue", today, "--due", today, "--nav-checked"});
    }
    std::unique_ptr<QProcess> start(const QStringList &args)
    {
        return test::startAdmin(args, {workstation.path(), db.name()});
    }
    // Starts the process and blocks in finishAdmin until it ends, returning its exit code, stdout
    // and stderr.
    AdminRun run(const QStringList &args) { return test::finishAdmin(*start(args)); }

    // One invoice per subscriber, numbers without a gap, and the run row's counters exact.
    void expectComplete(int subscribers)
    {
        EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders"), subscribers);
        EXPECT_EQ(number("SELECT COUNT(DISTINCT sub_id) FROM invoiceheaders"), subscribers);
        // With the count equal to `subscribers`, the span of numbers can equal it only if there is
        // no gap: 101, 102, 103 give 103-101+1 = 3.
        EXPECT_EQ(number("SELECT MAX(bizszam)-MIN(bizszam)+1 FROM invoiceheaders"), subscribers);
        EXPECT_EQ(number("SELECT COUNT(*) FROM invoiceheaders WHERE finished=1 AND UploadedToNAV=2"), subscribers);
        // Exactly one run row may be finished, and all its counters must equal the subscriber
        // count, the post counter included.
        EXPECT_EQ(number("SELECT COUNT(*) FROM cities_for_invoices WHERE status=1 AND count_invoices="
                         + std::to_string(subscribers) + " AND count_inv_posta=" + std::to_string(subscribers)
                         + " AND invoiceheader_count=" + std::to_string(subscribers)
                         + " AND count_invoice_errors=0"),
                  1);
    }
};

}  // namespace

TEST_F(CsopSzlaAdmin, ListSelectRunAndMark)
{
    subscribers(2);
    AdminRun list = run(batch("list"));
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // The list is tab-separated: "src", the city id, name, postcode, then the 3 subscribers.
    EXPECT_TRUE(list.out.startsWith("src\t" + QString::number(city) + "\tMohács\t7700\t3\t")) << list.out.toStdString();

    // One offered city and one unknown id: the exit code is 1 and only the unknown id is reported.
    // The following `--all` finds nothing left, so the offered city was selected despite the
    // non-zero exit.
    const AdminRun notOffered = run(batch("select", {"--city", QString::number(city) + ",99999"}));
    EXPECT_EQ(notOffered.exitCode, 1);
    EXPECT_EQ(notOffered.out, "99999\tnem választható\n");
    EXPECT_EQ(run(batch("select", {"--all"})).exitCode, 0);  // nothing left to offer
    // Neither --city nor --all is an argument error, exit code 2.
    EXPECT_EQ(run(batch("select")).exitCode, 2);

    list = run(batch("list"));
    EXPECT_TRUE(list.out.contains("selected\t\t\tÖssz.:\t\t3\t\n")) << list.out.toStdString();

    // Zero months is refused with exit code 4 before anything is invoiced; the following run still
    // invoices all three.
    EXPECT_EQ(run(QStringList(runArgs()) << "--months" << "0").exitCode, 4);
    const AdminRun done = run(runArgs());
    ASSERT_EQ(done.exitCode, 0) << done.err.toStdString() << done.out.toStdString();
    // Progress goes to stderr; stdout carries the per-settlement summary line and the closing
    // count.
    EXPECT_TRUE(done.err.contains("Település: Mohács (3)")) << done.err.toStdString();
    EXPECT_TRUE(done.out.contains("Mohács\t3\t0\t0\n")) << done.out.toStdString();
    EXPECT_TRUE(done.out.contains("Kész, 3 db számla készült!")) << done.out.toStdString();
    expectComplete(3);

    EXPECT_EQ(run(batch("mark", {"--all"})).exitCode, 0);
    EXPECT_EQ(number("SELECT to_print FROM cities_for_invoices"), 1);
    const QString runId = QString::number(number("SELECT id FROM cities_for_invoices"));
    // After `mark --all` set to_print to 1, marking the same run by id turns it back to 0.
    EXPECT_EQ(run(batch("mark", {"--run", runId})).exitCode, 0);
    EXPECT_EQ(number("SELECT to_print FROM cities_for_invoices"), 0);
    EXPECT_EQ(run(batch("mark", {"--run", "99999"})).exitCode, 1);
}

// Killed at random points and started again: each subscriber gets one
// invoice, the numbers stay contiguous and the counters exact.
TEST_F(CsopSzlaAdmin, KilledRunFinishesOnTheNextStart)
{
    const int count = 40;
    subscribers(count - 1);
    // The settlement is selected once; every later start, killed or not, works on this same
    // selection.
    ASSERT_EQ(run(batch("select", {"--all"})).exitCode, 0);
    int kills = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto p = start(runArgs());
        ASSERT_TRUE(p->waitForStarted());
        // Waits between 150 and 749 ms, since bounded(600) yields 0 to 599, so kills fall at
        // different points of the run.
        QThread::msleep(150 + QRandomGenerator::global()->bounded(600));
        // A run that already finished is not killed and not counted. waitForFinished reaps either
        // kind.
        if (p->state() == QProcess::Running) {
            p->kill();
            ++kills;
        }
        p->waitForFinished();
    }
    const AdminRun last = run(runArgs());
    ASSERT_EQ(last.exitCode, 0) << last.err.toStdString();
    // At least one kill must really have happened, or the test would not exercise a resumed run.
    EXPECT_GT(kills, 0);
    expectComplete(count);
}

TEST_F(CsopSzlaAdmin, TwoRunsAtOnceInvoiceEachSubscriberOnce)
{
    const int count = 30;
    subscribers(count - 1);
    ASSERT_EQ(run(batch("select", {"--all"})).exitCode, 0);
    auto a = start(runArgs());
    // Both processes start without waiting for each other so their runs overlap.
    auto b = start(runArgs());
    const AdminRun ra = test::finishAdmin(*a), rb = test::finishAdmin(*b);
    // One may be refused with exit code 3 while the other holds the lock. Both exiting 0 is also
    // accepted. In every case `expectComplete` still demands one invoice per subscriber.
    EXPECT_TRUE((ra.exitCode == 0 && rb.exitCode == 3) || (ra.exitCode == 3 && rb.exitCode == 0)
                || (ra.exitCode == 0 && rb.exitCode == 0))
        << ra.exitCode << " " << rb.exitCode;
    // When neither exit code is 3, this picks `rb`, whose code is 0, and the message check below
    // is skipped.
    const AdminRun &refused = ra.exitCode == 3 ? ra : rb;
    if (refused.exitCode == 3)
        EXPECT_TRUE(refused.err.contains("Egy másik munkaállomáson éppen csoportos számlázás fut!"))
            << refused.err.toStdString();
    expectComplete(count);
}
