// The user form "Form1" and the renewal of an expired login.
#include "shell/users.h"
#include "shell/dialogbutton.h"

#include "data/bproci.h"
#include "data/eventlog.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "shell/start.h"

#include <QCheckBox>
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

// Holds pointers to widgets owned by `win`. The button lambdas capture this struct by reference,
// so it is only valid while USERFORM runs.
struct UserForm {
    QDialog *win;
    QString id;  // empty for a new user
    QLineEdit *login, *password, *fullName, *phone, *email, *machine, *rights;
    QCheckBox *enabled, *admin;
};

// The default limit is 30 characters; the rights box is given 40.
QLineEdit *line(QDialog &win, QFormLayout &fields, const QString &label, const char *name, int maxLength = 30)
{
    auto *box = new QLineEdit(&win);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    fields.addRow(label, box);
    return box;
}

std::string idCondition(const QString &id)
{
    // The id text is reduced to a number, so a non-numeric id gives "id= 0".
    return "id= " + std::to_string(id.toLongLong());
}

void presetFromDatabase(UserForm &f)
{
    Result r = SQL("SELECT * FROM users WHERE " + idCondition(f.id));
    const Row row = r.GETROW(1);
    f.login->setText(QString::fromStdString(row.text("usernev")));
    f.fullName->setText(QString::fromStdString(row.text("teljesnev")));
    f.phone->setText(QString::fromStdString(row.text("telefonmellek")));
    f.email->setText(QString::fromStdString(row.text("emailcim")));
    f.machine->setText(QString::fromStdString(row.text("gepnev")));
    f.rights->setText(QString::fromStdString(row.text("jog")));
    // A box is checked only for the value 1.
    f.enabled->setChecked(row.num("enabled") == 1);
    f.admin->setChecked(row.num("admin") == 1);
}

ColumnValues userColumns(const UserForm &f)
{
    // Every text is trimmed. The password is not among these columns, so an update never changes
    // it.
    auto text = [](const QLineEdit *box) { return Value(box->text().trimmed()); };
    return {{"usernev", text(f.login)},     {"teljesnev", text(f.fullName)}, {"telefonmellek", text(f.phone)},
            {"emailcim", text(f.email)},    {"gepnev", text(f.machine)},     {"jog", text(f.rights)},
            {"enabled", Value(f.enabled->isChecked() ? 1 : 0)}, {"admin", Value(f.admin->isChecked() ? 1 : 0)}};
}

bool saveUser(const UserForm &f)
{
    ColumnValues columns = userColumns(f);
    Result r;
    if (f.id.isEmpty()) {
        // The password is set here only for a new user; pw_update stays NULL,
        // so the first login demands a new one.
        columns.insert(columns.begin() + 1, {"jelszo", Value(SHA512SALT(f.password->text().toStdString()))});
        r = SQLBE("INS", "users", columns);
    } else {
        // modositva is set only when an existing user is updated.
        columns.push_back({"modositva", Value(DATETIME())});
        r = SQLBE("UPD", "users", columns, idCondition(f.id));
    }
    // On failure the form stays open, because ONCLICK_OK returns before accept.
    if (r.NETERR()) {
        ui::MSGBOX("A mentés nem sikerült! " + QString::fromStdString(r.errorText()), QStringLiteral("Hiba"),
                   ui::Icon::Error);
        return false;
    }
    return true;
}

void ONCLICK_OK(const UserForm &f)
{
    const bool isNew = f.id.isEmpty();
    // A password is required only for a new user. The rights box is disabled, so a new user needs
    // "Jogok..." before Ok passes.
    if (f.login->text().trimmed().isEmpty() || f.rights->text().trimmed().isEmpty()
        || (isNew && f.password->text().trimmed().isEmpty())) {
        ui::MSGBOX(QStringLiteral("A név, jelszó, jogok mezők nem lehetnek üresek!"));
        return;
    }
    if (!saveUser(f))
        return;
    // Every successful save is logged with the rights text, new users included.
    ESEMENYNAPLO("Jogosultság", ("Jogosultság változtatás: " + f.login->text().trimmed() + " Új jogosultság: "
                                 + f.rights->text().trimmed())
                                    .toStdString());
    f.win->accept();
}

}  // namespace

bool USERFORM(const QString &id, const QString &expiredMark)
{
    QDialog win(FOABLAK());
    win.setObjectName("Form1");
    win.setWindowTitle(id.isEmpty() ? QStringLiteral("Új tétel") : QStringLiteral("Módosít"));
    win.resize(520, 450);

    auto *fields = new QFormLayout;
    QLineEdit *idBox = line(win, *fields, QStringLiteral("Id"), "Text_Id");
    idBox->setText(id);
    idBox->setEnabled(false);
    // The members are initialised in declaration order, and a braced list evaluates its elements
    // left to right. The rows therefore appear in this order, and the widgets must stay in step
    // with UserForm's members.
    UserForm f{&win, id, line(win, *fields, QStringLiteral("User Név"), "Text_UserNev"),
               line(win, *fields, QStringLiteral("Jelszó"), "Text_Jelszo"),
               line(win, *fields, QStringLiteral("Teljes név"), "Text_TeljesNev"),
               line(win, *fields, QStringLiteral("Telefonmellék"), "Text_Telefonmellek"),
               line(win, *fields, QStringLiteral("E-mail"), "Text_Email"),
               line(win, *fields, QStringLiteral("Gépnév"), "Text_Gepnev"),
               line(win, *fields, QStringLiteral("Jogok"), "Text_Jogok", 40),
               new QCheckBox(QStringLiteral("Engedélyezett a belépése"), &win),
               new QCheckBox(QStringLiteral("Admin jogokkal rendelkezik"), &win)};
    f.password->setEchoMode(QLineEdit::Password);
    f.rights->setEnabled(false);  // changed only through "Jogok..."
    f.enabled->setObjectName("Check_Enabled");
    f.admin->setObjectName("Check_Admin");
    fields->addRow(f.enabled);
    fields->addRow(f.admin);
    // A new user starts enabled.
    if (id.isEmpty()) {
        f.enabled->setChecked(true);
    } else {
        presetFromDatabase(f);
        // The login is filled by presetFromDatabase and then locked for an existing user.
        f.login->setEnabled(false);
        // The password is set only for new users, or by the user.
        f.password->hide();
        fields->labelForField(f.password)->hide();
    }

    // The note and the "Beléphet..." button appear only for an existing user whose trimmed mark is
    // "X".
    const bool expired = !id.isEmpty() && expiredMark.trimmed() == "X";
    auto *expiredNote = new QLabel(
        QStringLiteral("Több mint 100 napja lépett be! A 'Beléphet...' gombbal megújíthatja az engedélyét!"), &win);
    expiredNote->setObjectName("Label_Lejart");
    expiredNote->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    expiredNote->setVisible(expired);

    QPushButton *ok = dialogButton(win, QStringLiteral("Ok"), "Bt_Ok");
    QPushButton *rights = dialogButton(win, QStringLiteral("Jogok..."), "Bt_Jogok");
    QPushButton *renew = dialogButton(win, QStringLiteral("Beléphet..."), "Bt_Belephet");
    QPushButton *cancel = dialogButton(win, QStringLiteral("Mégsem"), "Bt_Megsem");
    renew->setVisible(expired);
    QObject::connect(ok, &QPushButton::clicked, &win, [&f] { ONCLICK_OK(f); });
    QObject::connect(rights, &QPushButton::clicked, &win,
                     [&f] { f.rights->setText(JOGFELVISZ(f.rights->text(), f.login->text().trimmed())); });
    // ENABLELOGIN's result is ignored and the form stays open.
    QObject::connect(renew, &QPushButton::clicked, &win, [&f] { ENABLELOGIN(f.id, f.login->text().trimmed()); });
    QObject::connect(cancel, &QPushButton::clicked, &win, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ok, rights, renew, cancel})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(&win);
    layout->addLayout(fields);
    layout->addWidget(expiredNote);
    layout->addLayout(buttons);
    DEFAULTBUTTON(win, ok);
    // True only through ONCLICK_OK's accept, which follows a successful save.
    return ui::EXEC(win) == QDialog::Accepted;
}

bool ENABLELOGIN(const QString &id, const QString &login)
{
    // If the question is declined, nothing changes.
    if (!ui::QUESTION(QStringLiteral("A felhasználó már több mint 100 napja nem lépett be.\r\nEngedélyezi a "
                                     "felhasználó bejelentkezését?\r\nEngedélyezés után a felhasználónak 5 napja van, "
                                     "hogy belépjen."),
                      QStringLiteral("Kérdés")))
        return false;
    // pw_update is set to 95 days before today. The id is reduced to a number, as in idCondition.
    Result r = SQL("UPDATE users SET pw_update=(DATE_ADD(CURDATE(), INTERVAL -95 DAY)) WHERE id="
                   + std::to_string(id.toLongLong()));
    if (r.NETERR()) {
        ui::MSGBOX("A mentés nem sikerült! " + QString::fromStdString(r.errorText()), QStringLiteral("Hiba"),
                   ui::Icon::Error);
        return false;
    }
    ui::MSGBOX(QStringLiteral("A felhasználónak 5 napja van, hogy belépjen. Belépés után jelszót kell módosítania."));
    // The event is logged only after the update succeeded.
    ESEMENYNAPLO("Users", ("100 napon túl belépett (" + login + ") felhasználó bejelentkezésének engedélyezése.")
                              .toStdString());
    return true;
}

}  // namespace kelvos
