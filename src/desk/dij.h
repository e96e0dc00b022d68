#pragma once
// Fee items (rates): a product at one of the subscriber's service locations
// with its quantity, individual price, start, expiry and loyalty dates. The
// form "WDij" records a new item or changes one; saving keeps the telephone
// provider's package and the conditional-access service in step. A fee item
// selected on the desk tree can be deleted.

#include <QDate>
#include <QString>

namespace kelvos {

// Opens the fee item form for the desk's current subscriber: mode "UJ" for a
// new item, otherwise the id of the item to edit. Modal; returns when it closes.
void DIJFEL(const QString &mode);
// "Mentés" of the open form: checks, writes, updates the outside services.
void DIJMENT(const QString &mode);
// "Díjtétel törlés": deletes the fee item selected on the desk tree.
void DIJTOROL();

// Shows the loyalty controls exactly for a loyalty product (Itj "64.20") and,
// for a new item, sets the expiry and loyalty dates that go with the product.
void HUSEGIDOMUTATREJT(const QString &mode);
// "Hóvége" (0) and "Köv.hóvége" (1): the expiry to the last day of this or the next month.
void LEJDATUMHOVEGE(int monthsAhead);
// The other date buttons: kind "Tegnap" or "2050.01.01." sets the expiry,
// "+1" or "+2" the loyalty end.
void LEJDATUMBEALLIT(const QString &kind);

// The last day of the month `monthsAhead` months after the date's month
// ("+1" is twelve months ahead: 2024.02.10 gives 2025.02.28).
QDate monthEndAhead(const QDate &date, int monthsAhead);

}  // namespace kelvos
