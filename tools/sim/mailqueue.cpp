/*
 * Runs a PDF invoice mail queue on an httplib server. Login hands out session tokens, registration
 * documents are parsed with libxml2 and checked into entries, and a send turns new entries into
 * MIME .eml files in an outbox. A registration passes through mount's handler, the session test,
 * check, and then registerEntry, which assigns the next id; sendNew later reads each new entry's
 * PDF from the spool. mutex_ guards the sessions, the entries and both folders, while the failure
 * switches are atomics changed without it. The mutex is not recursive, so methods that hold it use
 * the fields directly.
 */
#include "mailqueue.h"

#include "form.h"

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace kelvos::sim {

namespace {

const char *const kSessionCookie = "KELVOSPDFQUEUE";
// These are the nine field names, in the order the document must list them. check maps
// values[0..8] onto the entry in this same order, so the array and that mapping must change
// together.
const char *const kOrder[] = {"template", "invoiceNumber", "subId", "name", "email",
                              "filename", "date",          "status", "hash"};

struct XmlDocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

// An element without a namespace never matches, even when the configured namespace is empty.
bool named(const xmlNode *node, const char *name, const std::string &nameSpace)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name) && node->ns
           && nameSpace == reinterpret_cast<const char *>(node->ns->href);
}

// The element children of a node; false when it holds text other than blanks between them.
bool elementChildren(const xmlNode *node, std::vector<const xmlNode *> &children)
{
    // Comments may sit between fields, but CDATA, processing instructions or any other node type
    // make the element unacceptable. Found children are appended to `children`.
    for (const xmlNode *c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            children.push_back(c);
        } else if (c->type == XML_TEXT_NODE) {
            const std::string text = reinterpret_cast<const char *>(c->content);
            if (text.find_first_not_of(" \t\r\n") != std::string::npos)
                return false;
        } else if (c->type != XML_COMMENT_NODE) {
            return false;
        }
    }
    return true;
}

std::string textOf(const xmlNode *node)
{
    // A field that contains an element yields the marker, so nested markup is never read as the
    // field's text. A text-only field yields its whole content, with entities resolved.
    for (const xmlNode *c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return "\x01";  // never a valid value
    xmlChar *content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char *>(content) : "";
    xmlFree(content);
    return text;
}

bool validDate(const std::string &date)
{
    // The pattern checks only the digit counts; month and day ranges are checked below.
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(date, m, form))
        return false;
    const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    // This is the Gregorian leap rule. 2024-02-29 and 2000-02-29 are taken, but 1900-02-29 is
    // refused because 1900 divides by 100 and not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string upper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// SHA-256 of a file as upper-case hexadecimal; "" when it cannot be read.
std::string fileSha256(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
    char buffer[65536];
    // The loop also runs for the last partial chunk. A 100000-byte file is hashed as 65536 and
    // then 34464 bytes; after that gcount is 0 and the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        EVP_DigestUpdate(ctx.get(), buffer, size_t(in.gcount()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Each digest byte becomes two upper-case digits, giving 64 for SHA-256, the form that
        // check compares with.
        std::snprintf(pair, sizeof pair, "%02X", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string base64Lines(const std::string &bytes)
{
    std::string out;
    // 57 input bytes make 76 base64 characters, the MIME line length, so 100 bytes give a 76- and
    // a 60-character line. line[80] fits 76 characters plus the NUL that EVP_EncodeBlock adds,
    // which `written` does not count.
    for (size_t at = 0; at < bytes.size(); at += 57) {
        const size_t n = std::min<size_t>(57, bytes.size() - at);
        unsigned char line[80];
        const int written =
            EVP_EncodeBlock(line, reinterpret_cast<const unsigned char *>(bytes.data() + at), int(n));
        out.append(reinterpret_cast<const char *>(line), size_t(written));
        out += "\r\n";
    }
    return out;
}

std::string encodedWord(const std::string &text)
{
    // The CRLFs are removed so the subject becomes one RFC 2047 encoded word carrying UTF-8.
    std::string b64 = base64Lines(text);
    std::string joined;
    for (char c : b64)
        if (c != '\r' && c != '\n')
            joined += c;
    return "=?UTF-8?B?" + joined + "?=";
}

std::string mailDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    // gmtime_r gives UTC, so the fixed "+0000" offset is correct.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

std::string mail(const MailQueueEntry &e, const std::string &from, const std::string &pdf)
{
    // The entry id makes the boundary differ from mail to mail.
    const std::string boundary = "kelvos-pdfqueue-" + std::to_string(e.id);
    // Template 2 gets a subject prefix of its own.
    const std::string subject = (e.templ == "2" ? "Számla újraküldése: " : "Számla: ") + e.invoiceNumber;
    std::string m = "From: " + from + "\r\nTo: " + e.email + "\r\nSubject: " + encodedWord(subject)
                    + "\r\nDate: " + mailDate() + "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\""
                    + boundary + "\"\r\n\r\n";
    // The text part goes as 8bit UTF-8 and the PDF as base64 lines. The final boundary ends with
    // "--".
    m += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
    m += "Tisztelt " + e.name + "!\r\n\r\nMellékelten küldjük a(z) " + e.invoiceNumber
         + " számú számláját (ügyfélszám: " + e.subId + ").\r\nA PDF file SHA-256 lenyomata: " + e.hash + "\r\n\r\n";
    m += "--" + boundary + "\r\nContent-Type: application/pdf; name=\"" + e.filename
         + "\"\r\nContent-Disposition: attachment; filename=\"" + e.filename
         + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(pdf);
    return m + "--" + boundary + "--\r\n";
}

std::string answer(long long id, const std::string &nameSpace, const std::string &message, const std::string &comment)
{
    // Namespace, message and comment are escaped because refusals can repeat values taken from the
    // document. The id is a plain number.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AddNewPdfInvoiceResponse xmlns=\"" + markupEscape(nameSpace)
           + "\"><id>" + std::to_string(id) + "</id><message>" + markupEscape(message) + "</message><comment>"
           + markupEscape(comment) + "</comment></AddNewPdfInvoiceResponse>";
}

std::string queueLine(const MailQueueEntry &e)
{
    // The id comes first, then the fields in kOrder's order, tab-separated, with one line per
    // entry.
    return std::to_string(e.id) + "\t" + e.templ + "\t" + e.invoiceNumber + "\t" + e.subId + "\t" + e.name + "\t"
           + e.email + "\t" + e.filename + "\t" + e.date + "\t" + e.status + "\t" + e.hash + "\n";
}

}  // namespace

// The switches are copied into atomics so tests can flip them later without the lock. The folders
// are copied into strings guarded by mutex_, so the setters can change them while config_ stays
// const.
MailQueue::MailQueue(MailQueueConfig config)
    : config_(std::move(config)), refuseLogin_(config_.refuseLogin), withholdCookie_(config_.withholdCookie),
      dropConnection_(config_.dropConnection), zeroId_(config_.zeroId), delayMs_(config_.delayMs),
      spoolDir_(config_.spoolDir), outboxDir_(config_.outboxDir)
{
}

std::vector<MailQueueEntry> MailQueue::entries() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller reads it without holding the lock.
    return entries_;
}

std::string MailQueue::spoolDir() const
{
    std::lock_guard lock(mutex_);
    return spoolDir_;
}

std::string MailQueue::outboxDir() const
{
    std::lock_guard lock(mutex_);
    return outboxDir_;
}

void MailQueue::setSpoolDir(const std::string &dir)
{
    std::lock_guard lock(mutex_);
    spoolDir_ = dir;
}

void MailQueue::setOutboxDir(const std::string &dir)
{
    std::lock_guard lock(mutex_);
    outboxDir_ = dir;
}

bool MailQueue::loggedIn(const std::string &cookieHeader) const
{
    // The cookie is parsed before the lock is taken. An absent or empty token is refused without a
    // lookup. sessions_ is only ever inserted into, so a token stays valid for the queue's
    // lifetime.
    const std::string token = cookieValue(cookieHeader, kSessionCookie);
    std::lock_guard lock(mutex_);
    return !token.empty() && sessions_.count(token) > 0;
}

std::string MailQueue::newSession()
{
    // The token is made outside the lock: 16 random bytes as 32 hex digits. If randomToken throws,
    // the exception reaches the caller.
    const std::string token = randomToken();
    std::lock_guard lock(mutex_);
    sessions_.insert(token);
    return token;
}

void MailQueue::wait() const
{
    // delayMs_ is read once per call. Zero or a negative value means no wait.
    if (const int ms = delayMs_; ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

MailQueue::Verdict MailQueue::check(const std::string &document) const
{
    Verdict v;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. Parser messages
    // are silenced because the refusal text reports the problem. A failed parse and a missing root
    // give the same refusal.
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadMemory(document.data(), int(document.size()), nullptr, "UTF-8",
                                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) {
        v.refusal = "A dokumentum nem XML.";
        return v;
    }
    if (!named(root, "AddNewPdfInvoice", config_.nameSpace)) {
        v.refusal = "A gyökérelem AddNewPdfInvoice legyen a(z) " + config_.nameSpace + " névtérben.";
        return v;
    }
    std::vector<const xmlNode *> invoices, fields;
    // The root must hold exactly one element child, and it must be NewPdfInvoice.
    if (!elementChildren(root, invoices) || invoices.size() != 1 || !named(invoices[0], "NewPdfInvoice", config_.nameSpace)) {
        v.refusal = "Egy NewPdfInvoice elem kell.";
        return v;
    }
    // The count is tested before the names. A missing or extra field therefore gets the count
    // refusal, not a name refusal.
    if (!elementChildren(invoices[0], fields) || fields.size() != std::size(kOrder)) {
        v.refusal = "A NewPdfInvoice kilenc elemet tartalmaz.";
        return v;
    }
    std::vector<std::string> values;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Names are matched by position, and the first mismatch refuses. For example, name and
        // email swapped is refused at element 4.
        if (!named(fields[i], kOrder[i], config_.nameSpace)) {
            v.refusal = std::string("A(z) ") + std::to_string(i + 1) + ". elem " + kOrder[i] + " legyen.";
            return v;
        }
        values.push_back(textOf(fields[i]));
    }
    MailQueueEntry &e = v.entry;
    e.templ = values[0];
    e.invoiceNumber = values[1];
    e.subId = values[2];
    e.name = values[3];
    e.email = values[4];
    e.filename = values[5];
    e.date = values[6];
    e.status = values[7];
    e.hash = values[8];
    static const std::regex subId(R"(ID\d{6})"), number(R"(\d{1,20})"), email(R"([^\s@<>"]+@[^\s@<>"]+)"),
        hash(R"([0-9A-Fa-f]{64})");
    // Only the first failing rule sets the refusal, so this order decides which message a document
    // with several faults gets. The invoice number has 1 to 20 digits. The filename must be
    // exactly "SZAMLA_" + number + ".pdf", e.g. "SZAMLA_42.pdf" for number 42.
    if (e.status != "new")
        v.refusal = "A status csak \"new\" lehet.";
    else if (e.templ != "1" && e.templ != "2")
        v.refusal = "A template 1 vagy 2 lehet.";
    else if (!std::regex_match(e.invoiceNumber, number))
        v.refusal = "Hibás számlaszám.";
    else if (!std::regex_match(e.subId, subId))
        v.refusal = "A subId \"ID\" és hat számjegy legyen.";
    else if (!validDate(e.date))
        v.refusal = "A date ÉÉÉÉ-HH-NN alakú dátum legyen.";
    else if (!std::regex_match(e.email, email))
        v.refusal = "Hiányzó vagy hibás e-mail cím.";
    else if (e.filename != "SZAMLA_" + e.invoiceNumber + ".pdf")
        v.refusal = "A filename SZAMLA_<számlaszám>.pdf legyen.";
    else if (!std::regex_match(e.hash, hash))
        v.refusal = "A hash 64 hexadecimális jegy legyen.";
    if (!v.refusal.empty())
        return v;
    // This is reached only after validDate passed, so the substrings are year and month:
    // 2024-03-15 leads to <spool>/2024/03/SZAMLA_42.pdf. spoolDir() locks mutex_, so check must
    // never run while the mutex is held.
    const std::filesystem::path file =
        std::filesystem::path(spoolDir()) / e.date.substr(0, 4) / e.date.substr(5, 2) / e.filename;
    const std::string digest = fileSha256(file);
    if (digest.empty())
        v.refusal = "A file nem található: " + e.date.substr(0, 4) + "/" + e.date.substr(5, 2) + "/" + e.filename;
    else if (digest != upper(e.hash))
        v.refusal = "A file SHA-256 lenyomata nem egyezik a hash-sel.";
    return v;
}

MailQueue::Verdict MailQueue::registerEntry(const std::string &document)
{
    // check runs before the lock because it takes mutex_ itself through spoolDir(). This also
    // keeps the file hashing outside the lock.
    Verdict v = check(document);
    if (!v.refusal.empty())
        return v;
    std::lock_guard lock(mutex_);
    // The duplicate test runs under the lock, so two concurrent template 1 registrations of one
    // invoice cannot both pass. Template 2 is never refused as a duplicate.
    if (v.entry.templ == "1") {
        for (const MailQueueEntry &e : entries_) {
            if (e.templ == "1" && e.invoiceNumber == v.entry.invoiceNumber) {
                v.refusal = "A(z) " + e.invoiceNumber + " számla már bejegyzésre került (ID: " + std::to_string(e.id)
                            + "); újraküldés csak template 2-vel.";
                return v;
            }
        }
    }
    // Entries are only ever appended, so ids run 1, 2, 3 and the last entry holds the largest.
    v.entry.id = entries_.empty() ? 1 : entries_.back().id + 1;
    entries_.push_back(v.entry);
    return v;
}

int MailQueue::sendNew()
{
    std::lock_guard lock(mutex_);
    // The relative default "outbox" resolves against the working directory. A failed create is
    // ignored: the mail files then fail to open and their entries stay "new" for a later send.
    const std::filesystem::path outbox(outboxDir_.empty() ? std::string("outbox") : outboxDir_);
    std::error_code error;
    std::filesystem::create_directories(outbox, error);
    int sent = 0;
    for (MailQueueEntry &e : entries_) {
        if (e.status != "new")
            continue;
        // mutex_ is already held here, so spoolDir_ is read directly; calling spoolDir() would
        // lock the mutex twice. A PDF that has vanished marks the entry "missing", which later
        // sends skip.
        std::ifstream in(std::filesystem::path(spoolDir_) / e.date.substr(0, 4) / e.date.substr(5, 2) / e.filename,
                         std::ios::binary);
        if (!in) {
            e.status = "missing";
            continue;
        }
        std::stringstream pdf;
        pdf << in.rdbuf();
        // The filename passed check as SZAMLA_<n>.pdf, so dropping its last four characters
        // removes ".pdf". Entry 3 with SZAMLA_42.pdf writes 3_SZAMLA_42.eml.
        std::ofstream out(outbox / (std::to_string(e.id) + "_" + e.filename.substr(0, e.filename.size() - 4) + ".eml"),
                          std::ios::binary);
        out << mail(e, config_.user, pdf.str());
        // The entry becomes "sent" only when the write succeeded; otherwise it stays "new" and is
        // tried again on the next send.
        if (out) {
            e.status = "sent";
            ++sent;
        }
    }
    return sent;
}

void MailQueue::mount(httplib::Server &server)
{
    // The handlers capture `this`, so the queue must outlive the server's use of them.
    server.Post("/admin/login", [this](const httplib::Request &req, httplib::Response &res) {
        wait();
        const Fields form = parseForm(req.body);
        // While refuseLogin_ is set, even correct credentials get 401.
        const bool right = !refuseLogin_ && fieldValue(form, "email") == config_.user
                           && fieldValue(form, "password") == config_.password;
        if (!right) {
            res.status = 401;
            res.set_content("Hibás e-mail cím vagy jelszó.\n", "text/plain; charset=utf-8");
            return;
        }
        // Without the cookie the login still answers 200 "OK", but every later call gets 401.
        if (!withholdCookie_)
            res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + newSession() + "; Path=/admin; HttpOnly");
        res.set_content("OK\n", "text/plain; charset=utf-8");
    });

    server.Post("/admin/AddNewPdfInvoice", [this](const httplib::Request &req, httplib::Response &res) {
        wait();
        if (!loggedIn(req.get_header_value("Cookie"))) {
            res.status = 401;
            res.set_content("Bejelentkezés szükséges.\n", "text/plain; charset=utf-8");
            return;
        }
        // This is tested after the session check, so an unauthenticated post still gets 401.
        // Nothing is registered on this path.
        if (dropConnection_) {
            // Headers go out, then the connection closes before the promised body.
            res.set_content_provider(512, "text/xml", [](size_t, size_t, httplib::DataSink &) { return false; });
            return;
        }
        const Fields form = parseForm(req.body);
        // A missing "data" field gives an empty document, which is checked like any other.
        const std::string document = fieldValue(form, "data");
        std::string xml;
        if (zeroId_) {
            // This answers before registerEntry is called, so nothing is stored and no id is used
            // up.
            xml = answer(0, config_.nameSpace, "ERROR", "A bejegyzés most nem lehetséges.");
        } else {
            const Verdict v = registerEntry(document);
            xml = v.refusal.empty() ? answer(v.entry.id, config_.nameSpace, "OK", "Bejegyezve.")
                                    : answer(0, config_.nameSpace, "ERROR", v.refusal);
        }
        res.set_content(xml, "text/xml; charset=utf-8");
    });

    server.Get("/admin/queue", [this](const httplib::Request &req, httplib::Response &res) {
        wait();
        if (!loggedIn(req.get_header_value("Cookie"))) {
            res.status = 401;
            return;
        }
        std::string lines;
        // entries() copies the list under the lock; the formatting runs without it.
        for (const MailQueueEntry &e : entries())
            lines += queueLine(e);
        res.set_content(lines, "text/tab-separated-values; charset=utf-8");
    });

    server.Post("/admin/send", [this](const httplib::Request &req, httplib::Response &res) {
        wait();
        if (!loggedIn(req.get_header_value("Cookie"))) {
            res.status = 401;
            return;
        }
        // sendNew holds mutex_ through all its file work, so the other handlers wait until it
        // finishes.
        res.set_content("sent=" + std::to_string(sendNew()) + "\n", "text/plain; charset=utf-8");
    });
}

}  // namespace kelvos::sim
