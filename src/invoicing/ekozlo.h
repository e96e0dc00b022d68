#pragma once
// The printed running account: the subscriber's invoices at the left and
// payments at the right, the opening amount and the balance; alone as the
// balance letter "Egyenleg közlő".

#include "platform/print.h"

#include <string>

namespace kelvos {

// Prints the running account of subscriber `subId` onto the current page of
// `doc` from `startRow` (with the previous years' documents when `archive`),
// starting new pages as it fills them. Returns the row after the last line.
double FOLYOSZAMLA(print::Document &doc, const std::string &subId, double startRow = 75, bool archive = false);

// The balance letter of a subscriber: letterhead "Egyenleg közlo" and the running account.
print::Document ekozloDocument(const std::string &subId, bool archive);

// Desk button "Egyenleg közlő": the letter of the desk's subscriber (with the
// archive when the account page's "Archiv" is ticked) on a chosen printer, with preview.
void EKOZLO();

}  // namespace kelvos
