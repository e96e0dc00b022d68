/*
 * Builds the envelope every Online Invoice request shares and carries it over HTTP. newHeaderData
 * takes one strictly increasing UTC moment and stores five texts derived from it in G.AHEADERDATA.
 * headerBlocks reads them, so each header builder fills that list before building its blocks. The
 * signature chains the request id, compact time, sign key and per-document hashes through
 * navcrypto. NAVPOSTV3 posts through one process-wide session and classifies the answer, and
 * GETXMLVALUEV3 pulls element texts out of answers by plain string search, decoding references and
 * CDATA.
 */
#include "taxauthority/navframe.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/http.h"
#include "taxauthority/invoicedata.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navlog.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace kelvos {

namespace {

// The moment of a new header: UTC, strictly later than the previous one, so
// two requests of one run never share a request id.
QDateTime nextHeaderMoment()
{
    // Shared by headers and GENERATEREQUESTIDV3. If the clock repeats or steps back, the moment
    // moves 1 ms past the last: a last of ...00.500 and a reading of ...00.500 give ...00.501.
    static QDateTime last;
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (last.isValid() && now <= last)
        now = last.addMSecs(1);
    last = now;
    return now;
}

// Fills AHEADERDATA for a new header: local date and time, the timestamp,
// the compact timestamp and the request id, all of one clock reading.
void newHeaderData()
{
    // Indices 0 and 1 hold the local date and time, 2 the ISO timestamp, 3 the 14-digit compact
    // time and 4 the request id. The id is the prefix plus compact time plus milliseconds,
    // 11+14+3=28 characters, which is the length navRequestIdMoment expects.
    const QDateTime utc = nextHeaderMoment();
    const QDateTime local = utc.toLocalTime();
    const QString compact = utc.toString("yyyyMMddhhmmss");
    G.AHEADERDATA = QStringList{local.toString("yyyy.MM.dd"), local.toString("hh:mm:ss"),
                                utc.toString("yyyy-MM-dd'T'hh:mm:ss.zzz'Z'"), compact,
                                QStringLiteral("ULMARNETKFT") + compact + utc.toString("zzz")};
}

// Reads AHEADERDATA[4] and [2], so newHeaderData must have run. The software block always has 8
// elements; a missing CSOFTWARE entry gives an empty element, because QStringList::value returns
// an empty string past the end.
QString headerBlocks(const QString &signature)
{
    QString x;
    x += "<common:header>";
    x += navElement("common:requestId", G.AHEADERDATA[4]);
    x += navElement("common:timestamp", G.AHEADERDATA[2]);
    x += navElement("common:requestVersion", "3.0");
    x += navElement("common:headerVersion", "1.0");
    x += "</common:header>";
    x += "<common:user>";
    x += navElement("common:login", G.CNAVUSERNAME);
    x += "<common:passwordHash cryptoType=\"SHA-512\">" + navPasswordHash(G.CNAVPASSWORD) + "</common:passwordHash>";
    x += navElement("common:taxNumber", G.CNAVTAXNUMBER);
    x += "<common:requestSignature cryptoType=\"SHA3-512\">" + signature + "</common:requestSignature>";
    x += "</common:user>";
    static const char *software[] = {"softwareId",         "softwareName",       "softwareOperation",
                                     "softwareMainVersion", "softwareDevName",    "softwareDevContact",
                                     "softwareDevCountryCode", "softwareDevTaxNumber"};
    x += "<software>";
    for (int i = 0; i < 8; ++i)
        x += navElement(software[i], G.CSOFTWARE.value(i));
    x += "</software>";
    return x;
}

QString contentTypeOf(const QString &operation)
{
    if (operation == "tokenExchange" || operation == "queryTaxpayer")
        return QStringLiteral("application/xml; charset=UTF-8;");
    if (operation == "manageInvoice" || operation == "manageAnnulment")
        return QStringLiteral("application/xml");
    return QStringLiteral("application/xml;");
}

// The element name with the namespace prefix it carries in the text, if any.
QString qualifiedName(const QString &text, const QString &name)
{
    // Looks at the first occurrence of the name only. For "<ns2:result>" and "result", before is
    // "<ns2", the text after its last '<' is "ns2", and the result is "ns2:result". A name at the
    // start or without a ':' before it comes back unchanged.
    const qsizetype at = text.indexOf(name);
    if (at <= 0 || text.at(at - 1) != QLatin1Char(':'))
        return name;
    const QString before = text.left(at - 1);
    return before.mid(before.lastIndexOf(QLatin1Char('<')) + 1) + QLatin1Char(':') + name;
}

}  // namespace

bool navIsEntityId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+a-zA-Z0-9_]{1,30}$"));
    return pattern.match(text).hasMatch();
}

QDateTime navRequestIdMoment(const QString &requestId)
{
    static const QString prefix = QStringLiteral("ULMARNETKFT");
    // Prefix plus 17 digits, the length GENERATEREQUESTIDV3 produces.
    if (!requestId.startsWith(prefix) || requestId.size() != prefix.size() + 17)
        return {};
    QDateTime at = QDateTime::fromString(requestId.mid(prefix.size()), QStringLiteral("yyyyMMddhhmmsszzz"));
    if (!at.isValid())
        return {};
    // The digits were read as local time; setTimeZone keeps the same clock fields and relabels
    // them as UTC, which is what they were written in.
    at.setTimeZone(QTimeZone::utc());
    return at;
}

QString GENERATEREQUESTIDV3()
{
    // Uses the same monotonic clock as the headers, so an id made here never repeats a header's
    // id.
    const QDateTime utc = nextHeaderMoment();
    return QStringLiteral("ULMARNETKFT") + utc.toString("yyyyMMddhhmmsszzz");
}

QString NAVTIMESTAMPV3(const QDateTime &at)
{
    // Milliseconds are always written as ".000", whatever the moment holds.
    const QDateTime moment = at.isValid() ? at.toUTC() : QDateTime::currentDateTimeUtc();
    return moment.toString("yyyy-MM-dd'T'hh:mm:ss'.000Z'");
}

QString NAVTIMESTAMPV3(const QString &text)
{
    // Text that neither form parses leaves an invalid moment, which the overload above turns into
    // the current time.
    QDateTime at = QDateTime::fromString(text.trimmed(), "yyyy-MM-dd hh:mm:ss");
    if (!at.isValid())
        at = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return NAVTIMESTAMPV3(at);
}

QString NAVDATEFORMATV3(const Value &date)
{
    // Only positions 0-3, 5-6 and 8-9 are taken, so the separators at 4 and 7 may be "." or "-".
    // Validation catches anything else, which is logged and returns "".
    const QString text = date.isDate() ? date.date().toString("yyyy.MM.dd") : QString::fromStdString(date.trimmed());
    const QString formatted = text.mid(0, 4) + "-" + text.mid(5, 2) + "-" + text.mid(8, 2);
    if (QDate::fromString(formatted, "yyyy-MM-dd").isValid())
        return formatted;
    NAVSTEPERROR(QStringLiteral("TRY-CACHE ERROR in UTIL: NavDateFormatV3()"), QStringLiteral("hibás dátum"),
                 QStringLiteral("NavDateFormatV3(") + text + ")");
    return {};
}

QString navPasswordHash(const QString &password)
{
    return QString::fromStdString(navcrypto::sha512Hex(password.toStdString()));
}

QString navRequestSignature(const QString &requestId, const QString &compactTime, const QString &signKey,
                            const QString &operation, const QStringList &documents)
{
    // Without documents, as in the simple header, the text is just id, time and key. The operation
    // is upper-cased before hashing, so "manageInvoice" becomes "MANAGEINVOICE".
    QString text = requestId + compactTime + signKey;
    const std::string op = operation.toUpper().toStdString();
    for (const QString &document : documents)
        text += QString::fromStdString(navcrypto::sha3_512Hex(op + navcrypto::base64Encode(document.toStdString())));
    return QString::fromStdString(navcrypto::sha3_512Hex(text.toStdString()));
}

QString XMLSIMPLEHEADERV3()
{
    newHeaderData();
    return headerBlocks(navRequestSignature(G.AHEADERDATA[4], G.AHEADERDATA[3], G.CNAVSIGNKEY));
}

QString XMLFULLHEADERV3(const QString &operation, const QStringList &documents, const QString &invoiceNumber)
{
    newHeaderData();
    const QString requestId = G.AHEADERDATA[4];
    // A failed NavRID update is logged, but the header is still built and returned, so the request
    // can go out without its id being stored.
    if (!invoiceNumber.isEmpty()) {
        Result r = SQL("UPDATE invoiceheaders SET NavRID=" + sqlQuote(requestId.toStdString())
                       + " WHERE bizszam=" + sqlQuote(invoiceNumber.toStdString()));
        if (r.NETERR())
            NAVSTEPERROR("ManageInvoiceRequestV3 -> UPDATE invoiceheaders SET NavRID=rid WHERE bizszam=" + invoiceNumber,
                         QString::fromStdString(r.errorText()), QStringLiteral("NavRID"));
    }
    return headerBlocks(navRequestSignature(requestId, G.AHEADERDATA[3], G.CNAVSIGNKEY, operation, documents));
}

QString NAVDECRYPTV3(const QString &encodedToken, const QString &key)
{
    // The token is base64 of an AES-128-ECB ciphertext; a bad base64 text, a key that is not 16
    // bytes or failed padding all give "".
    const auto data = navcrypto::base64Decode(encodedToken.toStdString());
    if (!data)
        return {};
    const auto token = navcrypto::aes128EcbDecrypt(*data, key.toStdString());
    return token ? QString::fromStdString(*token) : QString();
}

namespace {

// The character a reference names: one of the five predefined entities or a
// numeric reference (&#38; &#x26;); nothing for anything else.
std::optional<char32_t> referencedCharacter(QStringView name)
{
    static const std::pair<const char *, char32_t> predefined[] = {
        {"lt", U'<'}, {"gt", U'>'}, {"amp", U'&'}, {"quot", U'"'}, {"apos", U'\''}};
    for (const auto &[entity, character] : predefined)
        if (name == QLatin1String(entity))
            return character;
    if (!name.startsWith(QLatin1Char('#')))
        return std::nullopt;
    // "#x26" reads hex 26 and "#38" reads decimal 38. Zero, values above the Unicode range and
    // surrogates are rejected, so fromUcs4 only ever gets a valid code point.
    const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
    bool ok = false;
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return char32_t(code);
}

// The text an element's content stands for: references replaced by their
// characters and CDATA sections by their text as written. A malformed
// reference stays as it stands.
QString xmlTextContent(const QString &content)
{
    static const QString cdataOpen = QStringLiteral("<![CDATA["), cdataClose = QStringLiteral("]]>");
    QString out;
    out.reserve(content.size());
    for (qsizetype i = 0; i < content.size();) {
        if (content.mid(i, cdataOpen.size()) == cdataOpen) {
            const qsizetype from = i + cdataOpen.size();
            const qsizetype end = content.indexOf(cdataClose, from);
            // An unterminated CDATA section takes the rest of the content as text.
            const qsizetype to = end < 0 ? content.size() : end;
            out += content.mid(from, to - from);
            i = end < 0 ? to : end + cdataClose.size();
            continue;
        }
        if (content[i] == QLatin1Char('&')) {
            const qsizetype semicolon = content.indexOf(QLatin1Char(';'), i + 1);
            // The name must have at least one character and the ';' must lie within 12 characters
            // of the '&': "&amp;" has it at distance 4. Otherwise the '&' is copied as it stands.
            if (semicolon > i + 1 && semicolon - i <= 12) {
                if (const auto character = referencedCharacter(QStringView(content).mid(i + 1, semicolon - i - 1))) {
                    out += QString::fromUcs4(&*character, 1);
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        out += content[i++];
    }
    return out;
}

}  // namespace

QString GETXMLVALUEV3(const QString &xml, const QString &parent, const QString &child)
{
    // Cuts the XML declaration, then everything up to and including the first '<'.
    QString t = xml;
    const qsizetype declaration = t.indexOf(QStringLiteral("?>"));
    if (declaration >= 0)
        t = t.mid(declaration + 2);
    const qsizetype firstTag = t.indexOf(QLatin1Char('<'));
    if (firstTag >= 0)
        t = t.mid(firstTag + 1);

    // The parent's prefix is learned from the first place its name appears.
    const QString parentTag = QLatin1Char('<') + qualifiedName(t, parent) + QLatin1Char('>');
    const qsizetype parentAt = t.indexOf(parentTag);
    if (parentAt >= 0)
        t = t.mid(parentAt + parentTag.size());

    // The child's prefix is looked up in what is left after the parent;
    // "<ns2:funcCode>OK</ns2:funcCode>" yields "OK".
    const QString childName = qualifiedName(t, child);
    const QString open = QLatin1Char('<') + childName + QLatin1Char('>');
    const qsizetype begin = t.indexOf(open);
    if (begin < 0)
        return {};
    const qsizetype from = begin + open.size();
    const qsizetype end = t.indexOf(QStringLiteral("</") + childName + QLatin1Char('>'), from);
    if (end < 0)
        return {};
    return xmlTextContent(t.mid(from, end - from));
}

QString navRequestOpen(const QString &root)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + root + " xmlns:common=\"" + NAV_NS_COMMON
           + "\" xmlns=\"" + NAV_NS_API + "\">";
}

QString navRequestClose(const QString &root)
{
    return "</" + root + ">";
}

QString navElement(const QString &name, const QString &text)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + DEMARKV3(Value(text)) + "</" + name + QLatin1Char('>');
}

namespace {

http::Session &navSession()
{
    // One static session for the process, so consecutive requests can reuse a kept-alive
    // connection and connections() counts across runs.
    static http::Session session;
    return session;
}

}  // namespace

long navConnectionsMade()
{
    return navSession().connections();
}

NavAnswer NAVPOSTV3(const QString &operation, const QString &document, const QString &context)
{
    http::Request request;
    request.method = "POST";
    request.url = (G.CNAVENDPOINTURL + "/invoiceService/v3/" + operation).toStdString();
    request.headers = {{"Accept", "application/xml; charset=utf-8"},
                       {"Content-Type", contentTypeOf(operation).toStdString()}};
    request.body = document.toStdString();
    // All four timeouts come from G.ATIMEOUT, in their stored order.
    request.timeouts = {G.ATIMEOUT[0], G.ATIMEOUT[1], G.ATIMEOUT[2], G.ATIMEOUT[3]};
    const http::Response response = navSession().send(request);

    NavAnswer answer;
    answer.connected = response.connected;
    answer.status = response.status;
    // Without a completed response, answered and api stay false; if connected is true,
    // outcomeUnknown reports that the request may have arrived.
    if (!response.completed()) {
        answer.error = QString::fromStdString(response.error);
        NAVSTEPERROR(context + " -> oHTTP:Send()", answer.error, request.url.c_str());
        return answer;
    }
    answer.answered = true;
    answer.body = QString::fromUtf8(response.body.data(), qsizetype(response.body.size()));
    // An answer counts as the API's only when result/funcCode is non-empty, so a proxy's error
    // page or a cut-off body leaves api false.
    answer.api = !GETXMLVALUEV3(answer.body, "result", "funcCode").isEmpty();
    NAVLOGV3(context + " -> HTTP status: " + QString::number(response.status));
    return answer;
}

}  // namespace kelvos
