// The technical annulment of one or more reported invoices (manageAnnulment).
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "taxauthority/navcrypto.h"
#include "taxauthority/navframe.h"
#include "taxauthority/navlog.h"
#include "taxauthority/navoperations.h"

namespace kelvos {

namespace {

QString annulmentDocument(const QString &invoiceNumber, const QString &code, const QString &reason)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    x += QStringLiteral("<InvoiceAnnulment xmlns:common=\"%1\" xmlns=\"%2\">").arg(NAV_NS_COMMON, NAV_NS_ANNUL);
    x += navElement("annulmentReference", invoiceNumber) + navElement("annulmentTimestamp", NAVTIMESTAMPV3())
         + navElement("annulmentCode", code) + navElement("annulmentReason", reason);
    x += "</InvoiceAnnulment>";
    XMLLOGV3(navFileStamp() + "XmlInvoiceAnnulmentV3_" + invoiceNumber + ".xml", x, "InvoiceAnnulment");
    return x;
}

QString annulmentRequest(const QStringList &ids, const QString &code, const QString &reason)
{
    QStringList documents;
    for (const QString &id : ids)
        documents << annulmentDocument(id, code, reason);
    QString x = navRequestOpen("ManageAnnulmentRequest") + XMLFULLHEADERV3("ANNUL", documents);
    x += navElement("exchangeToken", G.CNAVTOKEN) + "<annulmentOperations>";
    for (int i = 0; i < documents.size(); ++i)
        x += "<annulmentOperation>" + navElement("index", QString::number(i + 1))
             + navElement("annulmentOperation", "ANNUL")
             + navElement("invoiceAnnulment", QString::fromStdString(navcrypto::base64Encode(documents[i].toStdString())))
             + "</annulmentOperation>";
    return x + "</annulmentOperations>" + navRequestClose("ManageAnnulmentRequest");
}

}  // namespace

bool MANAGEANNULMENTREQUESTV3(const QStringList &invoiceNumbers, const QString &codeName, const QString &reason)
{
    if (invoiceNumbers.isEmpty()) {
        NAVERRORLOGV3(QStringLiteral("ManageAnnulmentRequestV3([aId], ... ); Hiba: Üres a paraméter tömb!"));
        return false;
    }
    if (invoiceNumbers.contains(QString())) {
        NAVERRORLOGV3(QStringLiteral("ManageAnnulmentRequestV3([aId], ... ); Hiba: Üres a paraméter string!"));
        return false;
    }
    const QString code = codeName.toUpper();
    const QString ids = invoiceNumbers.join(",");
    const QString context = "ManageAnnulmentRequestV3([" + ids + "], " + code + ")";
    if (!navWaitForToken(context, true))
        return false;
    ui::WAITON("ManageAnnulmentRequestV3( [" + ids + "], " + code + ")");

    const QString request = annulmentRequest(invoiceNumbers, code, reason);
    XMLLOGV3(navFileStamp() + "_XmlManageAnnulmentRequestV3_" + ids + ".xml", request, "InvoiceAnnulment");
    XMLLOGV3(navFileStamp() + "_ManageAnnulmentRequest_[" + ids + "].xml", request, "InvoiceAnnulment");
    const NavAnswer reply = NAVPOSTV3("manageAnnulment", request, context);
    const QString answer = reply.answered ? reply.body : QStringLiteral("* * * XML ERROR * * *");
    XMLLOGV3(navFileStamp() + "_ManageAnnulmentRequestV3_RESPONSE_" + ids + "_" + code + ".xml", answer, "InvoiceAnnulment");
    G.CFUNCCODE = GETXMLVALUEV3(answer, "result", "funcCode");
    const QString transactionId = GETXMLVALUEV3(answer, "ManageAnnulmentResponse", "transactionId");
    if (transactionId.isEmpty()) {
        NAVERRORLOGV3(QStringLiteral("* * * ERROR * * * ManageAnnulmentRequestV3 -> HIÁNYZÓ transactionId ") + ids);
        return false;
    }
    for (int i = 0; i < invoiceNumbers.size(); ++i) {
        Result r = SQL("UPDATE invoiceheaders SET NavAnnulIndex=" + std::to_string(i + 1) + ", NavTransactionIdAnnul="
                       + sqlQuote(transactionId.toStdString()) + " WHERE bizszam="
                       + sqlQuote(invoiceNumbers[i].toStdString()));
        if (r.NETERR())
            NAVSTEPERROR(context + " -> UPDATE invoiceheaders", QString::fromStdString(r.errorText()),
                         QStringLiteral("SQL"));
    }
    for (int i = 0; i < invoiceNumbers.size(); ++i)
        CHECKFROMNAVINVOICESTATUSV3(invoiceNumbers[i], i == 0 ? QStringLiteral("ANNUL_5_SEC") : QStringLiteral("ANNUL"));
    ui::WAITOFF();
    return true;
}

}  // namespace kelvos
