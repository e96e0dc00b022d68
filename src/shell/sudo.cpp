// The administrator re-confirmation window "SudoPassword".
#include "shell/sudo.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "shell/start.h"

#include <QDialog>
#include <QMainWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// Clears G.LSUDO first so every other path leaves it false; it is set only when the current user's
// row exists, its admin field is 1 and the trimmed stored hash equals SHA512SALT of the typed
// text. A non-admin user gets no message, and the dialog is accepted in every case, so each window
// allows one attempt.
void ONCLICK_MEHET(QDialog &win, const QString &typed)
{
    G.LSUDO = false;
    Result r = SQL("SELECT * FROM users WHERE id=" + NUMTEXT(G.AUSER.id));
    const Row row = r.GETROW(1);
    if (r.LASTREC() > 0 && row.num("admin") == 1) {
        if (trim(row.text("jelszo")) == SHA512SALT(typed.toStdString()))
            G.LSUDO = true;
        else
            ui::MSGBOX(QStringLiteral("Hibás jelszót adott meg!"));
    }
    win.accept();
}

}  // namespace

// Reset before showing, so Mégsem or closing the window returns false; the result is read back
// from G.LSUDO after the modal loop ends.
bool GETPASSWDFORSUDO()
{
    G.LSUDO = false;
    QDialog win(FOABLAK());
    win.setObjectName("SudoPassword");
    win.setWindowTitle(QStringLiteral("SuDo"));
    win.setMinimumWidth(420);

    auto *note = new QLabel(QStringLiteral("Kérem adja meg a jelszavát a továbblépéshez!"), &win);
    note->setObjectName("Label_Sudo");
    note->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    auto *password = new QLineEdit(&win);
    password->setObjectName("Text_Jelszo");
    password->setEchoMode(QLineEdit::Password);
    auto *go = new QPushButton(QStringLiteral("Mehet"), &win);
    go->setObjectName("Bt_Mehet");
    go->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &win);
    cancel->setObjectName("Bt_Megsem");
    QObject::connect(go, &QPushButton::clicked, &win, [&win, password] { ONCLICK_MEHET(win, password->text()); });
    // Enter in the password field clicks Mehet, taking the same path as the button.
    QObject::connect(password, &QLineEdit::returnPressed, go, &QPushButton::click);
    QObject::connect(cancel, &QPushButton::clicked, &win, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Jelszó:"), &win));
    row->addWidget(password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(note);
    layout->addLayout(row);
    layout->addLayout(buttons);
    ui::EXEC(win);
    return G.LSUDO;
}

}  // namespace kelvos
