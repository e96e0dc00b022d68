#pragma once
// Booking the processing grid's deposits as payments (the button
// "Csoportos befizetés a fenti lista alapján").
//
// One save at a time over all workstations (the named lock
// "kelvos-deposit-save"); each deposit is read again inside its own
// transaction and left alone when another save has booked it or its status
// changed since the grid was loaded; the payment number, the payment row and
// the deposit's update are committed together.

#include "banking/csopbefiz_feldolgozas_sorok.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace kelvos {

struct MentesEredmeny {
    bool busy = false;  // another save held the lock: nothing was saved
    int booked = 0;             // payment documents written
    int alreadyPaid = 0;        // found paid, or marked so by the clerk
    int withoutSubscriber = 0;  // payable but no subscriber number
    int refused = 0;            // refused direct debits stored
    int skipped = 0;            // changed elsewhere, no usable date or amount, or failed to write
};

using MentesHaladas = std::function<void(const QString &text)>;

// Saves the rows (both passes) and updates them as stored; `processingDay`
// is the date picker's day (refusals without a bank answer take it).
MentesEredmeny mentesBankiBefizetesek(std::vector<DepositSor> &rows, const QDate &processingDay,
                                      const MentesHaladas &progress = {});

// "Mentés és befizetés KÉSZ!" with the counts.
QString mentesUzenet(const MentesEredmeny &result);
// The message when another workstation is saving.
QString mentesFoglaltUzenet();

// SAVENEWBANKDEPOSITS of the window: the question (when `ask`), the save,
// the desk's account page refreshed and the closing message; false when the
// clerk said no or the lock was busy.
bool SAVENEWBANKDEPOSITS(std::vector<DepositSor> &rows, const QDate &processingDay, bool ask = true,
                         const MentesHaladas &progress = {}, MentesEredmeny *result = nullptr);

}  // namespace kelvos
