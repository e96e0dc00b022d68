#pragma once
// The statements of the invoice status browser and the validation details of
// a stored status answer.

#include <QDate>
#include <QString>
#include <optional>
#include <string>

namespace kelvos {

// What the browser's filters hold.
struct InvoiceStatusFilter {
    QString invoiceNumber;  // inputInvoiceNumber: when given, every other filter is left out
    QDate from, to;         // DateFrom, DateTo
    QString itemCount;      // inputItemCount
    int uploaded = 3;       // cbUploadedToNAV position from 1: UploadedToNAV = position - 1
    QString status;         // comboStatus ("" or "Összes": any)
    QString validation;     // comboValidation ("" or "Összes": any)
};

// The grid's statement; `recheckedNumber` limits it to the invoice just checked
// again. Nothing when a typed invoice number or the item count is not a whole number.
std::optional<std::string> CHECKINVOICES_SQL(const InvoiceStatusFilter &filter, const QString &recheckedNumber = {});

// The distinct values of a status column (NavInvoiceStatus, NavValidationResultCode)
// over the erroneous invoices issued between the two dates.
std::string CHECKINVOICES_DROPDOWNSQL(const char *column, const QDate &from, const QDate &to);

// The first business validation message of a stored status answer and its first pointer.
struct ValidationDetails {
    QString resultCode, errorCode, message, pointerTag, pointerValue;
};
ValidationDetails VALIDATIONDETAILS(const QByteArray &answer);

// The stored answer of a transaction ("" when there is none).
QByteArray STOREDSTATUSANSWER(const QString &transactionId);

}  // namespace kelvos
