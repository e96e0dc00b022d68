#pragma once
// Shared by the crediting and voiding tests: the desk on a subscriber with a
// service location, the ticketing and tax authority stand-ins, and
// kelvos-admin run as another process on the test's database.

#include "tests/support/admin_process.h"
#include "data/connection.h"
#include "data/globals.h"
#include "desk/befiz_accountpage.h"
#include "tests/desk/szolg_fixture.h"
#include "tests/support/testdb.h"
#include "tools/sim/sim.h"


namespace kelvos::test {

using AdminOutcome = AdminRun;

// The desk on Kovács Anna's account page, with the ticketing stand-in as the test site.
class CreditDesk : public SzolgTest {
protected:
    sim::Sim site{siteConfig()};
    QTemporaryDir home;

    static sim::SimConfig siteConfig()
    {
        sim::SimConfig config;
        config.ticketing.user = "backoffice@kelvos.example";
        config.ticketing.password = "Wb5-teszt-Urlap1";
        return config;
    }

    void SetUp() override
    {
        SzolgTest::SetUp();
        ASSERT_TRUE(site.start());
        today(QDate::currentDate());
        setting("TicketingWebTestServer", site.baseUrl() + "/");
        G.CTICKETINGWEBTESTSERVER = QString::fromStdString(site.baseUrl() + "/");
        G.CTICKETINGPOSTUSER = "backoffice@kelvos.example";
        G.CTICKETINGPOSTPASSWORD = "Wb5-teszt-Urlap1";
    }

    AdminOutcome admin(const QStringList &args) { return runAdmin(args, {home.path(), db.name()}); }

    // Clicks a desk button with the questions' answers queued; every answer must be used.
    void press(const char *button, std::deque<bool> answers)
    {
        scripted().answers = std::move(answers);
        click(*PULTABLAK(), button);
        EXPECT_TRUE(scripted().answers.empty()) << button << ": fewer questions than answers";
    }
    // A trigger (one statement with semicolons inside, so on a connection of its own).
    void trigger(const std::string &statement)
    {
        auto admin = Connection::open(serverSocket(), "root", "", db.name());
        ASSERT_FALSE(admin->run(statement).NETERR()) << statement;
    }
    // The event log's texts of that module and type.
    static std::vector<std::string> events(const std::string &module, const std::string &type)
    {
        std::vector<std::string> found;
        Result r = SQL("SELECT msg FROM system_events WHERE modul=" + sqlQuote(module) + " AND type=" + sqlQuote(type)
                       + " ORDER BY id");
        for (long i = 1; i <= r.LASTREC(); ++i)
            found.push_back(r.GETROW(i).text("msg"));
        return found;
    }
};

}  // namespace kelvos::test
