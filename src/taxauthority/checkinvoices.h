#pragma once
// The invoice status browser "CheckInvoicesFromNav": the invoices that must
// be reported to the tax authority, their report state, the validation
// result of one, and the status queries run again.

#include <QString>

namespace kelvos {

// Opens the modal browser, preset to the invoice number when one is given.
void CHECKINVOICESFROMNAV(const QString &invoiceNumber = QString());

}  // namespace kelvos
