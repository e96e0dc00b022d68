// Work orders on the ticketing site, end to end against the kelvos-sim stand-in.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/worksheet.h"
#include "tests/support/local_server.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"
#include "tools/sim/sim.h"

#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

struct Event {
    std::string msg, subId, type;
};

// Events are read in insertion order, and every one must come from the module CreateWorkSheet(fg).
std::vector<Event> events()
{
    std::vector<Event> out;
    Result r = SQL("SELECT modul, msg, sub_id, type FROM system_events ORDER BY id");
    for (long i = 1; i <= r.LASTREC(); ++i) {
        Row row = r.GETROW(i);
        EXPECT_EQ(row.text("modul"), "CreateWorkSheet(fg)");
        out.push_back({row.text("msg"), row.text("sub_id"), row.text("type")});
    }
    return out;
}

// Four "0" entries select no service, so no services field is sent.
const std::array<std::string, 4> kNoServices = {"0", "0", "0", "0"};

struct Worksheet : ::testing::Test {
    kelvos::test::FreshDatabase db;

    // The password holds &, = and ?, characters that have meaning in a form body.
    void useSite(const std::string &address)
    {
        G.CTICKETINGWEBSERVER = QString::fromStdString(address);
        G.CTICKETINGPOSTUSER = "munkalap@kelvos.test";
        G.CTICKETINGPOSTPASSWORD = "Jelszó&=?";
    }
    // These credentials match useSite's, so the login succeeds unless a test changes them.
    static sim::SimConfig siteConfig()
    {
        sim::SimConfig config;
        config.ticketing.user = "munkalap@kelvos.test";
        config.ticketing.password = "Jelszó&=?";
        return config;
    }
    // The failure events after the first, which names the site; none may show the password.
    static std::vector<std::string> failureMessages(const std::string &site)
    {
        const std::vector<Event> all = events();
        EXPECT_FALSE(all.empty());
        if (all.empty())
            return {};
        // The first event names the site.
        EXPECT_EQ(all.front().msg, "Munkalapkezelő szerver: " + site);
        std::vector<std::string> rest;
        for (size_t i = 1; i < all.size(); ++i) {
            EXPECT_EQ(all[i].type, "warning") << all[i].msg;
            EXPECT_EQ(all[i].subId, "123");
            // No failure message may show the password.
            EXPECT_EQ(all[i].msg.find("Jelszó"), std::string::npos);
            rest.push_back(all[i].msg);
        }
        return rest;
    }
};

}  // namespace

TEST_F(Worksheet, CreatesTheTicketWithTheExactBody)
{
    sim::Sim site(siteConfig());
    ASSERT_TRUE(site.start());
    // The address is given with a trailing slash, yet the first event shows it without one.
    useSite(site.baseUrl() + "/");

    // The story has surrounding spaces, a quote, an ampersand, a percent sign, HTML and accented
    // letters.
    const std::string story = "  O'Brien & Társa befizetést rontott le.<br><i>100% ellenőrizendő</i>  ";
    // The flags {"1","0","1","0"} choose the first and third services, sent as ids 1 and 3.
    EXPECT_TRUE(CREATE_WORKSHEET(123, 40, 10, {"1", "0", "1", "0"}, story));

    const auto tickets = site.ticketing().tickets();
    ASSERT_EQ(tickets.size(), 1u);
    // The body is compared byte for byte. The story is trimmed, wrapped in <p></p> and
    // percent-encoded with spaces as %20: ' becomes %27, & %26 and á %C3%A1. An empty
    // services[_ids] comes first, then one entry per id.
    EXPECT_EQ(tickets[0].body,
              "Content-Type=application/x-www-form-urlencoded&new=new&eventsource_id=9&ticket_state_id=1&dt="
              "&template_id=&owner_id=22&customer_id=123&provlocation_id=40&queue_id=10"
              "&services%5B_ids%5D=&services%5B_ids%5D%5B%5D=1&services%5B_ids%5D%5B%5D=3"
              "&story=%3Cp%3EO%27Brien%20%26%20T%C3%A1rsa%20befizet%C3%A9st%20rontott%20le.%3Cbr%3E%3Ci%3E100%25"
              "%20ellen%C5%91rizend%C5%91%3C%2Fi%3E%3C%2Fp%3E");
    EXPECT_EQ(tickets[0].field("story"), "<p>O'Brien & Társa befizetést rontott le.<br><i>100% ellenőrizendő</i></p>");
    EXPECT_EQ(tickets[0].field("customer_id"), "123");
    const sim::Fields services = {{"services[_ids]", ""}, {"services[_ids][]", "1"}, {"services[_ids][]", "3"}};
    // std::search requires the three service fields to appear next to each other in this order.
    EXPECT_TRUE(std::search(tickets[0].fields.begin(), tickets[0].fields.end(), services.begin(), services.end())
                != tickets[0].fields.end());

    const std::vector<Event> log = events();
    // There are two hidden events: the site, then the creation message naming ticket_id=1.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].msg, "Munkalapkezelő szerver: " + site.baseUrl());
    EXPECT_EQ(log[0].type, "hidden");
    EXPECT_EQ(log[1].type, "hidden");
    EXPECT_EQ(log[1].subId, "123");
    EXPECT_EQ(log[1].msg.rfind("Munkalap létrehozva: ", 0), 0u);
    EXPECT_NE(log[1].msg.find("ticket_id=1"), std::string::npos);
    EXPECT_TRUE(scripted().log.contains("wait:Munkalap küldése munkalapkezelőnek..."));
}

TEST_F(Worksheet, TestEnvironmentUsesTheTestSiteAndNoServicesLeaveThemOut)
{
    sim::Sim site(siteConfig());
    ASSERT_TRUE(site.start());
    // Port 1 stands as the production address, and with LDEV set the ticket must still reach the
    // test site.
    useSite("http://127.0.0.1:1");  // the production site must not be asked
    G.CTICKETINGWEBTESTSERVER = QString::fromStdString(site.baseUrl());
    G.LDEV = true;

    EXPECT_TRUE(CREATE_WORKSHEET(123, 0, 7, kNoServices, "Hibabejelentés"));
    const auto tickets = site.ticketing().tickets();
    ASSERT_EQ(tickets.size(), 1u);
    // With no service chosen, the body holds no services field at all.
    EXPECT_EQ(tickets[0].body.find("services"), std::string::npos);
    EXPECT_EQ(tickets[0].field("queue_id"), "7");
    EXPECT_EQ(tickets[0].field("story"), "<p>Hibabejelentés</p>");
}

TEST_F(Worksheet, WrongPasswordIsAFailure)
{
    sim::SimConfig config = siteConfig();
    // A different password makes the site answer 401, and no ticket is made.
    config.ticketing.password = "más jelszó";
    sim::Sim site(config);
    ASSERT_TRUE(site.start());
    useSite(site.baseUrl());

    EXPECT_FALSE(CREATE_WORKSHEET(123, 40, 10, kNoServices, "x"));
    EXPECT_TRUE(site.ticketing().tickets().empty());
    EXPECT_EQ(failureMessages(site.baseUrl()),
              std::vector<std::string>{"SIKERTELEN munkalap - Get failure (server reply: HTTP/1.1 401 Unauthorized)"});
}

TEST_F(Worksheet, ServerDownIsAFailure)
{
    sim::Sim gone;
    ASSERT_TRUE(gone.start());
    const std::string address = gone.baseUrl();
    // After the stop, the address gives a port that refuses connections.
    gone.stop();  // nothing listens on that port any more
    useSite(address);

    EXPECT_FALSE(CREATE_WORKSHEET(123, 40, 10, kNoServices, "x"));
    const std::vector<std::string> messages = failureMessages(address);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Open NEM OK! -> Can't connect with - oUrl:cServer: " + address.substr(7));
    EXPECT_EQ(messages[1].rfind("Connection not initiated - oHTTP:lastErrorMessage(): ", 0), 0u);
    // Some error text must follow the prefix.
    EXPECT_GT(messages[1].size(), std::string("Connection not initiated - oHTTP:lastErrorMessage(): ").size());
    EXPECT_EQ(messages[2], "Connection not initiated!");
}

TEST_F(Worksheet, DroppedConnectionIsAFailure)
{
    sim::SimConfig config = siteConfig();
    // The site closes the connection on the post, and the message must mention the closed
    // transfer.
    config.ticketing.dropConnection = true;
    sim::Sim site(config);
    ASSERT_TRUE(site.start());
    useSite(site.baseUrl());

    EXPECT_FALSE(CREATE_WORKSHEET(123, 40, 10, kNoServices, "x"));
    EXPECT_TRUE(site.ticketing().tickets().empty());
    const std::vector<std::string> messages = failureMessages(site.baseUrl());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): ", 0), 0u);
    EXPECT_NE(messages[0].find("transfer closed"), std::string::npos) << messages[0];
}

TEST_F(Worksheet, AnAnswerWithoutTheTicketIsAFailure)
{
    // A site that takes the login and the post but creates nothing.
    std::string address;
    {
        // This server answers both posts with 200 OK and HTML, but with no ticket in either
        // answer.
        kelvos::test::LocalServer forgetful([](httplib::Server &s) {
            s.Post("/ticketing/admin/login", [](const httplib::Request &, httplib::Response &res) {
                res.set_content("<p>Üdv!</p>", "text/html");
            });
            s.Post("/ticketing/admin/tickets/add", [](const httplib::Request &, httplib::Response &res) {
                res.set_content("<p>Munkalapok</p>", "text/html");
            });
        });
        address = forgetful.url();
        useSite(address);
        EXPECT_FALSE(CREATE_WORKSHEET(123, 40, 10, kNoServices, "x"));
    }
    // The server is gone by now, and address was kept outside the block for this check.
    EXPECT_EQ(failureMessages(address),
              std::vector<std::string>{"SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): HTTP/1.1 200 OK - "
                                       "a válaszban nincs létrehozott munkalap"});
}
