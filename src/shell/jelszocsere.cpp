// The own-password change window "JelszoForm".
#include "shell/jelszocsere.h"

#include "data/bproci.h"
#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "shell/dialogbutton.h"
#include "shell/start.h"
#include "shell/windowcolours.h"

#include <QDialog>
#include <QMainWindow>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The box is parented to the dialog, which owns it and deletes it with itself. The object name is
// the only way text() finds the box again, and setMaxLength(30) caps what can be typed.
QLineEdit *passwordBox(QDialog &win, const char *name)
{
    auto *box = new QLineEdit(&win);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(30);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// The name must be one of those given to passwordBox in JELSZOCSERE.
QString text(const QDialog &win, const char *name)
{
    return win.findChild<QLineEdit *>(QString::fromLatin1(name))->text();
}

// The checks of "OK" in their order; the message of the first that fails.
QString changeProblem(const QString &oldPassword, const QString &newPassword, const QString &repeated)
{
    // The old password is checked first, so a wrong old password is reported before any rule on
    // the new one. The stored hash is trimmed before the comparison.
    if (SHA512SALT(oldPassword.toStdString()) != trim(G.AUSER.hash))
        return QStringLiteral("Hibás a régi jelszó!");
    if (newPassword != repeated)
        return QStringLiteral("Az új jelszót másodszor rosszul adta meg!");
    // Surrounding blanks are ignored, so "Abc12345 " counts as the same as the old "Abc12345".
    if (newPassword.trimmed() == oldPassword.trimmed())
        return QStringLiteral("Az új jelszó nem lehet ugyanaz mint a régi!\r\nKérlek válassz újat!");
    // An empty string here means every check passed, and that is how ONCLICK_OK tells success.
    return JELSZOEROSSEG(newPassword);
}

void ONCLICK_OK(QDialog &win)
{
    // The new password is read once and used for both the checks and the hash that gets stored.
    const QString newPassword = text(win, "Text_Uj");
    const QString problem = changeProblem(text(win, "Text_Regi"), newPassword, text(win, "Text_Uj2"));
    if (!problem.isEmpty()) {
        ui::MSGBOX(problem);
        return;
    }
    const std::string hash = SHA512SALT(newPassword.toStdString());
    // Writes the new hash and today's date (pw_update) into the current user's row. The login's
    // password-age rules count days from pw_update.
    Result r = SQL("UPDATE users SET jelszo=" + sqlQuote(hash) + ", pw_update=" + sqlQuote(D2C())
                   + " WHERE id= " + NUMTEXT(G.AUSER.id));
    // Zero affected rows means the user's row was not changed, so the attempt counts as failed.
    if (r.NETERR() || r.affectedRows() == 0) {
        // The window stays open: the old password is still the valid one.
        ui::MSGBOX("A jelszó módosítása nem sikerült! " + QString::fromStdString(r.errorText()),
                   QStringLiteral("Hiba"), ui::Icon::Error);
        return;
    }
    // The in-memory hash follows only after the server took the change. A second change in the
    // same session is then checked against the new password.
    G.AUSER.hash = hash;
    ESEMENYNAPLO("JelszoCsere", "Jelszó változtatás");
    ui::MSGBOX(QStringLiteral("A jelszó meg lett változtatva!"));
    // accept() ends the dialog's event loop, so ui::EXEC in JELSZOCSERE returns.
    win.accept();
}

}  // namespace

// The length counts QChar units of the trimmed text. Digits are only ASCII '0'–'9', while case
// follows QChar::isUpper and isLower. For example, "abcdefg1" has 8 characters, a digit and
// lower-case letters but no upper-case letter, so the upper-case message is returned.
QString JELSZOEROSSEG(const QString &password)
{
    const QString p = password.trimmed();
    if (p.size() < 8)
        return QStringLiteral("Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!");
    bool digit = false, upper = false, lower = false;
    for (const QChar c : p) {
        digit = digit || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
    }
    if (!digit)
        return QStringLiteral("A jelszónak számot is kell tartalmaznia!");
    if (!upper)
        return QStringLiteral("A jelszónak nagybetűt is kell tartalmaznia!");
    if (!lower)
        return QStringLiteral("A jelszónak kisbetűt is kell tartalmaznia!");
    return {};
}

void JELSZOCSERE()
{
    // The dialog lives on the stack, and its boxes, label, buttons and layouts are its children,
    // so they all go when JELSZOCSERE returns.
    QDialog win(FOABLAK());
    win.setObjectName("JelszoForm");
    win.setWindowTitle(QStringLiteral("Jelszó csere"));
    win.setMinimumWidth(420);
    paintWindow(win, G.AHATTERSZIN);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Régi jelszó:"), passwordBox(win, "Text_Regi"));
    fields->addRow(QStringLiteral("Új jelszó:"), passwordBox(win, "Text_Uj"));
    fields->addRow(QStringLiteral("Új jelszó mégegyszer:"), passwordBox(win, "Text_Uj2"));
    auto *note = new QLabel(QStringLiteral("A jelszónak minimum 8 karakternek kell lennie. Tartalmaznia kell kisbetűt, "
                                           "nagybetűt és számot is."),
                            &win);
    note->setObjectName("Label_Szabaly");
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    auto *ok = new QPushButton(QStringLiteral("OK"), &win);
    ok->setObjectName("Bt_Ok");
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &win);
    cancel->setObjectName("Bt_Megsem");
    // The lambda captures win by reference. Because &win is the context object, the connection
    // ends before win is destroyed.
    QObject::connect(ok, &QPushButton::clicked, &win, [&win] { ONCLICK_OK(win); });
    QObject::connect(cancel, &QPushButton::clicked, &win, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(&win);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(buttons);
    DEFAULTBUTTON(win, ok);  // Enter in "Új jelszó mégegyszer:" changes the password
    ui::EXEC(win);
}

}  // namespace kelvos
