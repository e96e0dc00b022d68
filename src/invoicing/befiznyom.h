#pragma once
// The payment receipt: the letterhead, the payment with its amount in words,
// the subscriber's balance, the cash rounding and the picture "befizetes.jpg".

#include "platform/print.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvos {

// The receipt of payment `biz` (from the ledger, else the archive) printed at
// `now`; nothing when there is no such payment.
std::optional<print::Document> befizNyomDocument(const QString &biz, const QDateTime &now);

// "Az ön egyenlege <today>-n: ..." for a balance, rounded to whole forints.
QString befizEgyenlegSzoveg(double balance, const QDate &today);
// "" when the amount is a multiple of 5; else "Befizetve: <rounded> Ft, kerekítés: <difference> Ft".
QString befizKerekitesSzoveg(double amount);

// Desk button "Nyomtat": the receipt of the payment selected in the account
// page's payment grid, on a chosen printer without preview.
void BEFIZNYOM();

// The receipt's picture "befizetes.jpg" in the working folder (found whatever
// the letter case of its name); our own picture is written there when there is none.
QString befizetesPicturePath();

}  // namespace kelvos
