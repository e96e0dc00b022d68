#pragma once
// Page "Adatlap" of the desk: the current subscriber's master data and its
// phone book (the operator's own numbers and the ticketing database's
// phone book, which the clerk keeps here).

class QWidget;

namespace kelvos {

struct PultControls;

// Builds the page's fields, the phone book and its boxes into `page`.
void buildAdatlapPage(PultControls &d, QWidget *page);
// Refills the page for the current subscriber (emptied when there is none).
void ADATLAP_FILL();

// ---- Phone book (Grid_PhoneBook)
// A new row: its number into the boxes; the operator's numbers cannot be edited here.
void ONCHANGE_PHONEGRID();
// "Új telefon": empty boxes for a new number.
void ONCLICK_INSERTPHONE();
// "Ment": the new or changed number into the ticketing phone book.
void ONCLICK_SAVEPHONENUMBER();
// "Töröl": the selected number out of the ticketing phone book.
void ONCLICK_DELETEPHONENUMBER();

}  // namespace kelvos
