// The Online Invoice stand-in: routing, the failures on demand and the inspection of what arrived.
#include "nav.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "nav_detail.h"
#include "nav_schema_dir.h"

#include <httplib.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace kelvos::sim {

namespace {

// The operation names mount turns into POST routes under /invoiceService/v3/; answer dispatches on
// the same strings, and any name it has no branch for falls through to manageInvoice.
const char *const kOperations[] = {"tokenExchange",    "manageInvoice", "manageAnnulment", "queryTransactionStatus",
                                   "queryInvoiceData", "queryTaxpayer", "queryTransactionList"};

// What a reverse proxy in front of the service answers when its upstream fails.
const char *const kProxyErrorPage =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad Gateway</h1></center>"
    "\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
// Sent with status 504 when an upload is counted as unreached, in place of any answer of the
// service.
const char *const kGatewayTimeoutPage =
    "<html>\r\n<head><title>504 Gateway Time-out</title></head>\r\n<body>\r\n<center><h1>504 Gateway Time-out</h1>"
    "</center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";

// The answer with its transaction id replaced by one outside the API's form,
// as a peer between the client and the service might rewrite it.
std::string withForeignTransactionId(const std::string &body)
{
    // Only the text between the first opening tag and the closing tag after it is replaced; both
    // tags stay in place.
    const std::string open = "<transactionId>", close = "</transactionId>";
    const size_t from = body.find(open);
    // The closing tag is looked for only when the opening one was found, so npos is never used as
    // a start position.
    const size_t to = from == std::string::npos ? from : body.find(close, from);
    // A body with either tag missing, such as an error answer, goes back unchanged.
    if (to == std::string::npos)
        return body;
    // For "<a><transactionId>T1</transactionId></a>", from is 3, so the kept head is
    // "<a><transactionId>", and the tail starts at the closing tag at offset 20.
    return body.substr(0, from + open.size()) + "../../Xml/k&#233;s' OR 1=1" + body.substr(to);
}

}  // namespace

std::vector<NavTaxpayer> defaultNavTaxpayers()
{
    NavTaxpayer kelvos{"12345676", "2", "13", "Kelvos Kábeltelevízió és Távközlési Kft.",
                       "2030", "Érd", "Szabadság", "tér", "4."};
    NavTaxpayer shop{"13579241", "2", "13", "Érdi Vas-Műszaki Bolt Kft.", "2030", "Érd", "Budai", "út", "17."};
    NavTaxpayer office{"24680132", "1", "41", "Diósdi Könyvelő Iroda Bt.", "2049", "Diósd", "Rákóczi Ferenc", "utca", "8/A"};
    NavTaxpayer closed{"22334457", "2", "13", "Megszűnt Antenna Szerviz Kft.", "2030", "Érd", "Alsó", "utca", "2."};
    // The fourth entry is marked not valid and given an infoDate of its own, so register queries
    // can answer for a taxpayer that is no longer valid.
    closed.valid = false;
    closed.infoDate = "2023-06-30T08:00:00.000Z";
    return {kelvos, shop, office, closed};
}

std::string defaultNavSchemaDir()
{
    return navSchemaDir();
}

// taxpayers_ is declared after config_, so it is copied from the already moved-in configuration.
NavService::NavService(NavConfig config) : config_(std::move(config)), taxpayers_(config_.taxpayers)
{
    // Seeded from the configuration; setQueriesUntilDone can change it later for transactions
    // opened afterwards.
    queriesUntilDone_ = config_.queriesUntilDone;
    std::string problem;
    schemas_ = loadNavSchemas(config_.schemaDir, problem);
    // A failed load is not fatal: schemas_ stays null, and the message tells a missing folder
    // apart from one whose schemas did not load.
    if (!schemas_ && !navSchemasPresent(config_.schemaDir))
        std::cerr << "kelvos-sim: " << navSchemaMissingMessage(config_.schemaDir)
                  << "; requests and documents are not schema-checked\n";
    else if (!schemas_)
        std::cerr << "kelvos-sim: Online Invoice schemas not loaded (" << problem
                  << "); requests and documents are not schema-checked\n";
}

NavService::~NavService() = default;

void NavService::mount(httplib::Server &server)
{
    // Answers go out at once: without it a kept-alive client waits for the
    // delayed acknowledgement on every request.
    server.set_tcp_nodelay(true);
    // A client reports a whole batch on one connection.
    server.set_keep_alive_max_count(1000);
    // Each name is copied into a std::string captured by value, so the handler keeps its own copy;
    // this is captured too, so the service must outlive the server's request handling.
    for (const char *operation : kOperations) {
        const std::string name = operation;
        server.Post("/invoiceService/v3/" + name, [this, name](const httplib::Request &req, httplib::Response &res) {
            handle(name, req, res);
        });
    }
}

void NavService::handle(const std::string &operation, const httplib::Request &req, httplib::Response &res)
{
    // The delay is read once and applies to every operation, before the request is even recorded.
    if (const int ms = delayMs_; ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    {
        // The body is recorded before parsing or any fault, so requestCount and requests also see
        // requests that are refused, dropped or answered by the proxy pages.
        std::lock_guard lock(mutex_);
        requests_[operation].push_back(req.body);
    }
    // schemas_ is null when no schemas loaded; the parse then runs without a schema check.
    const NavParsedRequest request = parseNavRequest(req.body, schemas_.get());
    Fault fault = Fault::None;
    const NavAnswer result = answer(operation, request, fault);
    const char *const type = "application/xml;charset=UTF-8";
    // These two faults discard the answer: an unreached upload gets an empty one from answer, and
    // a proxy error follows an upload that was already accepted and stored.
    if (fault == Fault::ProxyError || fault == Fault::Unreached) {
        res.status = fault == Fault::ProxyError ? 502 : 504;
        res.set_content(fault == Fault::ProxyError ? kProxyErrorPage : kGatewayTimeoutPage, "text/html");
        return;
    }
    if (fault == Fault::Drop) {
        // The headers promise a body; the connection closes before any of it.
        res.set_content_provider(result.body.size(), type, [](size_t, size_t, httplib::DataSink &) { return false; });
        return;
    }
    res.status = result.status;
    res.set_content(result.body, type);
}

NavAnswer NavService::answer(const std::string &operation, const NavParsedRequest &request, Fault &fault)
{
    // Forced token and upload failures are taken before admit, so they fire even for requests that
    // would fail authentication, and nothing gets stored.
    if (operation == "tokenExchange" && countDown(failTokenExchanges_))
        return errorAnswer(request, NavError::InvalidSecurityUser, "Helytelen authentikációs adatok.");
    // Unreached is checked before refused, so with both counters set the unreached ones are used
    // up first.
    if (operation == "manageInvoice" && countDown(unreachedUploads_)) {
        fault = Fault::Unreached;
        return {};
    }
    if (operation == "manageInvoice" && countDown(refuseUploads_))
        return errorAnswer(request, NavError::OperationFailed, "Technikai hiba, a kérés nem került feldolgozásra.");

    const NavUser *user = nullptr;
    NavAnswer refusal;
    // On success admit sets user, which the branches below dereference.
    if (!admit(operation, request, user, refusal))
        return refusal;

    if (operation == "tokenExchange")
        return tokenExchange(request, *user);
    if (operation == "queryTaxpayer")
        return queryTaxpayer(request);
    if (operation == "queryInvoiceData")
        return queryInvoiceData(request, *user);
    if (operation == "queryTransactionStatus")
        return queryTransactionStatus(request, *user);
    if (operation == "queryTransactionList")
        return queryTransactionList(request, *user);
    if (operation == "manageAnnulment") {
        NavAnswer accepted = manageAnnulment(request, *user);
        // Drop is counted only on an accepted annulment, which manageAnnulment has already stored.
        if (accepted.ok() && countDown(dropAnnulments_))
            fault = Fault::Drop;
        return accepted;
    }
    NavAnswer accepted = manageInvoice(request, *user);
    // The else-if chain takes at most one counter per accepted upload: with dropUploads(1) and
    // proxyErrorUploads(1), the first accepted upload is dropped and the second gets the 502 page.
    if (accepted.ok() && countDown(dropUploads_))
        fault = Fault::Drop;
    else if (accepted.ok() && countDown(proxyErrorUploads_))
        fault = Fault::ProxyError;
    else if (accepted.ok() && countDown(foreignTransactionIds_))
        accepted.body = withForeignTransactionId(accepted.body);
    return accepted;
}

bool NavService::countDown(std::atomic<int> &counter)
{
    // On failure compare_exchange_weak reloads left, so concurrent requests each take a distinct
    // unit and the counter never goes below zero; with 2 left and three racing requests, two get
    // true and one false.
    int left = counter.load();
    while (left > 0) {
        if (counter.compare_exchange_weak(left, left - 1))
            return true;
    }
    // Zero or a negative count leaves the counter untouched.
    return false;
}

void NavService::failTokenExchanges(int n)
{
    // Each setter stores n outright: it replaces what is left of the count instead of adding to
    // it.
    failTokenExchanges_ = n;
}

void NavService::refuseUploads(int n)
{
    refuseUploads_ = n;
}

void NavService::dropUploads(int n)
{
    dropUploads_ = n;
}

void NavService::proxyErrorUploads(int n)
{
    proxyErrorUploads_ = n;
}

void NavService::foreignTransactionIds(int n)
{
    foreignTransactionIds_ = n;
}

void NavService::unreachedUploads(int n)
{
    unreachedUploads_ = n;
}

void NavService::dropAnnulments(int n)
{
    dropAnnulments_ = n;
}

void NavService::setListingDelayMs(int ms)
{
    // Read by the invoice data query to hide invoices that arrived less than this long ago.
    listingDelayMs_ = ms;
}

void NavService::setDelayMs(int ms)
{
    delayMs_ = ms;
}

void NavService::setQueriesUntilDone(int n)
{
    queriesUntilDone_ = n;
}

void NavService::warnInvoice(const std::string &invoiceNumber)
{
    std::lock_guard lock(mutex_);
    // Keyed by invoice number alone; naming the same number again changes nothing.
    warned_.insert(invoiceNumber);
}

void NavService::abortInvoice(const std::string &invoiceNumber)
{
    std::lock_guard lock(mutex_);
    aborted_.insert(invoiceNumber);
}

std::vector<NavTaxpayer> readNavTaxpayers(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the taxpayer file " + path);
    std::vector<NavTaxpayer> list;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF line endings so it does not end up in the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        // Empty fields between two tabs are kept as empty strings, which keeps the later columns
        // in their places.
        for (std::string part; std::getline(fields, part, '\t');)
            f.push_back(part);
        // Pads a line with missing address fields with empty strings and drops any column past the
        // seventh.
        f.resize(7);
        // Only the length is checked; the id's characters are not.
        if (f[0].size() != 8)
            throw std::runtime_error("not a taxpayer id in " + path + ": " + f[0]);
        NavTaxpayer t;
        t.taxpayerId = f[0];
        // Every entry read from a file gets the same VAT code and county code, whatever the
        // company.
        t.vatCode = "2";
        t.countyCode = "02";
        t.name = f[1];
        t.postalCode = f[2];
        t.city = f[3];
        t.streetName = f[4];
        t.publicPlaceCategory = f[5];
        t.number = f[6];
        list.push_back(t);
    }
    return list;
}

void NavService::setTaxpayers(std::vector<NavTaxpayer> list)
{
    std::lock_guard lock(mutex_);
    // Replaces the whole register, not just the matching entries.
    taxpayers_ = std::move(list);
}

int NavService::requestCount(const std::string &operation) const
{
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(operation);
    // find rather than operator[], so asking about an operation that never arrived inserts no
    // empty entry.
    return found == requests_.end() ? 0 : int(found->second.size());
}

std::vector<std::string> NavService::requests(const std::string &operation) const
{
    std::lock_guard lock(mutex_);
    const auto found = requests_.find(operation);
    return found == requests_.end() ? std::vector<std::string>{} : found->second;
}

std::optional<NavStoredInvoice> NavService::invoice(const std::string &invoiceNumber) const
{
    std::lock_guard lock(mutex_);
    // Scanned from the back so that the latest upload of a number is the one returned.
    for (auto it = invoices_.rbegin(); it != invoices_.rend(); ++it)
        if (it->invoiceNumber == invoiceNumber)
            return *it;
    return std::nullopt;
}

std::vector<NavStoredInvoice> NavService::invoices() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can read it while requests keep arriving.
    return invoices_;
}

std::vector<NavStoredInvoice> NavService::annulments() const
{
    std::lock_guard lock(mutex_);
    return annulments_;
}

bool NavService::schemaChecking() const
{
    return schemas_ != nullptr;
}

}  // namespace kelvos::sim
