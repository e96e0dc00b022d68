// Reporting many invoices in one manageInvoice request (up to the API's 100
// operations), after one token exchange. Each header is claimed under the
// request id before the request goes out and gets the transaction id and its
// index in the request when the authority accepts it. When no answer comes
// back the headers stay pending (UploadedToNAV 1 with the request id): the
// status check settles each of them by the invoice data query, as for a
// single upload.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "taxauthority/invoicedata.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

namespace kelvos {

namespace {

// This is the condition for a first claim. The header must not be pending (1), and either its last
// status is ABORTED or it is neither accepted (2) nor holding a transaction id. For example, a
// header at 3 with no transaction id matches, while one at 2 matches only if ABORTED.
const char *const kClaimable = "UploadedToNAV<>1 AND (IFNULL(NavInvoiceStatus,'')='ABORTED' "
                               "OR (UploadedToNAV<>2 AND IFNULL(NavTransactionId,'')=''))";

// Each entry is one invoice of the batch: its number (bizszam) and the invoice XML built for it
// before any request is framed.
struct Operation {
    QString number, document;
};

// Builds the body of an IN clause: each number is passed through sqlQuote and joined with commas,
// with no comma before the first.
std::string numberList(const std::vector<Operation> &ops)
{
    std::string list;
    for (const Operation &op : ops)
        list += (list.empty() ? "" : ",") + sqlQuote(op.number.toStdString());
    return list;
}

// Every header of the request moves from the previous request id (none: the
// claim) to the new one; those another workstation holds drop out.
std::vector<Operation> claim(std::vector<Operation> ops, const QString &rid, const QString &previousRid)
{
    // The first round claims under kClaimable. Later rounds require the previous request id, so
    // only headers this run moved last time can move again.
    const std::string condition = previousRid.isEmpty() ? std::string(kClaimable)
                                                        : "NavRID=" + sqlQuote(previousRid.toStdString());
    std::vector<Operation> claimed;
    for (Operation &op : ops) {
        Result r = SQL("UPDATE invoiceheaders SET UploadedToNAV=1, NavRID=" + sqlQuote(rid.toStdString())
                       + " WHERE bizszam=" + sqlQuote(op.number.toStdString()) + " AND " + condition);
        // An invoice stays in the batch only when the update succeeded and changed exactly one
        // row. Kept entries keep their order, which later becomes their index in the request.
        if (!r.NETERR() && r.affectedRows() == 1)
            claimed.push_back(std::move(op));
        else
            NAVERRORLOGV3("ManageInvoiceRequestV3(" + op.number + ") -> a fejléc nem vehető át, kimarad a kötegből");
    }
    return claimed;
}

QString request(const std::vector<Operation> &ops, const QString &operation)
{
    QStringList documents;
    for (const Operation &op : ops)
        documents << op.document;
    // The documents go to the header builder in the same order as the 1-based index values written
    // below.
    QString x = navRequestOpen("ManageInvoiceRequest") + XMLFULLHEADERV3(operation, documents);
    x += navElement("exchangeToken", G.CNAVTOKEN);
    x += "<invoiceOperations>" + navElement("compressedContent", "false");
    for (size_t i = 0; i < ops.size(); ++i)
        x += "<invoiceOperation>" + navElement("index", QString::number(i + 1))
             + navElement("invoiceOperation", operation)
             + navElement("invoiceData", QString::fromStdString(navcrypto::base64Encode(ops[i].document.toStdString())))
             + "</invoiceOperation>";
    return x + "</invoiceOperations>" + navRequestClose("ManageInvoiceRequest");
}

// The NavRID condition limits the update to headers still carrying this run's request id, leaving
// any header another workstation has claimed untouched.
void setAll(const std::vector<Operation> &ops, const QString &rid, const std::string &assignments)
{
    SQL("UPDATE invoiceheaders SET " + assignments + " WHERE NavRID=" + sqlQuote(rid.toStdString())
        + " AND bizszam IN (" + numberList(ops) + ")");
}

}  // namespace

// Frames one request after a single token wait, claims every header under the request id, and
// posts it. Numbers that drop out during a claim end up in none of the returned lists.
NavBatchUpload navUploadInvoices(const QStringList &numbers, const QString &operation)
{
    NavBatchUpload out;
    const QString context = "ManageInvoiceRequestV3(" + QString::number(numbers.size()) + " db, " + operation + ")";
    // An empty list returns before any token exchange or database access.
    if (numbers.isEmpty())
        return out;
    // Without a token no header has been touched yet, so every number is reported as not sent.
    if (!navWaitForToken(context, false)) {
        out.notSent = numbers;
        return out;
    }
    std::vector<Operation> ops;
    for (const QString &number : numbers) {
        const QString document = XMLINVOICEWITHDISCOUNTV3(Value(number.toStdString()), operation);
        if (document.isEmpty()) {
            NAVERRORLOGV3("XmlManageInvoiceRequestV3(" + number + ", " + operation + "); Üres XML!");
            // A number whose document is empty is marked failed (3) only if its header is
            // claimable, so a pending or accepted header keeps its state.
            SQL("UPDATE invoiceheaders SET UploadedToNAV=3 WHERE bizszam=" + sqlQuote(number.toStdString()) + " AND "
                + kClaimable);
            out.failed << number;
            continue;
        }
        ops.push_back({number, document});
    }
    QString rid;
    // Only rounds with a bad answer count as failures. A round in which headers drop out is not
    // counted, but it always leaves fewer operations, so the loop still ends.
    for (int failures = 0; failures < navRetryBounds().uploadAttempts && !ops.empty();) {
        const QString x = request(ops, operation);  // a new request id each time
        // The request id is read right after framing, so it belongs to the request x just built.
        const QString newRid = G.AHEADERDATA[4];
        const size_t before = ops.size();
        ops = claim(std::move(ops), newRid, rid);
        rid = newRid;
        if (ops.empty())
            break;
        // The framed request x still contains the dropped invoices, so it is not sent. The next
        // round reframes the batch and moves the remaining headers from rid to a fresh id.
        if (ops.size() != before)
            continue;  // framed again without the headers that dropped out
        ui::WAITON(context);
        XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + ops.front().number + "_" + operation + ".xml", x,
                 "ManageInvoice");
        const NavAnswer reply = NAVPOSTV3("manageInvoice", x, context);
        // The headers stay at UploadedToNAV 1 under rid and are reported as pending, with no
        // resend.
        if (reply.outcomeUnknown()) {
            NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a NAV válasza nem érkezett meg; az állapot lekérdezés dönt róluk");
            for (const Operation &op : ops)
                out.pending << op.number;
            return out;
        }
        const QString transactionId = GETXMLVALUEV3(reply.body, "ManageInvoiceResponse", "transactionId");
        // With no answer from the API, or no well-formed transaction id, the round counts as a
        // failure. The next round reframes the batch and reclaims the headers under a new request
        // id.
        if (!reply.api || transactionId.isEmpty() || !navIsEntityId(transactionId)) {
            NAVERRORLOGV3(context + " -> No TransactionId");
            ++failures;
            continue;
        }
        const QString funcCode = GETXMLVALUEV3(reply.body, "result", "funcCode");
        XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + ops.front().number + "_RESPONSE_"
                     + (funcCode == "OK" ? "OK" : "ERROR") + ".xml",
                 reply.body, funcCode == "OK" ? "ManageInvoice" : "Error");
        // Each header gets the transaction id and its 1-based position in the request; for
        // example, the third operation gets NavInvoiceIndex 3. The NavRID condition keeps the
        // update to headers this run still holds.
        for (size_t i = 0; i < ops.size(); ++i) {
            SQL("UPDATE invoiceheaders SET NavTransactionId=" + sqlQuote(transactionId.toStdString())
                + ", NavInvoiceIndex=" + std::to_string(i + 1) + ", UploadedToNAV=2 WHERE bizszam="
                + sqlQuote(ops[i].number.toStdString()) + " AND NavRID=" + sqlQuote(rid.toStdString()));
            out.accepted << ops[i].number;
        }
        out.transactionId = transactionId;
        NAVLOGV3("END " + context + "; cTransactionId: " + transactionId + "; response: " + funcCode);
        return out;
    }
    // When the attempts run out, the headers still under the last request id are marked failed
    // (3).
    if (!ops.empty()) {
        setAll(ops, rid, "UploadedToNAV=3");
        for (const Operation &op : ops)
            out.failed << op.number;
        NAVERRORLOGV3(context + " -> SIKERTELEN FELKÜLDÉS");
    }
    return out;
}

}  // namespace kelvos
