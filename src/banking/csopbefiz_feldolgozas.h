#pragma once
// The "Feldolgozás" tab of the deposit window: the processing grid with its
// colours, the subscriber and invoice number searches, the subscriber's
// payments and invoices, the clerk's corrections and the save button.

class QWidget;

namespace kelvos {

struct CsopBefiz;

// Builds the tab and fills the window's reloadDeposits, countRows and
// saveDeposits; the grid is loaded by the window (reloadDeposits).
QWidget *buildFeldolgozasTab(CsopBefiz &window);

}  // namespace kelvos
