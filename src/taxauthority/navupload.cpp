// The invoice upload (manageInvoice) and its attempt loop.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "taxauthority/invoicedata.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

#include <QTime>

namespace kelvos {

namespace {

void setHeader(const QString &invoiceNumber, const std::string &assignments)
{
    Result r = SQL("UPDATE invoiceheaders SET " + assignments + " WHERE bizszam=" + sqlQuote(invoiceNumber.toStdString()));
    if (r.NETERR())
        NAVSTEPERROR("ManageInvoiceRequestV3 -> UPDATE invoiceheaders SET " + QString::fromStdString(assignments)
                         + " WHERE bizszam=" + invoiceNumber,
                     QString::fromStdString(r.errorText()), QStringLiteral("SQL"));
}

QString manageInvoiceRequest(const QString &invoiceNumber, const QString &operation)
{
    const QString document = XMLINVOICEWITHDISCOUNTV3(Value(invoiceNumber.toStdString()), operation);
    if (document.isEmpty()) {
        NAVERRORLOGV3("XmlManageInvoiceRequestV3(" + invoiceNumber + ", " + operation + "); Üres XML!");
        return {};
    }
    QString x = navRequestOpen("ManageInvoiceRequest") + XMLFULLHEADERV3(operation, {document}, invoiceNumber);
    x += navElement("exchangeToken", G.CNAVTOKEN);
    x += "<invoiceOperations>" + navElement("compressedContent", "false") + "<invoiceOperation>"
         + navElement("index", "1") + navElement("invoiceOperation", operation)
         + navElement("invoiceData", QString::fromStdString(navcrypto::base64Encode(document.toStdString())))
         + "</invoiceOperation></invoiceOperations>";
    x += navRequestClose("ManageInvoiceRequest");
    XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + invoiceNumber + "_" + operation + ".xml", x, "ManageInvoice");
    return x;
}

enum class Known { Has, HasNot, Unknown };

// After an upload whose answer never came: does the authority hold the invoice?
// When it does, the transaction it came with is recorded as if the answer had arrived.
Known askWhetherReceived(const QString &invoiceNumber, const QString &context, QString &transactionId)
{
    NAVWARNINGLOGV3(context + " -> a feltöltés kimenete ismeretlen, lekérdezés a NAV-tól újraküldés előtt");
    bool answered = false;
    const QString data = QUERYINVOICEDATAREQUESTV3(invoiceNumber, &answered, &transactionId);
    if (!answered)
        return Known::Unknown;
    return data.isEmpty() ? Known::HasNot : Known::Has;
}

void pauseAfterFailure(const QString &context, int failures)
{
    ui::WAITON(QStringLiteral("VÁRAKOZÁS NAV SZERVERRE: 1"));
    ui::PAUSE("VÁRAKOZÁS NAV SZERVERRE V3: 1 sec, " + QTime::currentTime().toString("hh:mm:ss"), 1000);
    NAVWARNINGLOGV3("NAV szerverre várakozás V3 1 sec. -> " + context + "; Várakozás mSec: 100");
    NAVLOGV3("  - nTryCounter: " + QString::number(failures));
}

}  // namespace

bool MANAGEINVOICEREQUESTV3(const QString &invoiceNumber, const QString &operationName)
{
    const QString operation = operationName.toUpper();
    const QString context = "ManageInvoiceRequestV3(" + invoiceNumber + ", " + operation + ")";
    setHeader(invoiceNumber, "UploadedToNAV=1");

    QString transactionId, answer;
    NavAnswer reply;
    bool outcomeUnknown = false, alreadyHeld = false;
    int failures = 0;
    while (transactionId.isEmpty() && failures < navRetryBounds().uploadAttempts) {
        if (outcomeUnknown) {
            const Known known = askWhetherReceived(invoiceNumber, context, transactionId);
            if (known == Known::Has) {
                alreadyHeld = true;
                NAVLOGV3(context + " -> a NAV már tárolja a számlát, nincs újraküldés; cTransactionId: " + transactionId);
                if (transactionId.isEmpty())
                    NAVWARNINGLOGV3(context + " -> a NAV tárolja a számlát, de tranzakció azonosító nélkül");
                break;
            }
            if (known == Known::Unknown) {
                pauseAfterFailure(context, ++failures);
                continue;
            }
            outcomeUnknown = false;
        }
        if (!navWaitForToken(context, false))
            break;
        ui::WAITON(context);
        const QString request = manageInvoiceRequest(invoiceNumber, operation);
        if (request.isEmpty()) {
            NAVERRORLOGV3(context + "; Üres küldendő tartalom! Nincs elküldve NAV-nak!");
            pauseAfterFailure(context, ++failures);
            continue;
        }
        reply = NAVPOSTV3("manageInvoice", request, context);
        if (!reply.answered) {
            // The request may have arrived: resending blindly could report the invoice twice.
            outcomeUnknown = reply.connected;
            pauseAfterFailure(context, ++failures);
            continue;
        }
        answer = reply.body;
        const QString funcCode = GETXMLVALUEV3(answer, "result", "funcCode");
        transactionId = GETXMLVALUEV3(answer, "ManageInvoiceResponse", "transactionId");
        const QString prefix = navFileStamp() + "_ManageInvoiceRequest_" + invoiceNumber;
        if (transactionId.isEmpty()) {
            NAVERRORLOGV3(context + " -> No TransactionId");
            XMLLOGV3(prefix + "_RESPONSE_NoTransactionIds.xml", answer, "Error");
            pauseAfterFailure(context, ++failures);
            continue;
        }
        if (funcCode == "OK") {
            XMLLOGV3(prefix + "_RESPONSE_OK.xml", answer, "ManageInvoice");
        } else {
            NAVERRORLOGV3(context + " -> " + funcCode);
            XMLLOGV3(prefix + "_RESPONSE_" + (funcCode == "ABORT" ? "ABORT" : "ERROR") + ".xml", answer, "Error");
        }
    }

    const bool received = !transactionId.isEmpty() || alreadyHeld;
    if (!transactionId.isEmpty())
        setHeader(invoiceNumber, "NavTransactionId=" + sqlQuote(transactionId.toStdString()));
    if (received) {
        setHeader(invoiceNumber, "UploadedToNAV=2");
        NAVLOGV3("UPDATE invoiceheaders SET UploadedToNAV=2 WHERE bizszam=" + invoiceNumber + " -> SIKERES FELKÜLDÉS");
    } else {
        setHeader(invoiceNumber, "UploadedToNAV=3");
        NAVERRORLOGV3("UPDATE invoiceheaders SET UploadedToNAV=3 WHERE bizszam=" + invoiceNumber
                      + " -> SIKERTELEN FELKÜLDÉS");
    }
    NAVLOGV3(context + " -> HTTP status: " + QString::number(reply.status));
    NAVLOGV3("END " + context + "; cNavToken: ********; cTransactionId: " + transactionId + "; response: "
             + GETXMLVALUEV3(answer, "result", "funcCode") + "; " + GETXMLVALUEV3(answer, "result", "errorCode") + "; "
             + GETXMLVALUEV3(answer, "result", "message") + " ## cXmlRet: " + maskNavSecrets(answer));
    if (!answer.isEmpty())
        XMLLOGV3(navFileStamp() + "_ManageInvoiceRequest_" + invoiceNumber + "_RESPONSE.xml", answer, "ManageInvoice");
    return received;
}

}  // namespace kelvos
