/*
 * Creates a ticket on the ticketing web site with two form POSTs that share one cookie jar: a
 * login, then the ticket form. CREATE_WORKSHEET refuses to start without TLS and shows a wait
 * notice around the exchange. It posts the ticket only after a login answered with status 200 to
 * 399. Each step logs its outcome under the subscriber id.
 */
#include "data/worksheet.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "platform/http.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <regex>

namespace kelvos {

namespace {

const char *const kModule = "CreateWorkSheet(fg)";
const char *const kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:66.0) Gecko/20100101 Firefox/66.0";

// The site's base address; a bare host name means HTTPS.
std::string siteAddress()
{
    std::string site = trim((G.LDEV ? G.CTICKETINGWEBTESTSERVER : G.CTICKETINGWEBSERVER).toStdString());
    if (site.find("://") == std::string::npos)
        site = "https://" + site;
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    return site;
}

std::string hostOf(const std::string &url)
{
    // Needs "://" in url, which siteAddress ensures. With no slash after the host, npos minus
    // start exceeds the rest of the string, and substr takes all of it.
    const size_t start = url.find("://") + 3;
    return url.substr(start, url.find('/', start) - start);
}

http::Request sitePost(const std::string &url, http::CookieJar &cookies)
{
    http::Request request;
    request.method = "POST";
    request.url = url;
    request.userAgent = kUserAgent;
    request.timeouts.connectMs = 20000;
    // Both posts use the caller's jar through this pointer, so the jar must outlive each request.
    request.cookies = &cookies;
    return request;
}

bool holdsCreatedTicket(const http::Response &answer)
{
    // A created ticket is recognised only by success() plus "ticket_id=" and digits in the body. A
    // 2xx page without that text is a failure.
    static const std::regex ticketId("ticket_id=[0-9]+");
    return answer.success() && std::regex_search(answer.body, ticketId);
}

void event(const std::string &message, const std::string &subId, const char *type)
{
    ESEMENYNAPLO(kModule, message, subId, type);
}

// The events of a login exchange that did not complete.
void loginNotCompleted(const http::Response &login, const std::string &site, const std::string &subId)
{
    event("Open NEM OK! -> Can't connect with - oUrl:cServer: " + hostOf(site), subId, "warning");
    event("Connection not initiated - oHTTP:lastErrorMessage(): " + login.error, subId, "warning");
    // After the two fixed warnings comes one of three: the request never connected, the server
    // sent a status line, or the exchange broke with only the error text.
    if (!login.connected)
        event("Connection not initiated!", subId, "warning");
    else if (!login.statusLine.empty())
        event("Server sayed - oCon:cReply: " + login.statusLine, subId, "warning");
    else
        event("Error in connection - hb_inetErrorDesc(oCon:SocketCon): " + login.error, subId, "warning");
}

bool login(const std::string &site, http::CookieJar &cookies, const std::string &subId)
{
    const http::Response answer = http::postForm(sitePost(site + "/ticketing/admin/login", cookies),
                                                 {{"email", G.CTICKETINGPOSTUSER.toStdString()},
                                                  {"password", G.CTICKETINGPOSTPASSWORD.toStdString()}});
    if (!answer.completed()) {
        loginNotCompleted(answer, site, subId);
        return false;
    }
    // A right login answers with the next page or a redirect to it.
    if (answer.status < 200 || answer.status >= 400) {
        event("SIKERTELEN munkalap - Get failure (server reply: " + answer.statusLine + ")", subId, "warning");
        return false;
    }
    return true;
}

bool postTicket(const std::string &site, http::CookieJar &cookies, const std::string &subId, const std::string &body)
{
    http::Request request = sitePost(site + "/ticketing/admin/tickets/add", cookies);
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = body;
    const http::Response answer = http::send(request);
    if (!answer.connected) {
        event("IF oConAdd:Open()... - OPEN ELSE", subId, "warning");
        return false;
    }
    if (!holdsCreatedTicket(answer)) {
        // A completed answer without a ticket is reported by its status line, and an incomplete
        // one by its error text.
        const std::string why = answer.completed() ? answer.statusLine + " - a válaszban nincs létrehozott munkalap"
                                                   : answer.error;
        event("SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): " + why, subId, "warning");
        return false;
    }
    event("Munkalap létrehozva: " + answer.body, subId, "hidden");
    return true;
}

// The ticket post's body, field by field as the site expects it.
std::string ticketBody(long long subId, long long locationId, int queueId, const std::array<std::string, 4> &services,
                       std::string_view story)
{
    // The leading Content-Type pair is part of the body itself, in addition to the header that
    // postTicket adds.
    std::string body = "Content-Type=application/x-www-form-urlencoded&new=new&eventsource_id=9&ticket_state_id=1"
                       "&dt=&template_id=";
    body += "&owner_id=22";
    body += "&customer_id=" + std::to_string(subId);
    body += "&provlocation_id=" + std::to_string(locationId);
    body += "&queue_id=" + std::to_string(queueId);
    std::string chosen;
    // Service n+1 is chosen when its trimmed flag is not "0". For example, flags {"1","0","
    // 0","x"} give ids 1 and 4. No services field is sent when none is chosen.
    for (size_t n = 0; n < services.size(); ++n)
        if (trim(services[n]) != "0")
            chosen += "&services%5B_ids%5D%5B%5D=" + std::to_string(n + 1);
    if (!chosen.empty())
        body += "&services%5B_ids%5D=" + chosen;
    // URL-encoding keeps the ampersands and equals signs of the story inside its own field.
    body += "&story=" + http::urlEncode("<p>" + trim(story) + "</p>");
    return body;
}

}  // namespace

bool CREATE_WORKSHEET(long long subId, long long locationId, int queueId, const std::array<std::string, 4> &services,
                      std::string_view story)
{
    const std::string site = siteAddress();
    if (!http::tlsAvailable()) {
        ui::MSGBOX("Required SSL - SSL szükséges! A munkalap nincs elküldve!");
        return false;
    }
    const std::string sub = std::to_string(subId);
    ui::WAITON("Munkalap küldése munkalapkezelőnek...");
    event("Munkalapkezelő szerver: " + site, sub, "hidden");
    http::CookieJar cookies;
    // && short-circuits, so a failed login skips the ticket post. WAITOFF follows either way.
    const bool created = login(site, cookies, sub)
                         && postTicket(site, cookies, sub, ticketBody(subId, locationId, queueId, services, story));
    ui::WAITOFF();
    return created;
}

}  // namespace kelvos
