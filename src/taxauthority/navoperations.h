#pragma once
// The operations behind NAVRESTAPIV3 (reached only through it) and the
// bounds of their retry loops.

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
bool MANAGEANNULMENTREQUESTV3(const QStringList &invoiceNumbers, const QString &code, const QString &reason);
QStringList QUERYTRANSACTIONSTATUSREQUESTV3(const QString &transactionId, const QString &mode = {});
// The invoice data document the authority holds for the number ("" when none);
// `answered` tells whether the authority answered at all, `transactionId`
// gets the transaction the stored data came with.
QString QUERYINVOICEDATAREQUESTV3(const QString &invoiceNumber, bool *answered = nullptr,
                                  QString *transactionId = nullptr);
QStringList QUERYTAXPAYERREQUESTV3(const QString &taxNumber);
void CHECKFROMNAVALLINVOICESTATUSV3(const QString &invoiceNumber, const QString &mode);
void CHECKFROMNAVINVOICESTATUSV3(const QString &invoiceNumber, const QString &mode);

}  // namespace kelvos
