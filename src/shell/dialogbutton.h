#pragma once
// Push buttons of the program's windows, named for tests and people, and the
// window's default button that Enter in its last text box presses.

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace kelvos {

// The button does not take Enter as the window's default: Enter moves the focus.
QPushButton *dialogButton(QDialog &win, const QString &text, const char *name);

// Makes `button` the window's default. Enter in a text box moves the focus
// on; in the window's last text box it presses the default button. Call it
// once the window's text boxes are built.
void DEFAULTBUTTON(QDialog &win, QPushButton *button);
// Presses the default button of the window (`w` or the window it is in);
// false when there is none.
bool PRESSDEFAULT(QWidget *w);

}  // namespace kelvos
