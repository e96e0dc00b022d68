/*
 * Serves the ticketing site's handlers on an httplib server that the caller passes to mount, which
 * Sim::bind does before it starts listening. Session tokens (a set) and stored tickets (a vector)
 * share one mutex, and tickets() hands out a copy taken under that lock. The guarded wrapper
 * checks the session cookie before a page renders, and the wait helper applies the configured
 * delay at the start of every handler. Everything is rendered as small HTML pages built by page().
 */
#include "ticketing.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace kelvos::sim {

namespace {

const char *const kSessionCookie = "KELVOSTICKETING";
const char *const kLoginPath = "/ticketing/admin/login";
const char *const kListPath = "/ticketing/admin/tickets";

// Only the title is escaped here; the body goes in verbatim, so every caller escapes its own
// user-supplied parts.
std::string page(std::string_view title, std::string_view body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + markupEscape(title)
           + "</title></head>\n<body>\n<h1>" + markupEscape(title) + "</h1>\n" + std::string(body) + "</body></html>\n";
}

std::string loginForm(std::string_view redirect, std::string_view error)
{
    std::string body;
    if (!error.empty())
        body += "<p class=\"error\">" + markupEscape(error) + "</p>\n";
    body += std::string("<form method=\"post\" action=\"") + kLoginPath + "\">\n"
            "<input type=\"hidden\" name=\"redirect\" value=\"" + markupEscape(redirect) + "\">\n"
            "<label>E-mail <input name=\"email\"></label>\n"
            "<label>Jelszó <input name=\"password\" type=\"password\"></label>\n"
            "<button type=\"submit\">Belépés</button>\n</form>\n";
    return page("Munkalapkezelő - belépés", body);
}

// Empty input is rejected, so a missing form field fails the check; "12a" fails too.
bool allDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Only pages of the site itself are followed after a login.
std::string safeRedirect(const std::string &target)
{
    const bool local = target.rfind("/ticketing/admin/", 0) == 0 && target.find_first_of("\r\n\\") == std::string::npos
                       && target.find("//") == std::string::npos;
    return local ? target : kListPath;
}

std::string ticketRow(const Ticket &t)
{
    // The id links to the edit page; customer_id and queue_id come from the posted form and are
    // escaped.
    return "<tr><td><a href=\"/ticketing/admin/tickets/edit/" + std::to_string(t.id) + "\">" + std::to_string(t.id)
           + "</a></td><td>" + markupEscape(t.field("customer_id")) + "</td><td>" + markupEscape(t.field("queue_id"))
           + "</td></tr>\n";
}

std::string ticketTable(const std::vector<Ticket> &tickets)
{
    std::string body = "<table>\n<tr><th>Munkalap</th><th>Előfizető</th><th>Sor</th></tr>\n";
    for (const Ticket &t : tickets)
        body += ticketRow(t);
    return body + "</table>\n";
}

std::string fieldTable(const Ticket &t)
{
    // Rows follow the order in which the fields were posted, with duplicates kept as posted.
    std::string body = "<p>ticket_id=" + std::to_string(t.id) + "</p>\n<table>\n";
    for (const auto &[name, value] : t.fields)
        body += "<tr><th>" + markupEscape(name) + "</th><td>" + markupEscape(value) + "</td></tr>\n";
    return body + "</table>\n";
}

}  // namespace

std::vector<Ticket> TicketingSite::tickets() const
{
    std::lock_guard lock(mutex_);
    return tickets_;
}

bool TicketingSite::loggedIn(const std::string &cookieHeader) const
{
    // A request without the cookie yields an empty token, which is treated as not logged in.
    const std::string token = cookieValue(cookieHeader, kSessionCookie);
    std::lock_guard lock(mutex_);
    return !token.empty() && sessions_.count(token) > 0;
}

std::string TicketingSite::newSession()
{
    // The token is made outside the lock; only the set insertion is serialized.
    const std::string token = randomToken();
    std::lock_guard lock(mutex_);
    sessions_.insert(token);
    return token;
}

bool TicketingSite::storeTicket(const std::string &body, Ticket &stored)
{
    // The body and fields are filled in before validation, so on failure the caller's Ticket holds
    // them with id still 0.
    stored.body = body;
    stored.fields = parseForm(body);
    if (!allDigits(stored.field("customer_id")) || !allDigits(stored.field("queue_id")))
        return false;
    std::lock_guard lock(mutex_);
    // Ids are assigned under the lock as size plus one, giving 1, 2, 3… in storage order, since
    // tickets are never removed.
    stored.id = int(tickets_.size()) + 1;
    tickets_.push_back(stored);
    return true;
}

void TicketingSite::mount(httplib::Server &server)
{
    const auto wait = [this] {
        if (config_.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(config_.delayMs));
    };
    // Pages of the site: the session cookie, else the login form.
    const auto guarded = [this, wait](auto render) {
        return [this, wait, render](const httplib::Request &req, httplib::Response &res) {
            wait();
            if (!loggedIn(req.get_header_value("Cookie"))) {
                // Only the path is carried over, so any query string on the original request is
                // lost after login.
                res.set_redirect(std::string(kLoginPath) + "?redirect=" + httplib::detail::encode_query_param(req.path));
                return;
            }
            render(req, res);
        };
    };

    server.Get(kLoginPath, [wait](const httplib::Request &req, httplib::Response &res) {
        wait();
        res.set_content(loginForm(req.get_param_value("redirect"), {}), "text/html; charset=utf-8");
    });

    server.Post(kLoginPath, [this, wait](const httplib::Request &req, httplib::Response &res) {
        wait();
        const Fields form = parseForm(req.body);
        // refuseLogin turns down even matching credentials.
        const bool right = !config_.refuseLogin && fieldValue(form, "email") == config_.user
                           && fieldValue(form, "password") == config_.password;
        if (!right) {
            res.status = 401;
            // The redirect target is echoed into the new form so that a retry keeps it.
            res.set_content(loginForm(fieldValue(form, "redirect"), "Hibás e-mail cím vagy jelszó."),
                            "text/html; charset=utf-8");
            return;
        }
        // The cookie is scoped to /ticketing, so it is not sent to the /zozerado page.
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + newSession() + "; Path=/ticketing; HttpOnly");
        res.set_redirect(safeRedirect(fieldValue(form, "redirect")));
    });

    server.Post("/ticketing/admin/tickets/add", [this, wait](const httplib::Request &req, httplib::Response &res) {
        wait();
        // Unlike the guarded pages, this redirect has no target; after login, safeRedirect turns
        // the empty target into the ticket list.
        if (!loggedIn(req.get_header_value("Cookie"))) {
            res.set_redirect(kLoginPath);
            return;
        }
        // The ticket is not stored in this case; the provider fails on its first call after 512
        // bytes were announced.
        if (config_.dropConnection) {
            // Headers go out, then the connection closes before the promised body.
            res.set_content_provider(
                512, "text/html", [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        Ticket ticket;
        // A validation failure stores nothing and leaves the id counter unchanged.
        if (!storeTicket(req.body, ticket)) {
            res.status = 422;
            res.set_content(page("Hibás munkalap", "<p>Hiányzó vagy hibás customer_id vagy queue_id.</p>\n"),
                            "text/html; charset=utf-8");
            return;
        }
        const std::string id = std::to_string(ticket.id);
        res.set_content(page("Munkalap létrehozva",
                             "<p>ticket_id=" + id + "</p>\n<p><a href=\"/ticketing/admin/tickets/edit/" + id
                                 + "\">Munkalap megnyitása</a></p>\n"),
                        "text/html; charset=utf-8");
    });

    server.Get(kListPath, guarded([this](const httplib::Request &, httplib::Response &res) {
                   res.set_content(page("Munkalapok", ticketTable(tickets())), "text/html; charset=utf-8");
               }));

    const auto showTicket = [this](const char *title) {
        return [this, title](const httplib::Request &req, httplib::Response &res) {
            // The regex allows at most nine digits, so stoi cannot overflow an int (999999999 <
            // 2147483647).
            const int id = std::stoi(req.matches[1]);
            // The lookup is a linear search over a copy, so the lock is not held while the page
            // renders.
            for (const Ticket &t : tickets()) {
                if (t.id == id) {
                    res.set_content(page(title, fieldTable(t)), "text/html; charset=utf-8");
                    return;
                }
            }
            res.status = 404;
            res.set_content(page("Nincs ilyen munkalap", ""), "text/html; charset=utf-8");
        };
    };
    server.Get(R"(/ticketing/admin/tickets/view/(\d{1,9}))", guarded(showTicket("Munkalap")));
    server.Get(R"(/ticketing/admin/tickets/edit/(\d{1,9}))", guarded(showTicket("Munkalap szerkesztése")));

    server.Get(R"(/ticketing/admin/subs/set_sub/(\d{1,9}))",
               guarded([this](const httplib::Request &req, httplib::Response &res) {
                   // The match is a plain string comparison, so "007" does not match a customer_id
                   // of "7".
                   const std::string sub = req.matches[1];
                   std::vector<Ticket> own;
                   for (const Ticket &t : tickets())
                       if (t.field("customer_id") == sub)
                           own.push_back(t);
                   res.set_content(page("Előfizető " + sub, ticketTable(own)), "text/html; charset=utf-8");
               }));

    // The network administration page of a service location (the desk's ZozErado link). It is an
    // application of the operator's internal network of its own, outside the ticketing session.
    server.Get("/zozerado/subs_data.php", [wait](const httplib::Request &req, httplib::Response &res) {
        wait();
        // No session check is made here; only the numeric id is validated, and a missing parameter
        // is empty and gets 400.
        const std::string location = req.get_param_value("by_prov_id");
        if (!allDigits(location)) {
            res.status = 400;
            res.set_content(page("Hibás szolgáltatási hely", ""), "text/html; charset=utf-8");
            return;
        }
        res.set_content(page("Szolgáltatási hely " + location, "<p>by_prov_id=" + location + "</p>\n"),
                        "text/html; charset=utf-8");
    });
}

}  // namespace kelvos::sim
