#pragma once
// The frame of every request to the Online Invoice System: request id and
// timestamps, the header, user and software blocks with the password hash
// and the signature, the token decryption, the HTTP exchange and the reading
// of values from the answers.

#include "data/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kelvos {

// Namespaces of the published schemas.
inline constexpr const char *NAV_NS_API = "http://schemas.nav.gov.hu/OSA/3.0/api";
inline constexpr const char *NAV_NS_DATA = "http://schemas.nav.gov.hu/OSA/3.0/data";
inline constexpr const char *NAV_NS_BASE = "http://schemas.nav.gov.hu/OSA/3.0/base";
inline constexpr const char *NAV_NS_ANNUL = "http://schemas.nav.gov.hu/OSA/3.0/annul";
inline constexpr const char *NAV_NS_COMMON = "http://schemas.nav.gov.hu/NTCA/1.0/common";

// "ULMARNETKFT" + the 14-digit UTC time + 3 millisecond digits (28 characters).
QString GENERATEREQUESTIDV3();
// YYYY-MM-DDThh:mm:ss.000Z of the moment in UTC (now when none is given; a
// text is read as a local date and time "yyyy-MM-dd hh:mm:ss" or ISO form).
QString NAVTIMESTAMPV3(const QDateTime &at = QDateTime());
QString NAVTIMESTAMPV3(const QString &text);
// "YYYY-MM-DD" of a date or a date text ("yyyy.mm.dd" / "yyyy-mm-dd"); "" with an error logged.
QString NAVDATEFORMATV3(const Value &date);

// The header, user and software blocks of a request without invoice data.
QString XMLSIMPLEHEADERV3();
// The same for a request carrying invoice or annulment documents: the
// signature covers the operation and each document. With an invoice number
// the new request id is stored on that invoice (NavRID).
QString XMLFULLHEADERV3(const QString &operation, const QStringList &documents, const QString &invoiceNumber = {});

// The two hashes of the user block, exposed for their tests.
QString navPasswordHash(const QString &password);
// SHA3-512 of request id + compact UTC time + sign key + the index hashes of
// the documents (SHA3-512 of operation + base64 of the document each).
QString navRequestSignature(const QString &requestId, const QString &compactTime, const QString &signKey,
                            const QString &operation = {}, const QStringList &documents = {});

// The exchange token from the answer's encodedExchangeToken; "" when it
// cannot be decoded with the key.
QString NAVDECRYPTV3(const QString &encodedToken, const QString &key);

// The text of the first `child` element after the first `parent` element
// (after the whole answer's start when `parent` does not occur without
// attributes); a namespace prefix of either name is found by itself. "" when missing.
QString GETXMLVALUEV3(const QString &xml, const QString &parent, const QString &child);

// True when the text has the form of the API's generated ids (transaction
// ids): 1 to 30 of letters, digits, "+" and "_".
bool navIsEntityId(const QString &text);

// The moment (UTC) encoded in a request id this client generated; invalid for any other text.
QDateTime navRequestIdMoment(const QString &requestId);

// "<?xml ...?><Root xmlns:common=... xmlns=...>" and the closing tag.
QString navRequestOpen(const QString &root);
QString navRequestClose(const QString &root);
// "<name>text</name>" with the text escaped for XML.
QString navElement(const QString &name, const QString &text);

// One POST to CNAVENDPOINTURL + "/invoiceService/v3/" + operation.
struct NavAnswer {
    bool answered = false;   // an HTTP answer arrived
    bool connected = false;  // the request reached the server (it may have been received)
    bool api = false;        // the answer is the API's own document (it carries a funcCode)
    long status = 0;
    QString body;
    QString error;
    // Nothing tells whether the service received the request: no answer came
    // after it was sent, or what came is not the API's (a proxy's error page,
    // a cut-off body).
    bool outcomeUnknown() const { return !api && connected; }
};
// The operation names the content type; `context` names the caller in the logs.
// The requests of a run share one kept-alive connection.
NavAnswer NAVPOSTV3(const QString &operation, const QString &document, const QString &context);
// New connections the client has made to the authority so far in this process.
long navConnectionsMade();

}  // namespace kelvos
