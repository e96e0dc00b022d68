// The ticketing site stand-in checks what the real site checks.
#include "platform/http.h"
#include "tools/sim/sim.h"

#include <gtest/gtest.h>

using namespace kelvos;

namespace {

// Each test gets a started simulator and one cookie jar shared by all its requests, so the session
// cookie from a login rides along on later requests unless a helper is told to leave the jar out.
struct TicketingSite : ::testing::Test {
    sim::Sim site;
    http::CookieJar jar;

    void SetUp() override { ASSERT_TRUE(site.start()); }

    // Passing false sends the request with no jar at all, which is how the tests play a caller
    // that never logged in.
    http::Request request(const std::string &path, bool withCookies = true)
    {
        http::Request r;
        r.url = site.baseUrl() + path;
        r.cookies = withCookies ? &jar : nullptr;
        return r;
    }
    // An empty redirect is still sent as a form field, so the site sees the field present but
    // blank.
    http::Response login(const std::string &password, const std::string &redirect = {})
    {
        return http::postForm(request("/ticketing/admin/login"),
                              {{"email", sim::TicketingConfig().user}, {"password", password}, {"redirect", redirect}});
    }
    // The body is sent as given, already form-encoded, as the percent escapes in the tests show.
    http::Response postTicket(const std::string &body, bool withCookies = true)
    {
        http::Request r = request("/ticketing/admin/tickets/add", withCookies);
        r.method = "POST";
        r.body = body;
        return http::send(r);
    }
};

}  // namespace

TEST_F(TicketingSite, LoginGivesASessionForTicketsAndPages)
{
    // A wrong password must neither redirect nor set the session cookie, and a ticket post without
    // a session is sent back to the login page.
    EXPECT_EQ(login("rossz").status, 401);
    EXPECT_TRUE(jar.value("KELVOSTICKETING").empty());
    EXPECT_EQ(postTicket("customer_id=5&queue_id=10").header("Location"), "/ticketing/admin/login");

    const http::Response in = login(sim::TicketingConfig().password);
    EXPECT_EQ(in.status, 302);
    EXPECT_EQ(in.header("Location"), "/ticketing/admin/tickets");
    // A good login redirects to the ticket list and leaves a 32-character session cookie in the
    // jar.
    EXPECT_EQ(jar.value("KELVOSTICKETING").size(), 32u);

    const http::Response created = postTicket("customer_id=5&queue_id=10&story=%3Cp%3Ehi%3C%2Fp%3E");
    EXPECT_EQ(created.status, 200);
    EXPECT_NE(created.body.find("ticket_id=1"), std::string::npos);
    EXPECT_EQ(postTicket("customer_id=5&queue_id=10", false).status, 302);  // a session belongs to its cookie
    // A non-numeric customer id is refused with 422 and stores nothing, so only the ticket created
    // above exists.
    EXPECT_EQ(postTicket("customer_id=x&queue_id=10").status, 422);
    ASSERT_EQ(site.ticketing().tickets().size(), 1u);

    const http::Response edit = http::send(request("/ticketing/admin/tickets/edit/1"));
    EXPECT_EQ(edit.status, 200);
    EXPECT_NE(edit.body.find("&lt;p&gt;hi&lt;/p&gt;"), std::string::npos);  // posted text is shown, not run
    // The subscriber page of customer 5 links to the ticket just created for that customer.
    EXPECT_NE(http::send(request("/ticketing/admin/subs/set_sub/5")).body.find("tickets/edit/1"), std::string::npos);
    // Ticket 9 was never created, so its page is not found.
    EXPECT_EQ(http::send(request("/ticketing/admin/tickets/view/9")).status, 404);
}

TEST_F(TicketingSite, PagesAskForTheLoginAndReturnOnlyToTheSite)
{
    const http::Response page = http::send(request("/ticketing/admin/subs/set_sub/5", false));
    EXPECT_EQ(page.status, 302);
    // Without a session, a page redirects to the login and carries its own path, percent-encoded,
    // in the redirect parameter.
    EXPECT_EQ(page.header("Location"), "/ticketing/admin/login?redirect=%2Fticketing%2Fadmin%2Fsubs%2Fset_sub%2F5");

    const std::string password = sim::TicketingConfig().password;
    EXPECT_EQ(login(password, "/ticketing/admin/subs/set_sub/5").header("Location"), "/ticketing/admin/subs/set_sub/5");
    // A redirect to another host, or a path with a double slash that could be read as one, falls
    // back to the ticket list.
    EXPECT_EQ(login(password, "https://elsewhere.example/").header("Location"), "/ticketing/admin/tickets");
    EXPECT_EQ(login(password, "/ticketing/admin//elsewhere.example").header("Location"), "/ticketing/admin/tickets");
}

TEST(TicketingSiteFailures, RefusedLogin)
{
    sim::SimConfig config;
    config.ticketing.refuseLogin = true;
    sim::Sim site(config);
    ASSERT_TRUE(site.start());
    http::Request r;
    r.url = site.baseUrl() + "/ticketing/admin/login";
    const http::Response answer =
        http::postForm(r, {{"email", config.ticketing.user}, {"password", config.ticketing.password}});
    // With refuseLogin set, even the configured user and password are refused, and the body
    // carries the site's error text.
    EXPECT_EQ(answer.status, 401);
    EXPECT_NE(answer.body.find("Hibás e-mail cím vagy jelszó."), std::string::npos);
}
