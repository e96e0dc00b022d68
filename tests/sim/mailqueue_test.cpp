// The PDF mail queue stand-in checks what the operator's queue checks, over HTTPS.
#include "platform/http.h"
#include "tools/sim/sim.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace kelvos;

namespace {

const std::string kNs = sim::MailQueueConfig().nameSpace;
// The nine element names in the order document() writes them; the refusal test swaps two of them
// and drops one.
const char *const kOrder[] = {"template", "invoiceNumber", "subId", "name", "email",
                              "filename", "date",          "status", "hash"};

using Values = std::map<std::string, std::string>;

// A registration document with the given values in the given element order.
std::string document(const Values &values, const std::vector<std::string> &order, const std::string &ns = kNs)
{
    // The values are pasted in unescaped, so any markup characters must already be escaped, as the
    // name in values() is; values.at throws if order names a missing key.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AddNewPdfInvoice xmlns=\"" + ns + "\"><NewPdfInvoice>";
    for (const std::string &name : order)
        xml += "<" + name + ">" + values.at(name) + "</" + name + ">";
    return xml + "</NewPdfInvoice></AddNewPdfInvoice>";
}

// Returns a copy that a test can reorder or shorten.
std::vector<std::string> order()
{
    return {std::begin(kOrder), std::end(kOrder)};
}

// Members are built in declaration order, so dir exists before site is constructed from config(),
// which writes into dir.
struct MailQueue : ::testing::Test {
    QTemporaryDir dir;
    sim::Sim site{config()};
    http::CookieJar jar;
    QByteArray pdf = "%PDF-1.4 számla 700123\n%%EOF\n";
    std::string hash;

    sim::SimConfig config()
    {
        sim::SimConfig c;
        c.tlsCert = QDir(dir.path()).filePath("cert.pem").toStdString();
        c.tlsKey = QDir(dir.path()).filePath("key.pem").toStdString();
        sim::writeSelfSignedCertificate(c.tlsCert, c.tlsKey, "127.0.0.1");
        c.mailQueue.spoolDir = QDir(dir.path()).filePath("spool").toStdString();
        c.mailQueue.outboxDir = QDir(dir.path()).filePath("outbox").toStdString();
        return c;
    }

    void SetUp() override
    {
        ASSERT_TRUE(site.start());
        ASSERT_EQ(site.baseUrl().rfind("https://", 0), 0u);
        // This directory matches the date 2026-03-31 in values(); the "another month" case fails
        // because nothing exists under 2026/04.
        QDir(dir.path()).mkpath("spool/2026/03");
        QFile file(QDir(dir.path()).filePath("spool/2026/03/SZAMLA_700123.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        // Uppercase hex SHA-256 of the PDF bytes, in the same form the queue listing prints.
        hash = QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex().toUpper().toStdString();
    }

    // Template "1" is a first sending and "2" a re-sending, as the first test uses them.
    Values values(const std::string &templ = "1") const
    {
        return {{"template", templ},           {"invoiceNumber", "700123"}, {"subId", "ID000042"},
                {"name", "Kiss &amp; Fia &lt;Kft&gt;"}, {"email", "kiss@example.test"},
                {"filename", "SZAMLA_700123.pdf"}, {"date", "2026-03-31"},   {"status", "new"},
                {"hash", hash}};
    }

    http::Request request(const std::string &path, bool withCookies = true)
    {
        http::Request r;
        r.url = site.baseUrl() + path;
        r.caFile = QDir(dir.path()).filePath("cert.pem").toStdString();
        // Without the jar, no session cookie is sent or stored.
        r.cookies = withCookies ? &jar : nullptr;
        return r;
    }
    http::Response login(const std::string &password = sim::MailQueueConfig().password)
    {
        // The default credentials from MailQueueConfig; any other password is answered with 401.
        return http::postForm(request("/admin/login"), {{"email", sim::MailQueueConfig().user}, {"password", password}});
    }
    http::Response add(const std::string &xml, bool withCookies = true)
    {
        return http::postForm(request("/admin/AddNewPdfInvoice", withCookies), {{"data", xml}});
    }
    // The id the answer gives ("" when it has none).
    static std::string id(const http::Response &r)
    {
        // Takes the text between the first <id> and </id>; for "<id>1</id>" the start is from+4,
        // past the four characters of "<id>", giving "1".
        const auto from = r.body.find("<id>"), to = r.body.find("</id>");
        return from == std::string::npos || to == std::string::npos ? "" : r.body.substr(from + 4, to - from - 4);
    }
};

}  // namespace

TEST_F(MailQueue, RegistersOnceAfterLoginListsAndMailsWithThePdfAttached)
{
    // A failed login stores no cookie.
    EXPECT_EQ(login("rossz").status, 401);
    EXPECT_TRUE(jar.empty());
    EXPECT_EQ(add(document(values(), order())).status, 401) << "no session cookie";

    ASSERT_EQ(login().status, 200);
    const http::Response first = add(document(values(), order()));
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("<AddNewPdfInvoiceResponse xmlns=\"" + kNs + "\">"), std::string::npos) << first.body;
    // Ids start at 1.
    EXPECT_EQ(id(first), "1");

    const http::Response again = add(document(values(), order()));
    // The same template-1 document again is refused with id 0 and a comment; template 2 of the
    // same invoice is accepted, so two entries exist.
    EXPECT_EQ(id(again), "0") << "a second first sending of the same invoice";
    EXPECT_NE(again.body.find("<comment>"), std::string::npos);
    EXPECT_EQ(id(add(document(values("2"), order()))), "2") << "a re-sending";

    const auto entries = site.mailQueue().entries();
    ASSERT_EQ(entries.size(), 2u);
    // Stored unescaped, as the listing shows too.
    EXPECT_EQ(entries[0].name, "Kiss & Fia <Kft>");
    const std::string listed = http::send(request("/admin/queue")).body;
    // The listing's first line is tab-separated: id, template, then the document's values in
    // element order.
    EXPECT_EQ(listed.substr(0, listed.find('\n')),
              "1\t1\t700123\tID000042\tKiss & Fia <Kft>\tkiss@example.test\tSZAMLA_700123.pdf\t2026-03-31\tnew\t" + hash);

    http::Request send = request("/admin/send");
    send.method = "POST";
    EXPECT_EQ(http::send(send).body, "sent=2\n");
    // Both entries go out on the first send; the second send finds none left.
    EXPECT_EQ(http::send(send).body, "sent=0\n") << "an entry is mailed once";
    // The mail file name is the entry id, an underscore and the PDF file name.
    QFile eml(QDir(dir.path()).filePath("outbox/1_SZAMLA_700123.eml"));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const QByteArray mail = eml.readAll();
    EXPECT_TRUE(mail.contains("To: kiss@example.test\r\n"));
    EXPECT_TRUE(mail.contains("filename=\"SZAMLA_700123.pdf\""));
    // The attachment starts after "base64" and the blank line (10 bytes) and ends at the
    // "--kelvos" boundary; the CR LF line breaks are removed before decoding.
    const qsizetype body = mail.indexOf("base64\r\n\r\n") + 10;
    const QByteArray attached = QByteArray::fromBase64(mail.mid(body, mail.indexOf("--kelvos", body) - body).replace("\r\n", ""));
    EXPECT_EQ(attached, pdf);
    EXPECT_EQ(site.mailQueue().entries()[1].status, "sent");
}

TEST_F(MailQueue, RefusesDocumentsThatBreakTheRules)
{
    ASSERT_EQ(login().status, 200);
    // Swapping puts invoiceNumber before template; pop_back drops hash, leaving eight elements.
    std::vector<std::string> swapped = order();
    std::swap(swapped[0], swapped[1]);
    std::vector<std::string> missing = order();
    missing.pop_back();
    struct Case {
        const char *what;
        std::string xml;
    };
    // Changes one value of the accepted document and keeps the element order, so each case breaks
    // exactly one rule.
    const auto with = [this](const std::string &name, const std::string &value) {
        Values v = values();
        v[name] = value;
        return document(v, order());
    };
    const std::vector<Case> cases = {
        {"not XML", "<AddNewPdfInvoice"},
        {"other namespace", document(values(), order(), "https://other.example/PdfInvoices/api")},
        {"elements out of order", document(values(), swapped)},
        {"eight elements", document(values(), missing)},
        {"status not new", with("status", "sent")},
        {"template 3", with("template", "3")},
        {"subId of five digits", with("subId", "ID12345")},
        {"no such day", with("date", "2026-02-30")},
        {"date of another month: no file there", with("date", "2026-04-01")},
        {"no e-mail address", with("email", "")},
        {"file name outside the spool", with("filename", "../SZAMLA_700123.pdf")},
        {"digest of other bytes", with("hash", std::string(64, 'A'))},
    };
    for (const Case &c : cases) {
        const http::Response r = add(c.xml);
        // A refusal still answers 200; it shows only as id 0 in the body.
        EXPECT_EQ(r.status, 200) << c.what;
        EXPECT_EQ(id(r), "0") << c.what << ": " << r.body;
    }
    EXPECT_TRUE(site.mailQueue().entries().empty());
    // The unchanged document is accepted afterwards and gets id 1, so each case was refused only
    // for its own change.
    EXPECT_EQ(id(add(document(values(), order()))), "1") << "the document the cases were made from is taken";
}

TEST_F(MailQueue, FailsOnDemand)
{
    // Each failure switch is turned off again before the next step, so later steps see normal
    // behaviour.
    site.mailQueue().refuseLogins(true);
    EXPECT_EQ(login().status, 401);
    site.mailQueue().refuseLogins(false);

    site.mailQueue().withholdCookies(true);
    EXPECT_EQ(login().status, 200);
    // The login succeeds but sets no cookie.
    EXPECT_TRUE(jar.empty());
    site.mailQueue().withholdCookies(false);
    ASSERT_EQ(login().status, 200);

    site.mailQueue().dropConnections(true);
    const http::Response dropped = add(document(values(), order()));
    EXPECT_FALSE(dropped.completed());
    // The connection was made, but no complete answer came back.
    EXPECT_TRUE(dropped.connected);
    site.mailQueue().dropConnections(false);

    site.mailQueue().answerZeroIds(true);
    EXPECT_EQ(id(add(document(values(), order()))), "0");
    site.mailQueue().answerZeroIds(false);
    // Neither the dropped request nor the zero-id answer left an entry.
    EXPECT_TRUE(site.mailQueue().entries().empty()) << "nothing of the failed ones was stored";

    site.mailQueue().setDelayMs(400);
    QElapsedTimer timer;
    timer.start();
    // Still id 1 because nothing was stored before, and the answer took at least the 400 ms delay.
    EXPECT_EQ(id(add(document(values(), order()))), "1");
    EXPECT_GE(timer.elapsed(), 400);
}
