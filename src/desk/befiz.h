#pragma once
// The cash desk's payment window "Befiz": a new payment, or a correction of
// the payment selected in the account page's payment grid.

#include <QString>

namespace kelvos {

// Opens the payment window: `mode` "UJ" for a new payment, empty to correct
// the selected payment; `origin` "Pult" (the payer is the desk's current
// subscriber), "Recup" (the payer is `recupPayer`, the debt-recovery case's
// subscriber) or empty.
void BEFIZET(const QString &mode = QString(), const QString &origin = QString(), const QString &recupPayer = QString());

// Handlers of the open payment window.
// "OK": checks and saves the payment, closes the window and refreshes the account page.
void BEFIZMENT();
// The change to give back: cash given minus the amount.
void ONCHANGE_VISSZAJAROKISZAMOL();
// "Bankok listája a típusoknál": switches the type list between desk and bank types.
void ONCHANGE_CHECKBOXBEFIZBANK();

}  // namespace kelvos
