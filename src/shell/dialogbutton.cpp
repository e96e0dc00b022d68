/*
 * Builds named push buttons that ignore Enter unless made the default, and connects Enter in a
 * window's last editable text box to its default button. lastTextBox walks the focus chain only
 * when DEFAULTBUTTON is called, so text boxes added or enabled later are not considered.
 */
#include "shell/dialogbutton.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace kelvos {

QPushButton *dialogButton(QDialog &win, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, &win);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, a button that has focus does not become the default.
    b->setAutoDefault(false);
    return b;
}

namespace {

// The last text box a user can type into, in the window's focus order.
QLineEdit *lastTextBox(QDialog &win)
{
    QLineEdit *last = nullptr;
    for (QWidget *w = win.nextInFocusChain(); w && w != &win; w = w->nextInFocusChain()) {
        auto *box = qobject_cast<QLineEdit *>(w);
        // Boxes of nested windows and disabled, read-only or hidden boxes are skipped; the last
        // match in focus order wins.
        if (box && box->window() == &win && box->isEnabled() && !box->isReadOnly() && !box->isHidden())
            last = box;
    }
    return last;
}

}  // namespace

void DEFAULTBUTTON(QDialog &win, QPushButton *button)
{
    button->setDefault(true);
    if (QLineEdit *box = lastTextBox(win))
        QObject::connect(box, &QLineEdit::returnPressed, button, [button] {
            // Whether the button is enabled is checked when Enter is pressed, not when the
            // connection is made.
            if (button->isEnabled())
                button->click();
        });
}

bool PRESSDEFAULT(QWidget *w)
{
    QWidget *win = w ? w->window() : nullptr;
    if (!win)
        return false;
    for (QPushButton *b : win->findChildren<QPushButton *>())
        if (b->isDefault() && b->window() == win && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

}  // namespace kelvos
