#pragma once
// The operations behind NAVRESTAPIV3 (reached only through it) and the
// bounds of their retry loops.

#include "taxauthority/navapi.h"

#include <QString>
#include <QStringList>

namespace kelvos {

// How often a token exchange and an upload are tried before giving up.
struct NavRetryBounds {
    int tokenExchanges = 5;
    int uploadAttempts = 5;
};
NavRetryBounds &navRetryBounds();

QStringList TOKENEXCHANGEV3();
// Exchanges until funcCode "OK" (bounded); false when no token was obtained.
// `waitingFor` names the operation in the waiting warnings.
bool navWaitForToken(const QString &waitingFor, bool annulment);
bool MANAGEINVOICEREQUESTV3(const QString &invoiceNumber, const QString &operation);

// Which state of the header lets an upload go ahead.
enum class NavUploadClaim {
    New,     // not uploaded, failed, or its transaction ABORTED
    Forced,  // the operator's explicit resend, whatever the state
    Resend,  // the pending upload that left `pendingRid`, after the status check found nothing
};
// The upload with its claim; true when the authority accepted (or already held) the invoice.
bool navUploadInvoice(const QString &invoiceNumber, const QString &operation, NavUploadClaim claim,
                      const QString &pendingRid = {});
void navSetUploadOutcome(NavUploadOutcome outcome);

// What the invoice data query says of an invoice.
struct NavHolding {
    bool answered = false;  // the authority answered in its own form
    bool held = false;      // it lists the invoice
    QString transactionId;  // of the upload it holds (may be empty when not sent by machine)
    QString index;          // the invoice's position in that upload
};
NavHolding navAskWhetherHeld(const QString &invoiceNumber);
// Seconds after a lost answer before the status check may send an invoice again
// (the "<prefix>_UjrakuldesVarakozasMp" setting, 300 when unset).
int navSettleSeconds();

class Row;
// An annulment whose answer was lost: NavAnnulIndex set, no transaction id.
bool navAnnulmentPending(const Row &header);
// Records the annulment the authority holds for a pending header and asks its
// status; {} when it holds none (the annulment may be sent again).
QStringList navSettlePendingAnnulment(const Row &header, const QString &invoiceNumber);
bool MANAGEANNULMENTREQUESTV3(const QStringList &invoiceNumbers, const QString &code, const QString &reason);
QStringList QUERYTRANSACTIONSTATUSREQUESTV3(const QString &transactionId, const QString &mode = {});
// The invoice data document the authority holds for the number ("" when none);
// `answered` tells whether the authority answered at all, `transactionId`
// gets the transaction the stored data came with.
QString QUERYINVOICEDATAREQUESTV3(const QString &invoiceNumber, bool *answered = nullptr,
                                  QString *transactionId = nullptr, QString *index = nullptr);
QStringList QUERYTAXPAYERREQUESTV3(const QString &taxNumber);
void CHECKFROMNAVALLINVOICESTATUSV3(const QString &invoiceNumber, const QString &mode);
void CHECKFROMNAVINVOICESTATUSV3(const QString &invoiceNumber, const QString &mode);

}  // namespace kelvos
