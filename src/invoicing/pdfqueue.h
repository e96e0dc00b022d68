#pragma once
// The client of the operator's PDF mail queue: a form login, then one
// registration document per invoice file. The queue's address, service
// account and document namespace are the [pdfqueue] settings of kelvos.ini.

#include <QString>
#include <string>

namespace kelvos {

struct PdfQueueSettings {
    QString url;        // "https://host:port", without the paths
    QString user;       // the service account's e-mail address
    QString password;   // a secret: never logged or shown
    QString nameSpace;  // the registration document's namespace
};

// The [pdfqueue] settings (url, user, password, namespace).
PdfQueueSettings pdfQueueSettings();

// The registration record of one invoice file, in the order the queue lists them.
struct PdfRegistration {
    QString number;    // invoice number
    QString subId;     // "ID" + subscriber id in 6 digits
    QString name;      // name, or name + "; " + name 2
    QString email;
    QString fileName;  // "SZAMLA_" + number + ".pdf"
    QString date;      // issue date, "YYYY-MM-DD"
    QString hash;      // SHA-256 of the file, upper-case hexadecimal
    QString templ;     // "1" first sending, "2" re-sending
};

// The eight values joined by "|" (what the log records of a sending).
QString pdfRegistrationLine(const PdfRegistration &r);

// The registration document on one line, every text XML-escaped.
QString pdfQueueDocument(const PdfRegistration &r, const QString &nameSpace);

// How far an exchange with the queue got.
enum class PdfQueueStep {
    Done,          // the document was posted and answered
    LoginConnect,  // no connection for the login
    LoginPost,     // the login was not answered or refused
    NoCookie,      // the login answer set no cookie
    PostConnect,   // no connection for the document
    Post,          // the document's post failed
};

struct PdfQueueAnswer {
    PdfQueueStep step = PdfQueueStep::LoginConnect;
    std::string body;  // the answer to the document (UTF-8)
    QString id;        // the answer's id ("" when it has none)
    QString message, comment;

    // The queue took the entry: a numeric id above 0.
    long long entryId() const;
};

// Logs in and posts the document as the form field "data".
PdfQueueAnswer postPdfRegistration(const PdfQueueSettings &settings, const QString &document);

}  // namespace kelvos
