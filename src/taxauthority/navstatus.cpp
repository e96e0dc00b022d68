// The transaction status query, the invoice data query and the status check
// of the invoices awaiting a final result.
#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/sqllog.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace kelvos {

namespace {

bool isInvoiceStatus(const QString &status)
{
    // An answer whose invoiceStatus is not one of these five is treated as unusable, and nothing
    // of it is stored.
    static const QStringList known{"RECEIVED", "PROCESSING", "SAVED", "DONE", "ABORTED"};
    return known.contains(status);
}

bool isValidationCode(const QString &code)
{
    // The empty code is accepted because a result with no business validation message has none; it
    // is later stored with NavError 0.
    static const QStringList known{"", "ERROR", "WARN", "INFO"};
    return known.contains(code);
}

// Texts of an answer go into columns of limited width; the server refuses longer ones.
std::string column(const QString &text, int width)
{
    // Cuts the text to `width` UTF-16 units before quoting: a 25-character status becomes its
    // first 20.
    return sqlQuote(text.left(width).toStdString());
}

// Sets one status on every header of the transaction; with `annulment` the "Annul" columns are
// both set and matched (NavInvoiceStatusAnnul … WHERE NavTransactionIdAnnul). A failed update is
// only logged, and the caller's result is unchanged.
void writeStatus(const QString &transactionId, bool annulment, const QString &status, const QString &code, int error)
{
    const char *suffix = annulment ? "Annul" : "";
    const std::string statement = std::string("UPDATE invoiceheaders SET NavInvoiceStatus") + suffix + "="
                                  + column(status, 20) + ", NavValidationResultCode" + suffix + "=" + column(code, 1000)
                                  + ", NavError" + suffix + "=" + std::to_string(error) + " WHERE NavTransactionId"
                                  + suffix + "=" + sqlQuote(transactionId.toStdString());
    SQLLOG(statement);
    Result r = SQL(statement);
    if (r.NETERR())
        NAVSTEPERROR("QueryTransactionStatusRequestV3(" + transactionId + ") -> UPDATE invoiceheaders",
                     QString::fromStdString(r.errorText()), QStringLiteral("SQL"));
}

// One processingResult of a status answer.
struct IndexResult {
    QString index, status, code;
};

// The processingResults of an answer: index, invoiceStatus and the first
// business validation result code of each.
std::vector<IndexResult> processingResults(const QString &answer)
{
    std::vector<IndexResult> results;
    QXmlStreamReader xml(answer);
    // `inside` marks being within a processingResult, and `business` within its
    // businessValidationMessages; both are cleared at the matching end tag, so an index or code
    // outside a result is ignored.
    bool inside = false, business = false;
    // Stops at the first XML error and keeps the results gathered so far.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("processingResult")) {
                results.push_back({});
                inside = true;
            } else if (inside && name == QLatin1String("businessValidationMessages")) {
                business = true;
            } else if (inside && name == QLatin1String("index") && results.back().index.isEmpty()) {
                results.back().index = xml.readElementText().trimmed();
            } else if (inside && name == QLatin1String("invoiceStatus")) {
                results.back().status = xml.readElementText().trimmed();
            } else if (inside && business && name == QLatin1String("validationResultCode")
                       && results.back().code.isEmpty()) {
                results.back().code = xml.readElementText().trimmed();
            }
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("processingResult"))
                inside = false;
            else if (name == QLatin1String("businessValidationMessages"))
                business = false;
        }
    }
    return results;
}

// Each invoice of a transaction gets the result of its own index (a batched
// upload carries up to 100); false when the answer has no usable results.
bool writeEachIndex(const QString &transactionId, const QString &answer)
{
    const std::vector<IndexResult> results = processingResults(answer);
    // An answer with no processingResult is left to the caller's whole-transaction update.
    if (results.empty())
        return false;
    // Every result is checked before any update, so one bad entry (index "0" or "x", an unknown
    // status) leaves all headers to the whole-transaction update instead of a partial per-index
    // write.
    for (const IndexResult &r : results) {
        bool number = false;
        const int index = r.index.toInt(&number);
        if (!number || index < 1 || !isInvoiceStatus(r.status) || !isValidationCode(r.code))
            return false;
    }
    for (const IndexResult &r : results) {
        // NavError is 1 exactly when the result carries a validation code.
        const std::string statement = "UPDATE invoiceheaders SET NavInvoiceStatus=" + column(r.status, 20)
                                      + ", NavValidationResultCode=" + column(r.code, 1000)
                                      + ", NavError=" + (r.code.isEmpty() ? "0" : "1") + " WHERE NavTransactionId="
                                      + sqlQuote(transactionId.toStdString()) + " AND NavInvoiceIndex="
                                      + std::to_string(r.index.toInt());
        SQLLOG(statement);
        Result u = SQL(statement);
        if (u.NETERR())
            NAVSTEPERROR("QueryTransactionStatusRequestV3(" + transactionId + ") -> UPDATE invoiceheaders",
                         QString::fromStdString(u.errorText()), QStringLiteral("SQL"));
    }
    return true;
}

void countDown()
{
    // Five one-second pauses, counting 5 down to 1, before the authority is asked about a
    // just-sent upload.
    for (int n = 5; n >= 1; --n)
        ui::PAUSE("Lekérdezés NAV-tól " + QString::number(n) + " mp múlva kezdődik...", 1000);
}

// The operation an invoice was reported with: a crediting invoice as STORNO.
QString operationOf(const Row &row)
{
    // tipus "JOVAIR" gives STORNO; every other type gives CREATE.
    return row.text("tipus") == "JOVAIR" ? QStringLiteral("STORNO") : QStringLiteral("CREATE");
}

QStringList queryStatus(const QString &transactionId, bool annulment)
{
    ui::WAITON(annulment ? "NAV-nak felküldött számla/számlák lekérdezése: ANNUL Tr.Id.: " + transactionId
                         : "NAV-nak felküldött számla/számlák lekérdezése: Tranzakció Id: " + transactionId);
    // Mode "ANNUL" makes the status query write the Annul columns.
    return QUERYTRANSACTIONSTATUSREQUESTV3(transactionId, annulment ? QStringLiteral("ANNUL") : QString());
}

// An upload whose answer was lost (UploadedToNAV 1, no transaction id): what
// the authority holds is recorded at once; it is sent again only when the
// authority still does not hold it once the settling time has passed.
QStringList settlePending(const Row &row, const QString &number)
{
    const QString context = "CheckFromNavAllInvoiceStatusV3(" + number + ")";
    const QString rid = QString::fromStdString(row.text("NavRID"));
    const NavHolding holding = navAskWhetherHeld(number);
    // The outcome is Pending unless the header is restored below, which turns it to Accepted.
    navSetUploadOutcome(NavUploadOutcome::Pending);
    // With no answer, nothing stored changes, and a later check asks again.
    if (!holding.answered) {
        NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a NAV nem adott választ, a számla függőben marad");
        return {};
    }
    if (holding.held) {
        // When the authority's record names a transaction, that id and the index are stored with
        // the flag, the index defaulting to 1; otherwise only UploadedToNAV becomes 2.
        const std::string id = holding.transactionId.isEmpty()
                                   ? std::string()
                                   : "NavTransactionId=" + sqlQuote(holding.transactionId.toStdString())
                                         + ", NavInvoiceIndex=" + (holding.index.isEmpty() ? "1" : holding.index.toStdString())
                                         + ", ";
        // The conditions touch only a header that is still pending (flag 1, no transaction id), so
        // a header already restored elsewhere is left as it is.
        Result r = SQL("UPDATE invoiceheaders SET " + id + "UploadedToNAV=2 WHERE bizszam="
                       + sqlQuote(number.toStdString()) + " AND UploadedToNAV=1 AND IFNULL(NavTransactionId,'')=''");
        if (r.NETERR()) {
            NAVSTEPERROR(context + " -> UPDATE invoiceheaders", QString::fromStdString(r.errorText()),
                         QStringLiteral("SQL"));
            return {};
        }
        NAVWARNINGLOGV3(context + " -> a NAV tárolja a számlát, a fejléc helyreállítva: tranzakció "
                        + holding.transactionId + ", sorszám " + holding.index);
        navSetUploadOutcome(NavUploadOutcome::Accepted);
        // Without a transaction id there is no status to ask for.
        return holding.transactionId.isEmpty() ? QStringList() : queryStatus(holding.transactionId, false);
    }
    // The moment of sending is read from the request id; when it cannot be read, no automatic
    // resend happens.
    const QDateTime sent = navRequestIdMoment(rid);
    if (!sent.isValid()) {
        NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a küldés ideje nem ismert, újraküldés csak kérésre (FORCE)");
        return {};
    }
    // For example, sent at 10:00:00 UTC with the default 300 seconds, a resend is allowed from
    // 10:05:00.
    const QDateTime resendFrom = sent.addSecs(navSettleSeconds());
    if (QDateTime::currentDateTimeUtc() < resendFrom) {
        NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a NAV még nem listázza a számlát; újraküldés legkorábban "
                        + resendFrom.toLocalTime().toString("yyyy.MM.dd hh:mm:ss"));
        return {};
    }
    NAVWARNINGLOGV3(context + " -> a NAV a várakozási idő után sem tárolja a számlát: újraküldés");
    if (!navUploadInvoice(number, operationOf(row), NavUploadClaim::Resend, rid))
        return {};
    // The resend stored a new transaction id on the header; it is read back so its status is asked
    // at once.
    Result r = SQL("SELECT NavTransactionId FROM invoiceheaders WHERE bizszam=" + sqlQuote(number.toStdString()));
    const QString transactionId = r.LASTREC() > 0 ? QString::fromStdString(r.GETROW(1).text("NavTransactionId")) : QString();
    return transactionId.isEmpty() ? QStringList() : queryStatus(transactionId, false);
}

// The status answer of one invoice's transaction ({} when there was nothing to ask).
// `asked` holds the transactions asked already in this check: each is asked once.
QStringList checkRow(const Row &row, bool annulment, QSet<QString> &asked)
{
    const QString number = QString::fromStdString(ANY2STR(row.FIELDGET("bizszam")));
    ui::WAITON("NAV-nak felküldött számla/számlák lekérdezése. Számlaszám: " + number);
    const QString transactionId = QString::fromStdString(row.text(annulment ? "NavTransactionIdAnnul" : "NavTransactionId"));
    // The text "Null" counts as no transaction id, just like an empty one.
    const bool noTransaction = transactionId.isEmpty() || transactionId == "Null";
    // Pending uploads and pending annulments are settled first and never reach the invoice data
    // query below.
    if (!annulment && noTransaction && row.num("UploadedToNAV") == 1)
        return settlePending(row, number);
    if (annulment && noTransaction && navAnnulmentPending(row))
        return navSettlePendingAnnulment(row, number);
    // The returned document is not used; the call archives the authority's record of the invoice.
    QUERYINVOICEDATAREQUESTV3(number);
    if (noTransaction) {
        NAVWARNINGLOGV3("CheckFromNavAllInvoiceStatusV3 -> " + number + ": nincs tranzakció azonosító, nincs mit lekérdezni");
        return {};
    }
    // The invoices of a batched upload share a transaction id: only the first row asks, and later
    // rows get {}.
    if (asked.contains(transactionId))
        return {};
    asked.insert(transactionId);
    return queryStatus(transactionId, annulment);
}

}  // namespace

QStringList QUERYTRANSACTIONSTATUSREQUESTV3(const QString &transactionId, const QString &mode)
{
    // [0] funcCode, [1] errorCode, [2] message, [3] invoiceStatus, [4] validation code (or
    // technical message on refusal); [5] is never set here.
    QStringList result(6);
    const QString context = "QueryTransactionStatusRequestV3(" + transactionId + ")";
    // An empty id passes this check and is sent; its answer is then archived as an error without
    // storing anything.
    if (!transactionId.isEmpty() && !navIsEntityId(transactionId)) {
        NAVERRORLOGV3(context + "; Hibás tranzakció azonosító, nincs elküldve NAV-nak!");
        return result;
    }
    ui::WAITON(context);
    const QString request = navRequestOpen("QueryTransactionStatusRequest") + XMLSIMPLEHEADERV3()
                            + navElement("transactionId", transactionId) + navElement("returnOriginalRequest", "false")
                            + navRequestClose("QueryTransactionStatusRequest");
    // The request is archived twice, under an _XML_ and a _SEND_ name.
    XMLLOGV3(navFileStamp() + "_XmlQueryTransactionStatus_XML_" + transactionId + ".xml", request, "TransactionStatus");
    XMLLOGV3(navFileStamp() + "_XmlQueryTransactionStatus_SEND_" + transactionId + ".xml", request, "TransactionStatus");
    const NavAnswer reply = NAVPOSTV3("queryTransactionStatus", request, context);
    // When nothing was received, the six strings stay empty and nothing is stored.
    if (!reply.answered)
        return result;
    const QString &answer = reply.body;
    result[0] = GETXMLVALUEV3(answer, "result", "funcCode");
    result[1] = GETXMLVALUEV3(answer, "result", "errorCode");
    result[2] = GETXMLVALUEV3(answer, "result", "message");
    if (result[0].isEmpty()) {
        // Not an answer of the API (a proxy's or a wrong address's page): the stored status stays.
        NAVSTEPERROR(context + " -> getXmlValueV3(result, funcCode)", QStringLiteral("nincs funcCode a válaszban"),
                     "HTTP status: " + QString::number(reply.status));
        // The answer is archived under "Error" for inspection, and no stored status changes.
        XMLLOGV3(navFileStamp() + "_QueryTransactionStatusRequest_ERROR_" + transactionId + ".xml", answer, "Error");
        return result;
    }
    if (result[0] != "OK") {
        // The authority refused the query itself (an unknown transaction, a malformed
        // request): it says nothing of the invoice, so what is stored stays.
        result[4] = GETXMLVALUEV3(answer, "technicalValidationMessages", "message");
        NAVERRORLOGV3(context + " -> " + result[0] + "; " + result[1] + "; " + result[2]
                      + "; a tárolt állapot nem változott");
        XMLLOGV3(navFileStamp() + "_QueryTransactionStatusRequest_ERROR_" + transactionId + ".xml", answer, "Error");
        return result;
    }
    result[3] = GETXMLVALUEV3(answer, "QueryTransactionStatusResponse", "invoiceStatus");
    result[4] = GETXMLVALUEV3(answer, "businessValidationMessages", "validationResultCode");
    // A status or code outside the known sets is never written to the database.
    if (!isInvoiceStatus(result[3]) || !isValidationCode(result[4])) {
        NAVSTEPERROR(context + " -> invoiceStatus", QStringLiteral("ismeretlen állapot a válaszban"),
                     result[3].left(40) + "; " + result[4].left(40));
        XMLLOGV3(navFileStamp() + "_QueryTransactionStatusRequest_ERROR_" + transactionId + ".xml", answer, "Error");
        return result;
    }
    if (transactionId.isEmpty()) {
        NAVERRORLOGV3(context);
        XMLLOGV3(navFileStamp() + "_QueryTransactionStatusRequest_ERROR_" + transactionId + ".xml", answer, "Error");
        return result;
    }
    const bool annulment = mode == "ANNUL";
    // Any validation code, even INFO, marks the invoice with NavError 1.
    const int error = result[4].isEmpty() ? 0 : 1;
    const QString kind = annulment ? QStringLiteral("ANNUL") : QStringLiteral("INVOICE");
    // Error answers are named by kind and id with no time stamp, so a later error answer for the
    // same transaction overwrites the earlier one; storedStatusAnswerPath looks these INVOICE_
    // files up.
    if (error)
        XMLLOGV3(kind + "_" + transactionId + ".xml", answer, "TransactionErrors");
    else
        XMLLOGV3(navFileStamp() + "_XmlQueryTransactionStatus_" + kind + "_RESPONSE_" + transactionId + ".xml", answer,
                 "TransactionStatus");
    // Annulments always use the whole-transaction update; an invoice upload falls back to it when
    // per-index results are missing or malformed.
    if (annulment || !writeEachIndex(transactionId, answer))
        writeStatus(transactionId, annulment, result[3], result[4], error);
    NAVLOGV3(context + " -> " + result.join("; "));
    return result;
}

QString QUERYINVOICEDATAREQUESTV3(const QString &invoiceNumber, bool *answered, QString *transactionId, QString *index)
{
    // Cleared first, so it is true only after an OK funcCode.
    if (answered)
        *answered = false;
    const QString context = "QueryInvoiceDataRequestV3(" + invoiceNumber + ")";
    ui::WAITON(context);
    const QString request = navRequestOpen("QueryInvoiceDataRequest") + XMLSIMPLEHEADERV3() + "<invoiceNumberQuery>"
                            + navElement("invoiceNumber", invoiceNumber) + navElement("invoiceDirection", "OUTBOUND")
                            + "</invoiceNumberQuery>" + navRequestClose("QueryInvoiceDataRequest");
    const QString prefix = navFileStamp() + "_QueryInvoiceDataRequest_" + invoiceNumber;
    XMLLOGV3(prefix + "_SEND.xml", request, "InvoiceDataResponse");
    const NavAnswer reply = NAVPOSTV3("queryInvoiceData", request, context);
    if (!reply.answered)
        return {};
    const QString funcCode = GETXMLVALUEV3(reply.body, "result", "funcCode");
    // A refused query is logged, but the answer is still parsed and archived, with `answered` left
    // false.
    if (funcCode != "OK")
        NAVERRORLOGV3(context + " -> " + funcCode + "; " + GETXMLVALUEV3(reply.body, "result", "errorCode") + "; "
                      + GETXMLVALUEV3(reply.body, "result", "message"));
    else if (answered)
        *answered = true;
    // A missing or undecodable invoiceData gives an empty document.
    const auto decoded = navcrypto::base64Decode(GETXMLVALUEV3(reply.body, "invoiceDataResult", "invoiceData").toStdString());
    const QString document = decoded ? QString::fromUtf8(decoded->data(), qsizetype(decoded->size())) : QString();
    // The audit transaction id and index are read whatever the funcCode was.
    if (transactionId)
        *transactionId = GETXMLVALUEV3(reply.body, "auditData", "transactionId");
    if (index)
        *index = GETXMLVALUEV3(reply.body, "auditData", "index");
    XMLLOGV3(prefix + "_RESPONSE.xml", reply.body, "InvoiceDataResponse");
    XMLLOGV3(prefix + "_INVOICE.xml", document, "InvoiceDataResponse");
    // Logs the document's UTF-8 byte length.
    NAVLOGV3(context + " -> Len(): " + QString::number(document.toUtf8().size()));
    return document;
}

void CHECKFROMNAVALLINVOICESTATUSV3(const QString &invoiceNumber, const QString &mode)
{
    // The countdown runs for an empty mode and for both _5_SEC modes.
    if (mode.isEmpty() || mode == "WAIT_5_SEC" || mode == "ANNUL_5_SEC")
        countDown();
    ui::WAITON(QStringLiteral("NAV-nak felküldött számla/számlák lekérdezése..."));
    // "WHERE 1" lets every further condition begin with AND.
    std::string statement = "SELECT * FROM invoiceheaders WHERE 1 AND kelt > "
                            + sqlQuote(G.CNAVDATUMTOLNAGYOBB.toStdString()) + " ";
    // A given number other than "0" checks only that invoice; otherwise every pending invoice
    // above the number bound is checked.
    if (!invoiceNumber.isEmpty() && invoiceNumber != "0")
        statement += "AND bizszam=" + sqlQuote(invoiceNumber.toStdString()) + " ";
    else
        // Pending: sent, and no final answer yet (RECEIVED and PROCESSING are asked again).
        statement += "AND bizszam > " + sqlQuote(G.CNAVBIZSZAMTOLNAGYOBB.toStdString())
                     + " AND UploadedToNAV > 0 AND IFNULL(NavInvoiceStatus, '') NOT IN ('DONE', 'ABORTED') ";
    SQLLOG(statement);
    Result rows = SQL(statement);
    if (rows.NETERR())
        NAVSTEPERROR("CheckFromNavAllInvoiceStatusV3(" + invoiceNumber + ", " + mode + ") -> SELECT",
                     QString::fromStdString(rows.errorText()), QStringLiteral("SQL"));
    const bool annulment = mode == "ANNUL" || mode == "ANNUL_5_SEC";
    // Only a single-invoice check shows the authority's refusal to the operator.
    const bool oneInvoice = !invoiceNumber.isEmpty() && invoiceNumber != "0";
    QSet<QString> asked;
    for (long i = 1; i <= rows.LASTREC(); ++i) {
        const QStringList status = checkRow(rows.GETROW(i), annulment, asked);
        if (oneInvoice && !status.isEmpty() && !status[0].isEmpty() && status[0] != "OK")
            ui::MSGBOX("A NAV hibával válaszolt a(z) " + invoiceNumber + " számla lekérdezésére: " + status[1] + " - "
                           + status[2] + "\nA tárolt állapot nem változott.",
                       QStringLiteral("HIBA !!!"), ui::Icon::Error);
    }
    // These flags are set by any error or warning entry logged before this point and are not
    // cleared here.
    if (G.LGLOBALNAVERROR)
        ui::MSGBOX(QStringLiteral("Hiba történt a NAV szerverre való felküldés során! Kérem nézze át a logokat!"),
                   QStringLiteral("HIBA !!!"), ui::Icon::Error);
    if (G.LGLOBALNAVWARNING)
        ui::MSGBOX(QStringLiteral("Figyelmeztetés a NAV szerverre való felküldés során! Kérem nézze át a logokat!"),
                   QStringLiteral("FIGYELMEZTETÉS !!!"), ui::Icon::Warning);
}

void CHECKFROMNAVINVOICESTATUSV3(const QString &invoiceNumber, const QString &mode)
{
    // An empty number becomes "-1", which is neither empty nor "0", so only bizszam '-1' is
    // selected rather than every pending invoice.
    CHECKFROMNAVALLINVOICESTATUSV3(invoiceNumber.isEmpty() ? QStringLiteral("-1") : invoiceNumber, mode);
}

}  // namespace kelvos

namespace kelvos {

NavHolding navAskWhetherHeld(const QString &invoiceNumber)
{
    NavHolding h;
    QString transactionId, index;
    const QString data = QUERYINVOICEDATAREQUESTV3(invoiceNumber, &h.answered, &transactionId, &index);
    if (!h.answered)
        return h;
    // Held means the query returned a non-empty invoice document.
    h.held = !data.isEmpty();
    if (!h.held)
        return h;
    // A malformed transaction id is treated as no answer, so the caller stores nothing and the
    // invoice stays pending.
    if (!transactionId.isEmpty() && !navIsEntityId(transactionId)) {
        // Not the API's form: nothing of it is stored, the invoice stays pending.
        NAVSTEPERROR("QueryInvoiceDataRequestV3(" + invoiceNumber + ") -> auditData/transactionId",
                     QStringLiteral("hibás formájú tranzakció azonosító"), transactionId.left(40));
        h.answered = h.held = false;
        return h;
    }
    h.transactionId = transactionId;
    bool number = false;
    // The index is kept only when it is a positive integer: "3" stays, while "0" or "abc" becomes
    // "".
    h.index = index.toInt(&number) > 0 && number ? index : QString();
    return h;
}

int navSettleSeconds()
{
    bool ok = false;
    const int seconds =
        GETSYSTEMTEXT("1", (G.CNAVPREFIXFORSYSTEMTEXT + "_UjrakuldesVarakozasMp").toStdString()).trimmed().toInt(&ok);
    // An empty, non-numeric or negative setting gives 300; " 60 " gives 60 after trimming.
    return ok && seconds >= 0 ? seconds : 300;
}

}  // namespace kelvos
