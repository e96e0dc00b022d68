#pragma once
// The operator's PDF mail queue: the back office logs in with a form and
// registers invoice files; the queue mails them with the PDF attached.
//
//   POST /admin/login              form fields "email", "password"; right: a session cookie
//                                  "KELVOSPDFQUEUE" and 200; wrong: 401
//   POST /admin/AddNewPdfInvoice   needs the session cookie (else 401); the form field "data"
//                                  holds the registration document; the answer is an
//                                  AddNewPdfInvoiceResponse with the entry's id (0 when refused),
//                                  a message and a comment
//   GET  /admin/queue              the entries, one a line, tab-separated (session cookie)
//   POST /admin/send               writes one .eml per new entry into the outbox and marks
//                                  it sent; answers "sent=<n>" (session cookie)
//
// A registration is taken when its document has the root AddNewPdfInvoice in the
// configured namespace holding one NewPdfInvoice with template, invoiceNumber, subId,
// name, email, filename, date, status and hash in this order; status "new", template
// 1 or 2, subId "ID" + 6 digits, date YYYY-MM-DD, an e-mail address; the file lies in
// the spool folder <yyyy>/<mm>/ of the date and its SHA-256 is the hash; an invoice
// is registered with template 1 only once.

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace kelvos::sim {

struct MailQueueConfig {
    std::string user = "pdfqueue@kelvos.test";
    std::string password = "PdfSor-Teszt-016";
    std::string nameSpace = "https://www.kelvos.test/PdfInvoices/api";
    std::string spoolDir;  // the folder holding <yyyy>/<mm>/SZAMLA_<n>.pdf
    std::string outboxDir; // where /admin/send writes the mails
    bool refuseLogin = false;     // every login is answered as a wrong one
    bool withholdCookie = false;  // a right login is answered without a cookie
    bool dropConnection = false;  // a registration is cut off after the headers and not stored
    bool zeroId = false;          // a registration is answered with id 0 and not stored
    int delayMs = 0;              // every answer waits this long
};

struct MailQueueEntry {
    long long id = 0;
    std::string templ, invoiceNumber, subId, name, email, filename, date, status, hash;
};

class MailQueue {
public:
    explicit MailQueue(MailQueueConfig config = {});
    void mount(httplib::Server &server);

    std::vector<MailQueueEntry> entries() const;
    std::string spoolDir() const;
    std::string outboxDir() const;
    void setSpoolDir(const std::string &dir);
    void setOutboxDir(const std::string &dir);

    // Failures on demand, for the tests.
    void refuseLogins(bool on) { refuseLogin_ = on; }
    void withholdCookies(bool on) { withholdCookie_ = on; }
    void dropConnections(bool on) { dropConnection_ = on; }
    void answerZeroIds(bool on) { zeroId_ = on; }
    void setDelayMs(int ms) { delayMs_ = ms; }

    // The entry a registration document makes, or the reason it is refused.
    struct Verdict {
        MailQueueEntry entry;
        std::string refusal;  // "" when taken
    };
    Verdict check(const std::string &document) const;

private:
    bool loggedIn(const std::string &cookieHeader) const;
    std::string newSession();
    Verdict registerEntry(const std::string &document);
    int sendNew();
    void wait() const;

    const MailQueueConfig config_;
    std::atomic<bool> refuseLogin_, withholdCookie_, dropConnection_, zeroId_;
    std::atomic<int> delayMs_;
    mutable std::mutex mutex_;
    std::string spoolDir_, outboxDir_;
    std::set<std::string> sessions_;
    std::vector<MailQueueEntry> entries_;
};

}  // namespace kelvos::sim
