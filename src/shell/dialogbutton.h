#pragma once
// A push button of a shell window, named for tests and people.

#include <QString>

class QDialog;
class QPushButton;

namespace kelvos {

// The button does not take Enter as the window's default: Enter moves the focus.
QPushButton *dialogButton(QDialog &win, const QString &text, const char *name);

}  // namespace kelvos
