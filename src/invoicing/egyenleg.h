#pragma once
// A subscriber's balance: the opening amount of the year plus the live
// payments minus the live invoices of the current year. Year-end closing
// entries and the archive stay out: the opening amount stands for them.

#include <QDate>
#include <QString>
#include <string>

namespace kelvos {

// The four numbers of a balance, as the ledger sums them (not rounded).
struct Egyenleg {
    double nyito = 0;     // subs.nyitoft
    double szamla = 0;    // live invoice lines, quantity x price
    double befiz = 0;     // live payments
    double egyenleg = 0;  // nyito + befiz - szamla: above 0 overpaid, below 0 in debt
};

// The balance of subscriber `subId` (decimal digits; anything else counts as
// no subscriber and gives zeros). With `upto` only documents dated up to that
// day count. With `show` the desk's balance labels get the figures, unless
// the account page shows its debt-recovery look.
Egyenleg EGYENLEG(const std::string &subId, bool show = false, const QDate &upto = {});

// The balance as it is compared, shown and printed: whole forints, halves
// away from zero (-0.35 is 0, so a subscriber who paid the printed amount owes nothing).
double egyenlegForint(double balance);

// "Túlfizetés:" for a rounded balance of 0 or more, else "Hátralék:".
QString egyenlegFelirat(double balance);

}  // namespace kelvos
