#pragma once
// Voiding a payment entered in error ("rontott") and restoring it: the
// payment stays in the ledger with the mark "F" and no longer counts; the
// bank deposit it came from follows it.

#include <QString>

namespace kelvos {

enum class PaymentStorno {
    Voided,    // marked "F"
    Restored,  // marked " " again
    Refused,   // a refusal or a "no": nothing written
    Failed,    // the write failed and was rolled back
};

// Why a payment of that date ("yyyy.mm.dd") and remark cannot be voided or
// restored in `year`; "" when it can.
QString paymentStornoRefusal(const QString &datum, const QString &megj, int year);

// Voids or restores payment `number` after "Biztosan javít?": the recovery
// guard when voiding for a subscriber under debt recovery, then the bank
// deposit and the payment in one transaction, then the guard's warning and
// ticket. Messages go through the message box.
PaymentStorno stornoPayment(const QString &number);

// The desk's "Rontott / Élő": the payment selected in Grid_Befiz.
void BIZSTORNO();

}  // namespace kelvos
