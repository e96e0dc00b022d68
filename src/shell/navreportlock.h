#pragma once
// While an invoice is being reported to the tax authority from the
// single-invoice window, the windows whose closing would cut that report off
// (the invoice window, the desk and the main window) stay open.

class QWidget;

namespace kelvos {

// True while a report runs; the user is told why the window stays open.
bool NAVREPORTREFUSESCLOSING();

// Makes `window` refuse to close while a report runs.
void keepOpenDuringNavReport(QWidget *window);

}  // namespace kelvos
