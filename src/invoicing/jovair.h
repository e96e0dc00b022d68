#pragma once
// Crediting an invoice ("jóváírás"): a new invoice of its own number whose
// lines repeat the credited invoice's lines with negative quantities, linked
// to it both ways and reported to the tax authority as its cancellation
// (STORNO). An invoice is credited once; a crediting invoice never.

#include <QString>

namespace kelvos {

enum class CreditStatus {
    Refused,  // a refusal or a "no": nothing written
    Failed,   // the write failed and was rolled back
    Written,  // the crediting invoice is stored (its report may still have failed)
};

struct Credit {
    CreditStatus status = CreditStatus::Refused;
    QString number;  // the crediting invoice's number; "0" when the credited invoice has no lines
};

// Writes the crediting invoice of `invoiceNumber` without asking: reads the
// credited header and lines first, then draws the number and writes the
// header copy, the link and the lines in one transaction under a lock of the
// credited header, so two clerks cannot credit one invoice. Refusals go
// through the message box. Nothing is reported here.
Credit creditInvoice(const QString &invoiceNumber);

// The whole crediting as the desk does it: with an empty number the invoice
// selected in Grid_Szamla after its checks and question; then the write, the
// report ("ManageInvoiceRequest" STORNO and the status check after 5
// seconds), the status window (when `statusWindow`), and the desk refreshed.
Credit creditAndReport(const QString &invoiceNumber, bool statusWindow);

// The desk's "Jóváírás": the new number, "0" when the credited invoice has
// no lines, "" when refused or failed.
QString JOVAIR(const QString &invoiceNumber = QString());

}  // namespace kelvos
