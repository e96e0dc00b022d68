#pragma once
// The tax authority's Online Invoice System (REST API 3.0), as a loopback
// stand-in. It checks what the real service checks: the schema of every
// request, the versions, a unique request id, the timestamp against its own
// UTC clock, the technical user's password hash and request signature, and
// one-use exchange tokens. It answers with documents of the published schema.
//
//   POST /invoiceService/v3/tokenExchange            an AES-128-ECB encrypted exchange token
//   POST /invoiceService/v3/manageInvoice            invoices into one transaction
//   POST /invoiceService/v3/manageAnnulment          technical annulments into one transaction
//   POST /invoiceService/v3/queryTransactionStatus   the processing result of every item
//   POST /invoiceService/v3/queryInvoiceData         an invoice as it was received
//   POST /invoiceService/v3/queryTransactionList     the transactions of a time interval
//   POST /invoiceService/v3/queryTaxpayer            the taxpayer register
//
// Every refusal is a GeneralErrorResponse with funcCode ERROR; the error codes
// are listed in nav_answers.cpp.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace kelvos::sim {

struct NavUser {  // a technical user of the Online Invoice System
    std::string login = "kelvosteszt01";
    std::string password = "Teszt-Jelszo-2024";
    std::string signKey = "kt-4f1c-9b2e7d0a5c3f48e1KELVOS4T";
    std::string exchangeKey = "7e3b9a1c5d2f4e6a";
    std::string taxNumber = "12345676";  // first 8 digits of the supplier's tax number
};

struct NavTaxpayer {  // one entry of the taxpayer register the queryTaxpayer operation answers from
    std::string taxpayerId, vatCode, countyCode, name;
    std::string postalCode, city, streetName, publicPlaceCategory, number;
    std::string addressType = "HQ";
    bool valid = true;
    std::string infoDate = "2024-01-15T10:00:00.000Z";
    std::string incorporation = "ORGANIZATION";  // ORGANIZATION, SELF_EMPLOYED or TAXABLE_PERSON
};

// The register the stand-in starts with: the operator (12345676) and a few customers.
std::vector<NavTaxpayer> defaultNavTaxpayers();
// A taxpayer register file: one company a line, tab-separated: the 8-digit
// taxpayer id, name, postal code, city, street name, public place category,
// house number (the address fields may be left off). Empty lines and lines
// starting with '#' are skipped. Throws std::runtime_error when unreadable.
std::vector<NavTaxpayer> readNavTaxpayers(const std::string &path);

// The folder of the published schemas: the setting of nav_schema_dir.h.
std::string defaultNavSchemaDir();

struct NavConfig {
    std::vector<NavUser> users{NavUser{}};
    std::vector<NavTaxpayer> taxpayers = defaultNavTaxpayers();
    std::string schemaDir = defaultNavSchemaDir();  // folder of the published XSDs
    int timestampToleranceSeconds = 300;            // |request timestamp - server UTC now|
    int tokenValiditySeconds = 300;
    int queriesUntilDone = 0;  // status queries answered RECEIVED/PROCESSING before a final DONE/ABORTED
};

struct NavValidation {
    std::string resultCode, errorCode, message, tag, value;  // resultCode WARN/ERROR
    int line = 0;                                            // invoice line the message points at (0: none)
};

struct NavStoredInvoice {
    std::string invoiceNumber, transactionId, operation;  // CREATE/MODIFY/STORNO (ANNUL for an annulment)
    int index = 1;
    std::string data;    // the decoded invoice data document as received
    std::string status;  // RECEIVED, PROCESSING, DONE, ABORTED
    std::string outcome;  // DONE or ABORTED: what the processing ends with
    std::vector<NavValidation> technical, business;
    std::string base64;  // the invoiceData text as sent
    std::string login;   // the technical user who sent it
    std::string taxNumber;
    std::string receivedAt;  // timestamp of its arrival
    long long receivedMillis = 0;
};

struct NavSchemas;
struct NavParsedRequest;
struct NavDemoData;
struct NavAnswer;

class NavService {
public:
    explicit NavService(NavConfig config = {});
    ~NavService();
    NavService(const NavService &) = delete;
    NavService &operator=(const NavService &) = delete;

    void mount(httplib::Server &server);

    // failing on demand (thread-safe; each counts down as requests arrive)
    void failTokenExchanges(int n);  // next n token exchanges: funcCode ERROR, errorCode INVALID_SECURITY_USER
    void refuseUploads(int n);       // next n manageInvoice: GeneralErrorResponse (funcCode ERROR) without transactionId
    void dropUploads(int n);         // next n manageInvoice are accepted and stored, then the connection is cut before any answer
    void proxyErrorUploads(int n);   // next n manageInvoice are accepted and stored, then a proxy's 502 page answers
    void unreachedUploads(int n);    // next n manageInvoice never reach the service: a proxy's 504 page answers
    // next n manageInvoice are accepted and stored, but the answer that comes back carries
    // a transaction id the API never gives (a peer in the way rewrote it)
    void foreignTransactionIds(int n);
    void dropAnnulments(int n);      // next n manageAnnulment are accepted and stored, then the connection is cut
    // An accepted invoice appears in the invoice data query only this long after it
    // arrived (the real service lists an invoice once it has processed it).
    void setListingDelayMs(int ms);
    void setDelayMs(int ms);         // every answer waits this long
    void warnInvoice(const std::string &invoiceNumber);  // business validation WARN for that invoice
    void abortInvoice(const std::string &invoiceNumber);  // business validation ERROR (ABORTED) for that invoice
    void setTaxpayers(std::vector<NavTaxpayer> list);
    // What a demo database already reported (nav_demo.h): its invoices, each in a
    // transaction of its own with its final status, and its companies as taxpayers.
    void preload(const NavDemoData &demo);
    void setQueriesUntilDone(int n);  // for transactions created from now on

    // inspection
    int requestCount(const std::string &operation) const;                 // "tokenExchange", "manageInvoice", ...
    std::vector<std::string> requests(const std::string &operation) const;  // bodies as received
    std::optional<NavStoredInvoice> invoice(const std::string &invoiceNumber) const;  // last upload of that number
    std::vector<NavStoredInvoice> annulments() const;
    // Every invoice upload in arrival order.
    std::vector<NavStoredInvoice> invoices() const;
    // False when the schema folder was missing: requests and documents are then not schema-checked.
    bool schemaChecking() const;

private:
    struct Token {
        std::string login;
        long long validTo = 0;  // milliseconds since the epoch
        bool used = false;
    };
    struct Transaction {
        std::string id, login, taxNumber;
        long long receivedMillis = 0;
        bool annulment = false;
        std::vector<size_t> items;  // positions in invoices_ or annulments_
        int queriesUntilDone = 0;
        int queries = 0;
    };

    void handle(const std::string &operation, const httplib::Request &req, httplib::Response &res);
    enum class Fault { None, Drop, ProxyError, Unreached };
    NavAnswer answer(const std::string &operation, const NavParsedRequest &request, Fault &fault);
    // The checks every request passes, in the order the real service makes them; false with the refusal.
    bool admit(const std::string &operation, const NavParsedRequest &request, const NavUser *&user,
               NavAnswer &refusal);
    bool checkSignature(const std::string &operation, const NavParsedRequest &request, const NavUser &user) const;
    bool useToken(const NavParsedRequest &request, const NavUser &user);
    const NavUser *findUser(const std::string &login) const;

    NavAnswer tokenExchange(const NavParsedRequest &request, const NavUser &user);
    NavAnswer queryTaxpayer(const NavParsedRequest &request);
    NavAnswer manageInvoice(const NavParsedRequest &request, const NavUser &user);
    NavAnswer manageAnnulment(const NavParsedRequest &request, const NavUser &user);
    NavAnswer queryTransactionStatus(const NavParsedRequest &request, const NavUser &user);
    NavAnswer queryInvoiceData(const NavParsedRequest &request, const NavUser &user);
    NavAnswer queryTransactionList(const NavParsedRequest &request, const NavUser &user);

    NavStoredInvoice receiveInvoice(const NavUser &user, int index, const std::string &operation,
                                    const std::string &base64);
    NavStoredInvoice receiveAnnulment(const NavUser &user, int index, const std::string &base64);
    std::string openTransaction(const NavUser &user, bool annulment, std::vector<NavStoredInvoice> items);
    std::string newTransactionId() const;  // mutex_ held
    static bool countDown(std::atomic<int> &counter);

    const NavConfig config_;
    std::shared_ptr<const NavSchemas> schemas_;

    std::atomic<int> failTokenExchanges_ = 0;
    std::atomic<int> refuseUploads_ = 0;
    std::atomic<int> dropUploads_ = 0;
    std::atomic<int> proxyErrorUploads_ = 0;
    std::atomic<int> foreignTransactionIds_ = 0;
    std::atomic<int> dropAnnulments_ = 0;
    std::atomic<int> unreachedUploads_ = 0;
    std::atomic<int> listingDelayMs_ = 0;
    std::atomic<int> delayMs_ = 0;
    std::atomic<int> queriesUntilDone_ = 0;

    mutable std::mutex mutex_;
    std::vector<NavTaxpayer> taxpayers_;
    std::set<std::string> warned_;
    std::set<std::string> aborted_;
    std::map<std::string, std::vector<std::string>> requests_;
    std::set<std::string> requestIds_;
    std::map<std::string, Token> tokens_;
    std::map<std::string, Transaction> transactions_;
    std::vector<NavStoredInvoice> invoices_;
    std::vector<NavStoredInvoice> annulments_;
};

}  // namespace kelvos::sim
