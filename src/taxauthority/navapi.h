#pragma once
// The Online Invoice client as the rest of the program sees it: one
// dispatcher for every operation of the tax authority's API 3.0, and where
// the stored answers can be found again.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelvos {

// Runs one command against the Online Invoice System and returns ATAXPAYER
// (the 15 texts of the last taxpayer query; meaningful only after
// "QueryTaxpayerRequest"). Commands: "TokenExchange", "TestTokenExchange",
// "QueryTaxpayerRequest" (id = tax number), "ManageInvoiceRequest" (id =
// invoice number, third = "CREATE"/"MODIFY"/"STORNO"),
// "QueryTransactionStatusRequest" (id = transaction id, third = "ANNUL" for an
// annulment), "QueryInvoiceDataRequest" (id = invoice number),
// "CheckFromNavAllInvoiceStatus", "CheckFromNavInvoiceStatus" (id = invoice
// number, third = mode: "", "WAIT_5_SEC", "NOW", "ANNUL", "ANNUL_5_SEC"),
// "ManageAnnulmentRequest" (id = invoice number or a QStringList of them,
// third = annulment code, fourth = reason). Any other command does nothing.
QStringList NAVRESTAPIV3(const QString &command, const QVariant &id = {}, const QString &third = {},
                         const QString &fourth = {});

// How the last "ManageInvoiceRequest" (or the resend or repair of a pending
// upload by a status check) of this run ended.
enum class NavUploadOutcome {
    None,      // no upload was settled
    Accepted,  // the authority accepted it (or was found to hold it)
    Pending,   // sent, but the answer was lost: the status check settles it
    Refused,   // not sent: the invoice is reported, or being uploaded elsewhere
    Failed,    // not accepted after every attempt (UploadedToNAV 3)
};
NavUploadOutcome navLastUploadOutcome();

// Reports the invoices (at most 100) in one manageInvoice request after one
// token exchange; each accepted header gets the transaction id and its index.
struct NavBatchUpload {
    QString transactionId;
    QStringList accepted;  // received under transactionId
    QStringList pending;   // sent, answer lost: the status check settles them
    QStringList failed;    // not accepted after every attempt (UploadedToNAV 3)
    QStringList notSent;   // no token: left as they were
};
inline constexpr int kNavMaxInvoicesPerRequest = 100;
NavBatchUpload navUploadInvoices(const QStringList &numbers, const QString &operation = QStringLiteral("CREATE"));

// Positions in ATAXPAYER / the result of "QueryTaxpayerRequest".
enum TaxpayerField {
    TaxpayerFuncCode = 0,
    TaxpayerErrorCode,
    TaxpayerMessage,
    TaxpayerName,
    TaxpayerPostalCode,
    TaxpayerCity,
    TaxpayerStreetName,
    TaxpayerPublicPlaceCategory,
    TaxpayerNumber,
    TaxpayerAddressType,
    TaxpayerId,
    TaxpayerVatCode,
    TaxpayerInfoDate,
    TaxpayerValidity,
    TaxpayerUnused,
    TaxpayerFieldCount
};

// The stored transaction status answer that carried validation results for
// this transaction ("INVOICE_" + id + ".xml" in a month folder's
// "TransactionErrors"), the newest month first; "" when there is none.
QString storedStatusAnswerPath(const QString &transactionId);

}  // namespace kelvos
