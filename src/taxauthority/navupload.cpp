// The invoice upload (manageInvoice) and its attempt loop.
//
// One invoice is reported once: before a request goes out the header is
// claimed by a conditional update that also records the request id, so two
// workstations never send the same invoice, and an invoice the authority has
// (or may have) is not sent again. When no answer of the API comes back after
// a request was sent, the outcome is unknown: the invoice stays pending
// (UploadedToNAV 1) until the status check learns what the authority holds.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "taxauthority/invoicedata.h"
#include "taxauthority/navapi.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QTime>

namespace kelvos {

namespace {

NavUploadOutcome lastOutcome = NavUploadOutcome::None;

// The headers a new upload may claim: not being uploaded or pending, and not
// holding a transaction the authority accepted (an ABORTED one may be resent).
const char *const kClaimable = "UploadedToNAV<>1 AND (IFNULL(NavInvoiceStatus,'')='ABORTED' "
                               "OR (UploadedToNAV<>2 AND IFNULL(NavTransactionId,'')=''))";

std::string whereInvoice(const QString &invoiceNumber)
{
    return " WHERE bizszam=" + sqlQuote(invoiceNumber.toStdString());
}

// Runs an update of the invoice's header; false (logged) when the database refused it.
bool setHeader(const QString &invoiceNumber, const std::string &assignments, const std::string &condition = {},
               unsigned long long *changed = nullptr)
{
    const std::string statement = "UPDATE invoiceheaders SET " + assignments + whereInvoice(invoiceNumber) + condition;
    Result r = SQL(statement);
    if (r.NETERR()) {
        NAVSTEPERROR("ManageInvoiceRequestV3 -> " + QString::fromStdString(statement),
                     QString::fromStdString(r.errorText()), QStringLiteral("SQL"));
        return false;
    }
    if (changed)
        *changed = r.affectedRows();
    return true;
}

QString manageInvoiceRequest(const QString &invoiceNumber, const QString &operation)
{
    const QString document = XMLINVOICEWITHDISCOUNTV3(Value(invoiceNumber.toStdString()), operation);
    if (document.isEmpty()) {
        NAVERRORLOGV3("XmlManageInvoiceRequestV3(" + invoiceNumber + ", " + operation + "); Üres XML!");
        return {};
    }
    // The request id is recorded by the claim of the header, together with the state.
    QString x = navRequestOpen("ManageInvoiceRequest") + XMLFULLHEADERV3(operation, {document});
    x += navElement("exchangeToken", G.CNAVTOKEN);
    x += "<invoiceOperations>" + navElement("compressedContent", "false") + "<invoiceOperation>"
         + navElement("index", "1") + navElement("invoiceOperation", operation)
         + navElement("invoiceData", QString::fromStdString(navcrypto::base64Encode(document.toStdString())))
         + "</invoiceOperation></invoiceOperations>";
    x += navRequestClose("ManageInvoiceRequest");
    XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + invoiceNumber + "_" + operation + ".xml", x, "ManageInvoice");
    return x;
}

// Why a header could not be claimed, told to the user and the error log.
void refuse(const QString &invoiceNumber, const QString &context)
{
    Result r = SQL("SELECT UploadedToNAV, NavTransactionId, NavInvoiceStatus FROM invoiceheaders"
                   + whereInvoice(invoiceNumber));
    QString text;
    if (r.NETERR())
        text = "A(z) " + invoiceNumber + " számla állapota nem olvasható: " + QString::fromStdString(r.errorText());
    else if (r.LASTREC() == 0)
        text = "Nincs " + invoiceNumber + " számú számla.";
    else if (r.GETROW(1).num("UploadedToNAV") == 1)
        text = "A(z) " + invoiceNumber + " számla feltöltése folyamatban van vagy függőben. Nincs újraküldés.";
    else
        text = "A(z) " + invoiceNumber + " számlát a NAV már befogadta (tranzakció: "
               + QString::fromStdString(r.GETROW(1).text("NavTransactionId")) + "). Nincs újraküldés.";
    NAVERRORLOGV3(context + " -> " + text);
    ui::MSGBOX(text, QStringLiteral("HIBA !!!"), ui::Icon::Error);
}

void pauseAfterFailure(const QString &context, int failures)
{
    ui::WAITON(QStringLiteral("VÁRAKOZÁS NAV SZERVERRE: 1"));
    ui::PAUSE("VÁRAKOZÁS NAV SZERVERRE V3: 1 sec, " + QTime::currentTime().toString("hh:mm:ss"), 1000);
    NAVWARNINGLOGV3("NAV szerverre várakozás V3 1 sec. -> " + context + "; Várakozás mSec: 100");
    NAVLOGV3("  - nTryCounter: " + QString::number(failures));
}

struct Attempts {
    QString transactionId, answer, ownRid;
    NavAnswer reply;
    bool claimed = false, refused = false, outcomeUnknown = false;
};

// Claims the header for the request about to be sent: the first time under
// the caller's condition, later under the request id this run recorded.
bool claimFor(const QString &invoiceNumber, const QString &rid, const std::string &firstCondition, Attempts &a)
{
    const std::string condition =
        a.claimed ? " AND NavRID=" + sqlQuote(a.ownRid.toStdString()) : firstCondition;
    unsigned long long changed = 0;
    if (!setHeader(invoiceNumber, "UploadedToNAV=1, NavRID=" + sqlQuote(rid.toStdString()), condition, &changed))
        return false;
    if (changed == 0)
        return false;
    a.claimed = true;
    a.ownRid = rid;
    return true;
}

void runAttempts(const QString &invoiceNumber, const QString &operation, const QString &context,
                 const std::string &claimCondition, Attempts &a)
{
    int failures = 0;
    while (failures < navRetryBounds().uploadAttempts) {
        if (!navWaitForToken(context, false))
            return;
        ui::WAITON(context);
        const QString request = manageInvoiceRequest(invoiceNumber, operation);
        if (request.isEmpty()) {
            NAVERRORLOGV3(context + "; Üres küldendő tartalom! Nincs elküldve NAV-nak!");
            pauseAfterFailure(context, ++failures);
            continue;
        }
        const bool claimedBefore = a.claimed;
        if (!claimFor(invoiceNumber, G.AHEADERDATA[4], claimCondition, a)) {
            if (!claimedBefore)
                refuse(invoiceNumber, context);
            else
                NAVERRORLOGV3(context + " -> a fejlécet közben más munkaállomás vette át, nincs újraküldés");
            a.refused = true;
            return;
        }
        a.reply = NAVPOSTV3("manageInvoice", request, context);
        if (a.reply.outcomeUnknown()) {
            a.answer = a.reply.body;
            a.outcomeUnknown = true;
            return;
        }
        if (!a.reply.api) {  // nothing reached the server: sending again is safe
            pauseAfterFailure(context, ++failures);
            continue;
        }
        a.answer = a.reply.body;
        const QString funcCode = GETXMLVALUEV3(a.answer, "result", "funcCode");
        const QString transactionId = GETXMLVALUEV3(a.answer, "ManageInvoiceResponse", "transactionId");
        const QString prefix = navFileStamp() + "_ManageInvoiceRequest_" + invoiceNumber;
        if (transactionId.isEmpty()) {
            NAVERRORLOGV3(context + " -> No TransactionId");
            XMLLOGV3(prefix + "_RESPONSE_NoTransactionIds.xml", a.answer, "Error");
            pauseAfterFailure(context, ++failures);
            continue;
        }
        if (!navIsEntityId(transactionId)) {
            // Not the API's form: whether the invoice was received is not known.
            NAVERRORLOGV3(context + " -> hibás formájú tranzakció azonosító a válaszban");
            XMLLOGV3(prefix + "_RESPONSE_ERROR.xml", a.answer, "Error");
            a.outcomeUnknown = true;
            return;
        }
        a.transactionId = transactionId;
        if (funcCode == "OK") {
            XMLLOGV3(prefix + "_RESPONSE_OK.xml", a.answer, "ManageInvoice");
        } else {
            NAVERRORLOGV3(context + " -> " + funcCode);
            XMLLOGV3(prefix + "_RESPONSE_" + (funcCode == "ABORT" ? "ABORT" : "ERROR") + ".xml", a.answer, "Error");
        }
        return;
    }
}

// Records what the upload came to; the outcome for the caller.
NavUploadOutcome conclude(const QString &invoiceNumber, const QString &context, Attempts &a, bool heldWithoutId)
{
    if (!a.transactionId.isEmpty() || heldWithoutId) {
        const std::string id = a.transactionId.isEmpty()
                                   ? std::string()
                                   : "NavTransactionId=" + sqlQuote(a.transactionId.toStdString()) + ", ";
        if (!setHeader(invoiceNumber, id + "UploadedToNAV=2")) {
            NAVERRORLOGV3(context + " -> a NAV befogadta, de a fejléc nem frissült; az állapot lekérdezés pótolja");
            return NavUploadOutcome::Pending;
        }
        NAVLOGV3("UPDATE invoiceheaders SET UploadedToNAV=2 WHERE bizszam=" + invoiceNumber + " -> SIKERES FELKÜLDÉS");
        return NavUploadOutcome::Accepted;
    }
    if (a.refused)
        return NavUploadOutcome::Refused;
    if (a.outcomeUnknown) {
        // The claim left UploadedToNAV 1 and the request id: the status check settles it.
        NAVWARNINGLOGV3(context + " -> FÜGGŐBEN: a NAV válasza nem érkezett meg, nincs újraküldés; "
                        "az állapot lekérdezés dönt róla");
        return NavUploadOutcome::Pending;
    }
    const std::string condition =
        a.claimed ? " AND NavRID=" + sqlQuote(a.ownRid.toStdString()) : std::string(" AND ") + kClaimable;
    setHeader(invoiceNumber, "UploadedToNAV=3", condition);
    NAVERRORLOGV3("UPDATE invoiceheaders SET UploadedToNAV=3 WHERE bizszam=" + invoiceNumber
                  + " -> SIKERTELEN FELKÜLDÉS");
    return NavUploadOutcome::Failed;
}

}  // namespace

NavUploadOutcome navLastUploadOutcome()
{
    return lastOutcome;
}

void navSetUploadOutcome(NavUploadOutcome outcome)
{
    lastOutcome = outcome;
}

bool navUploadInvoice(const QString &invoiceNumber, const QString &operationName, NavUploadClaim claim,
                      const QString &pendingRid)
{
    const QString operation = operationName.toUpper();
    const QString context = "ManageInvoiceRequestV3(" + invoiceNumber + ", " + operation + ")";
    std::string condition;
    if (claim == NavUploadClaim::New)
        condition = std::string(" AND ") + kClaimable;
    else if (claim == NavUploadClaim::Resend)
        condition = " AND UploadedToNAV=1 AND IFNULL(NavTransactionId,'')='' AND IFNULL(NavRID,'')="
                    + sqlQuote(pendingRid.toStdString());
    else
        NAVWARNINGLOGV3(context + " -> kényszerített feltöltés a kezelő kérésére");

    Attempts a;
    runAttempts(invoiceNumber, operation, context, condition, a);
    bool heldWithoutId = false;
    if (a.outcomeUnknown) {
        // The authority may have it already: ask before anything else.
        NAVWARNINGLOGV3(context + " -> a feltöltés kimenete ismeretlen, lekérdezés a NAV-tól újraküldés előtt");
        const NavHolding held = navAskWhetherHeld(invoiceNumber);
        if (held.held) {
            NAVLOGV3(context + " -> a NAV már tárolja a számlát, nincs újraküldés; cTransactionId: " + held.transactionId);
            a.transactionId = held.transactionId;
            heldWithoutId = held.transactionId.isEmpty();
        }
    }
    lastOutcome = conclude(invoiceNumber, context, a, heldWithoutId);

    NAVLOGV3(context + " -> HTTP status: " + QString::number(a.reply.status));
    NAVLOGV3("END " + context + "; cNavToken: ********; cTransactionId: " + a.transactionId + "; response: "
             + GETXMLVALUEV3(a.answer, "result", "funcCode") + "; " + GETXMLVALUEV3(a.answer, "result", "errorCode")
             + "; " + GETXMLVALUEV3(a.answer, "result", "message") + " ## cXmlRet: " + maskNavSecrets(a.answer));
    if (!a.answer.isEmpty())
        XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + invoiceNumber + "_RESPONSE.xml", a.answer, "ManageInvoice");
    return lastOutcome == NavUploadOutcome::Accepted;
}

bool MANAGEINVOICEREQUESTV3(const QString &invoiceNumber, const QString &operation)
{
    return navUploadInvoice(invoiceNumber, operation, NavUploadClaim::New);
}

}  // namespace kelvos
