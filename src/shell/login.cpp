// The login window over the local server list, the check of name and
// password, the start of the session with its password-age rules, and logout.
#include "shell/login.h"

#include "data/bproci.h"
#include "data/connection.h"
#include "data/eventlog.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "shell/jelszocsere.h"
#include "shell/rendszer.h"
#include "shell/start.h"
#include "shell/szerverek.h"
#include "shell/windowcolours.h"

#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace kelvos {

namespace {

std::vector<ServerEntry> g_servers;
QPointer<QDialog> g_login;

// The longest login name and password the user register takes (users.usernev
// and the password box of the user form).
constexpr int kLoginLength = 30;
constexpr int kPasswordLength = 30;

// Who may log in: enabled, with a password changed within 200 days or never.
const char *const kMayLogIn = "enabled=1\tAND ( (pw_update>(DATE_ADD(CURDATE(), INTERVAL -200 DAY))) "
                              "OR (pw_update IS NULL) )";

template <typename T>
T *control(const char *name)
{
    return g_login ? g_login->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void focusControl(const char *name)
{
    if (auto *box = control<QLineEdit>(name))
        box->setFocus();
}

void fillServerCombo()
{
    auto *combo = control<QComboBox>("Server_Combo");
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const ServerEntry &e : g_servers)
        combo->addItem(QString::fromStdString(e.name));
    combo->setCurrentIndex(g_servers.empty() ? -1 : 0);
}

bool connected()
{
    return G.OSERVER && G.OSERVER->isOpen();
}

// The chosen server as the messages name it.
QString serverName()
{
    const std::string host = trim(G.CSERVER);
    return QString::fromStdString(host.empty() ? std::string("localhost") : host);
}

// A login needs the server. When the choice did not reach it, one more try
// (it may be up again) and otherwise the reason the client library gives.
bool serverReached()
{
    if (connected())
        return true;
    std::string reason;
    try {
        const auto probe = Connection::open(G.CSERVER, G.CUSER, G.CPASSWORD, G.CDATABASE);
        reason = probe->errorFlag() ? probe->errorText() : std::string();
    } catch (const std::exception &e) {
        reason = e.what();
    }
    if (reason.empty()) {
        const auto *combo = control<QComboBox>("Server_Combo");
        SZERVERINFO(combo ? combo->currentIndex() + 1 : 1);
        if (connected())
            return true;
    }
    ui::MSGBOX("A szerver nem érhető el: " + serverName() + "\n" + QString::fromStdString(reason),
               QStringLiteral("Bejelentkezés"), ui::Icon::Error);
    return false;
}

void refuseLogin()
{
    G.AUSER = LoggedUser();
    ui::MSGBOX(QStringLiteral("Sikertelen belépés!"));
    for (const char *name : {"Text_Nev", "Text_Pw"})
        if (auto *box = control<QLineEdit>(name))
            box->clear();
    focusControl("Text_Nev");
}

std::string userCondition()
{
    return "id=" + NUMTEXT(G.AUSER.id);
}

// Days since the last password change; nothing when it was never changed.
std::optional<long long> passwordAge()
{
    Result r = SQL("SELECT pw_update, DATEDIFF(CURDATE(), pw_update) AS kor FROM users WHERE " + userCondition());
    const Row row = r.GETROW(1);
    if (r.LASTREC() == 0 || row.FIELDGET("pw_update").isNil() || !row.FIELDGET("pw_update").date().isValid())
        return std::nullopt;
    return row.FIELDGET("kor").integer();
}

// The warning before the password expires, and the forced change once it has:
// the desk is reached only with a password changed less than 90 days ago.
void enforcePasswordAge()
{
    std::optional<long long> age = passwordAge();
    if (age && *age >= 80 && *age <= 90)
        ui::MSGBOX("Jelszava " + QString::number(90 - *age)
                   + " nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\r\n(Admin menü / Jelszó módosítás)");
    while (!age || *age >= 90) {
        if (!age)
            ui::MSGBOX(QStringLiteral("A kezdeti jelszavad meg kell változtatni!"),
                       QStringLiteral("Üdvözöllek a Kelvos programban!"));
        else
            ui::MSGBOX(QStringLiteral("A jelszavad meg kell változtatni!\r\n(Több mint 90 napja változtattad meg utoljára!)"),
                       QStringLiteral("Üzenet"));
        JELSZOCSERE();
        age = passwordAge();
    }
}

void startSession()
{
    G.LSUDO = false;
    SQL("SET @username=" + sqlQuote(G.AUSER.login));
    SQLTOMBTOLT("1");
    ESEMENYNAPLO("Login", "Bejelentkezés");
    enforcePasswordAge();
    // A login is no change of the user's data: "modositva" keeps its time.
    SQL("UPDATE users SET last_login=NOW(), modositva=modositva WHERE " + userCondition());
}

QLabel *whiteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    paintWindow(*label, G.CHATTER, Qt::white);
    return label;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

void buildLoginWindow(QDialog &win)
{
    win.setObjectName("Login");
    win.setWindowTitle(QStringLiteral("Bejelentkezés a programba"));
    win.resize(500, 360);
    paintWindow(win, G.CHATTER, Qt::white);

    auto *title = new QLabel(QStringLiteral("Bejelentkezés"), &win);
    title->setObjectName("Label_Bejelentkezes");
    QFont algerian(QStringLiteral("Algerian"), 12, QFont::Bold);
    title->setFont(algerian);
    paintWindow(*title, {71, 89, 135}, QColor(255, 255, 0));

    auto *servers = new QComboBox(&win);
    servers->setObjectName("Server_Combo");
    auto *name = new QLineEdit(&win);
    name->setObjectName("Text_Nev");
    name->setMaxLength(kLoginLength);
    auto *password = new QLineEdit(&win);
    password->setObjectName("Text_Pw");
    password->setMaxLength(kPasswordLength);
    password->setEchoMode(QLineEdit::Password);
    password->setToolTip(QStringLiteral("Adja meg a jelszavát! (Max: %1 karakter)").arg(kPasswordLength));

    auto *editServers = button(QStringLiteral("+/- Szerver"), "Bt_Szerver", &win);
    auto *enter = button(QStringLiteral("Belépek"), "Bt_Belepek", &win);
    enter->setDefault(true);  // Enter in either box logs in (below)
    auto *cancel = button(QStringLiteral("Mégsem"), "Bt_Megsem", &win);
    auto *show = button(QStringLiteral("Mutasd a jelszót"), "Bt_Mutasd", &win);

    auto *grid = new QGridLayout;
    grid->addWidget(whiteLabel(QStringLiteral("Szerver:"), &win), 0, 0);
    grid->addWidget(servers, 0, 1);
    grid->addWidget(editServers, 0, 2);
    grid->addWidget(whiteLabel(QStringLiteral("Neve:"), &win), 1, 0);
    grid->addWidget(name, 1, 1);
    grid->addWidget(whiteLabel(QStringLiteral("Jelszava:"), &win), 2, 0);
    grid->addWidget(password, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {enter, cancel, show})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    QObject::connect(servers, &QComboBox::currentIndexChanged, &win, [](int index) { SZERVERINFO(index + 1); });
    QObject::connect(editServers, &QPushButton::clicked, &win, [] { SZERVEREK(); });
    QObject::connect(name, &QLineEdit::returnPressed, &win, [] { LOGINSTART(); });
    QObject::connect(password, &QLineEdit::returnPressed, &win, [] { LOGINSTART(); });
    QObject::connect(enter, &QPushButton::clicked, &win, [] { LOGINSTART(); });
    QObject::connect(cancel, &QPushButton::clicked, &win, &QDialog::reject);
    QObject::connect(show, &QPushButton::clicked, &win, [password] { ui::MSGBOX(password->text()); });
}

}  // namespace

const std::vector<ServerEntry> &SZERVERLISTA()
{
    return g_servers;
}

std::optional<LoggedUser> LOGINUSER(const std::string &name)
{
    // The server compares without regard to letter case and trailing blanks;
    // the login name must match exactly apart from surrounding blanks.
    Result r = SQL("SELECT id, usernev, jelszo, gepnev, jog, admin FROM users WHERE usernev=" + sqlQuote(trim(name))
                   + " AND " + kMayLogIn + " ORDER BY id");
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        if (trim(HU_WIN(row.FIELDGET("usernev"))) == trim(name))
            return LoggedUser{row.num("id"), HU_WIN(row.FIELDGET("usernev")), HU_WIN(row.FIELDGET("jelszo")),
                              HU_WIN(row.FIELDGET("gepnev")), HU_WIN(row.FIELDGET("jog")), int(row.num("admin"))};
    }
    return std::nullopt;
}

void SZERVERLISTAFRISSIT()
{
    g_servers = readServerTable();
    if (g_login) {
        fillServerCombo();
        SZERVERINFO(1);
    }
}

void SZERVERINFO(int position)
{
    if (g_servers.empty()) {
        ui::MSGBOX(QStringLiteral("Üres az adatbázis szerverek tábla!"));
        return;
    }
    if (position < 1 || position > int(g_servers.size()))
        return;
    const ServerEntry &e = g_servers[size_t(position - 1)];
    G.CSERVER = e.host;
    G.CDATABASE = e.database;
    G.CUSER = e.user;
    G.CPASSWORD = e.password;
    G.LDEV = rtrim(G.CDATABASE) != rtrim(G.CPRODDATABASE);
    if (SQL_CONNECT()) {
        SQL_DATABASE_CONNECT();
        // A missing database closes the connection (with its message). Only the
        // number of users is read here: a login reads the one row it checks.
        if (connected() && SQL(std::string("SELECT COUNT(*) FROM users WHERE ") + kMayLogIn).GETROW(1).FIELDGET(1).num() == 0)
            ui::MSGBOX(QStringLiteral("Üres a szerveren a felhasználó lista!"));
    }
    focusControl("Text_Nev");
}

void LOGINSTART()
{
    auto *nameBox = control<QLineEdit>("Text_Nev");
    auto *passwordBox = control<QLineEdit>("Text_Pw");
    if (!nameBox || !passwordBox)
        return;
    const std::string name = trim(nameBox->text().toStdString());
    const std::string password = trim(passwordBox->text().toStdString());
    if (name.empty()) {
        nameBox->setFocus();
        return;
    }
    if (password.empty()) {
        passwordBox->setFocus();
        return;
    }
    if (!serverReached())
        return;
    // The row becomes the current user only once its password matched.
    const std::optional<LoggedUser> user = LOGINUSER(name);
    if (!user || SHA512SALT(password) != trim(user->hash)) {
        refuseLogin();
        return;
    }
    G.AUSER = *user;
    g_login->accept();
    startSession();
}

bool LOGINABLAK()
{
    QDialog win(FOABLAK());
    buildLoginWindow(win);
    g_login = &win;
    fillServerCombo();
    SZERVERINFO(1);  // the window's open event
    focusControl("Text_Nev");
    const bool accepted = ui::EXEC(win) == QDialog::Accepted;
    g_login = nullptr;
    return accepted && !G.AUSER.login.empty();
}

void LOGIN()
{
    setLogoutHook(LOGOUT);
    ensureServerTable();
    SZERVERLISTAFRISSIT();
    if (LOGINABLAK())
        PULT();
    else
        KILEP();
}

void LOGOUT()
{
    if (!G.AUSER.login.empty() && G.OSERVER && G.OSERVER->isOpen())
        ESEMENYNAPLO("Logout", "Kijelentkezés");
    SQL_LOGOUT();
}

}  // namespace kelvos
