#pragma once
// The operator's ticketing web site: the back office logs in with a form and
// posts new tickets (work orders).
//
//   GET  /ticketing/admin/login              the login form
//   POST /ticketing/admin/login              form fields "email", "password"; right: a session
//                                            cookie "KELVOSTICKETING" and 302 to the ticket list;
//                                            wrong: 401 with the login form and "Hibás e-mail cím vagy jelszó."
//   POST /ticketing/admin/tickets/add        needs the session cookie (else 302 to the login form);
//                                            stores the posted fields and answers 200 with a small
//                                            HTML page holding "ticket_id=<n>"; a ticket without a
//                                            numeric customer_id or queue_id is refused with 422
//   GET  /ticketing/admin/tickets            the ticket list
//   GET  /ticketing/admin/tickets/view/<n>   the posted fields of a ticket
//   GET  /ticketing/admin/tickets/edit/<n>   the ticket page the desk links to
//   GET  /ticketing/admin/subs/set_sub/<n>   the subscriber page the desk links to (the subscriber's tickets)
//   GET  /zozerado/subs_data.php?by_prov_id=<n>  the network administration page of a service
//                                            location the desk links to (400 without a numeric id);
//                                            an internal application outside the session cookie
// The pages need the session cookie too; without it they redirect to the login form.

#include "form.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace kelvos::sim {

struct TicketingConfig {
    std::string user = "munkalap@kelvos.test";
    std::string password = "munkalap-jelszo";
    bool refuseLogin = false;     // every login is answered as a wrong one
    bool dropConnection = false;  // a ticket post is cut off after the answer's headers and not stored
    int delayMs = 0;              // every answer waits this long
};

struct Ticket {
    int id = 0;
    std::string body;  // the posted body as it arrived
    Fields fields;     // decoded, in posted order
    std::string field(std::string_view name) const { return fieldValue(fields, name); }
};

class TicketingSite {
public:
    explicit TicketingSite(TicketingConfig config = {}) : config_(std::move(config)) {}
    void mount(httplib::Server &server);

    std::vector<Ticket> tickets() const;

private:
    bool loggedIn(const std::string &cookieHeader) const;
    std::string newSession();
    bool storeTicket(const std::string &body, Ticket &stored);

    const TicketingConfig config_;
    mutable std::mutex mutex_;
    std::set<std::string> sessions_;
    std::vector<Ticket> tickets_;
};

}  // namespace kelvos::sim
