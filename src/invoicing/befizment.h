#pragma once
// Saving a payment document: a row of the ledger with jel "B", written new
// under the next payment number or rewritten as a correction.

#include <QDate>
#include <QString>

namespace kelvos {

// What the payment window (or a script) hands over for saving.
struct Befizetes {
    QString payer;   // subscriber id
    QDate datum;
    double osszeg = 0;  // stored as entered, not rounded
    QString megj;
    QString tipus;   // the whole type name; the ledger keeps its first six characters
    QString biz;     // number of the corrected payment; empty for a new one
};

struct BefizMentes {
    bool saved = false;
    QString biz;         // the payment's number
    double kerekites = 0;  // the cash rounding difference written
};

// The cash rounding difference of a payment: the amount rounded to 5 forints
// minus the amount, itself rounded to whole forints (1002 -> -2, 1002.5 -> 3).
double BEFIZKEREKITES(double amount);

// The checks and the statement of saving (BEFIZMENT without its window):
// refusals and the warning about a date outside `today`'s year go through the
// message box; nothing is written when a check refuses or no number could be
// drawn. Only cash-desk payments ("PTAR") keep a rounding difference.
BefizMentes befizetesMentese(const Befizetes &payment, const QDate &today);

}  // namespace kelvos
