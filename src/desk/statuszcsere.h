#pragma once
// The subscriber status change of the desk ("Státuszt változtat") and the
// debt-recovery check that guards it.

#include <QString>
#include <string>

class QDialog;

namespace kelvos {

// The desk's "Státuszt változtat": checks the current subscriber (a company
// needs a tax number that the tax authority knows) and opens StatusCsere.
void STATUSZCSERE();
// The window's "Változtat": saves the chosen status (subs.aktiv).
void STATUSCSEREL(QDialog &window);

// True when the subscriber has an active debt-recovery record.
bool VANERECUPREKORD(const std::string &subId);
// The same for the current subscriber; also switches the account page to its
// recovery look (balance frame "Frame_Egyenleg", its labels L_Nyito, L_Szamla,
// L_Befiz, L_Egyenleg, L_Ir and "Új Befizetés" hidden, "Hátralékos" and the
// message Label_Behajtas shown) or back.
bool VANERECUPREKORD();

// The status codes in the window's order, with their captions.
struct SubscriberStatus {
    const char *code;
    const char *caption;
};
extern const SubscriberStatus SUBSCRIBER_STATUSES[5];

}  // namespace kelvos
