// The PDF mail queue client: the login form, the registration document and
// the entry id of the answer.
#include "invoicing/pdfqueue.h"

#include "platform/http.h"
#include "platform/paths.h"
#include "taxauthority/navframe.h"

namespace kelvos {

namespace {

// Sent as the User-Agent of both requests the queue receives: the login and the document post.
const char *const kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:66.0) Gecko/20100101 Firefox/66.0";

http::Request queueRequest(const PdfQueueSettings &settings, const char *path, http::CookieJar &cookies)
{
    http::Request r;
    r.method = "POST";
    r.url = settings.url.trimmed().toStdString() + path;
    r.userAgent = kUserAgent;
    r.cookies = &cookies;
    // Only the resolve and connect phases are given a limit here, 20 seconds each.
    r.timeouts.resolveMs = r.timeouts.connectMs = 20000;
    return r;
}

}  // namespace

PdfQueueSettings pdfQueueSettings()
{
    PdfQueueSettings s;
    s.url = installSetting(QStringLiteral("pdfqueue/url"), QStringLiteral("https://pdfqueue.kelvos.invalid:8080"));
    s.user = installSetting(QStringLiteral("pdfqueue/user"), QString());
    s.password = installSetting(QStringLiteral("pdfqueue/password"), QString());
    s.nameSpace = installSetting(QStringLiteral("pdfqueue/namespace"),
                                 QStringLiteral("https://www.kelvos.invalid/PdfInvoices/api"));
    return s;
}

QString pdfRegistrationLine(const PdfRegistration &r)
{
    // The order is number, subId, name, email, fileName, date, hash, templ. The document puts the
    // template first instead.
    return QStringList{r.number, r.subId, r.name, r.email, r.fileName, r.date, r.hash, r.templ}.join(u'|');
}

QString pdfQueueDocument(const PdfRegistration &r, const QString &nameSpace)
{
    // The namespace is escaped here because it is placed inside an attribute value. The element
    // texts go through navElement.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><AddNewPdfInvoice xmlns=\"") +
                  QString(nameSpace).toHtmlEscaped() + QStringLiteral("\"><NewPdfInvoice>");
    xml += navElement(QStringLiteral("template"), r.templ);
    xml += navElement(QStringLiteral("invoiceNumber"), r.number);
    xml += navElement(QStringLiteral("subId"), r.subId);
    xml += navElement(QStringLiteral("name"), r.name);
    xml += navElement(QStringLiteral("email"), r.email);
    xml += navElement(QStringLiteral("filename"), r.fileName);
    xml += navElement(QStringLiteral("date"), r.date);
    // Every registration is posted with status "new", both first sendings and re-sendings. Only
    // the template value tells them apart.
    xml += navElement(QStringLiteral("status"), QStringLiteral("new"));
    xml += navElement(QStringLiteral("hash"), r.hash);
    return xml + QStringLiteral("</NewPdfInvoice></AddNewPdfInvoice>");
}

long long PdfQueueAnswer::entryId() const
{
    // " 42 " gives 42. "", "abc", "0" and "-3" give 0, and so does any step other than Done.
    bool numeric = false;
    const long long value = id.trimmed().toLongLong(&numeric);
    return step == PdfQueueStep::Done && numeric && value > 0 ? value : 0;
}

PdfQueueAnswer postPdfRegistration(const PdfQueueSettings &settings, const QString &document)
{
    PdfQueueAnswer answer;
    http::CookieJar cookies;
    http::Request login = queueRequest(settings, "/admin/login", cookies);
    // The account also goes as basic authentication, for a queue behind such a gate.
    login.user = settings.user.toStdString();
    login.password = settings.password.toStdString();
    const http::Response in =
        http::postForm(login, {{"email", settings.user.toStdString()}, {"password", settings.password.toStdString()}});
    // Neither completed nor connected means the server was not reached. A reached but unsuccessful
    // login falls to the next check as LoginPost.
    if (!in.completed() && !in.connected) {
        answer.step = PdfQueueStep::LoginConnect;
        return answer;
    }
    if (!in.success()) {
        answer.step = PdfQueueStep::LoginPost;
        return answer;
    }
    // The document post depends on the login's session cookie, so with an empty jar it is not
    // attempted.
    if (cookies.empty()) {
        answer.step = PdfQueueStep::NoCookie;
        return answer;
    }
    http::Request post = queueRequest(settings, "/admin/AddNewPdfInvoice", cookies);
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // The whole document is URL-encoded as the single form field "data", which matches the
    // Content-Type set above.
    post.body = "data=" + http::urlEncode(document.toStdString());
    const http::Response sent = http::send(post);
    if (!sent.completed() && !sent.connected) {
        answer.step = PdfQueueStep::PostConnect;
        return answer;
    }
    if (!sent.success()) {
        answer.step = PdfQueueStep::Post;
        answer.body = sent.body;
        return answer;
    }
    // Done only means the post was answered with success. Whether the queue took the entry is
    // decided later by entryId from the parsed id.
    answer.step = PdfQueueStep::Done;
    answer.body = sent.body;
    const QString xml = QString::fromStdString(sent.body);
    const QString root = QStringLiteral("AddNewPdfInvoiceResponse");
    // The id, message and comment are read from the AddNewPdfInvoiceResponse element. A missing id
    // leaves entryId at 0.
    answer.id = GETXMLVALUEV3(xml, root, QStringLiteral("id"));
    answer.message = GETXMLVALUEV3(xml, root, QStringLiteral("message"));
    answer.comment = GETXMLVALUEV3(xml, root, QStringLiteral("comment"));
    return answer;
}

}  // namespace kelvos
