// The login: the server list on first start, the server choice, the check of
// name and password, the password-age rules and logout.
#include "shell/login.h"
#include "data/connection.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFileInfo>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Every test of this fixture starts after serverListOfTheTestDatabase has written its entry and
// SZERVERLISTAFRISSIT has reloaded the list. This order matters because the refresh reads what was
// written, so the login window and SZERVERINFO see the test server.
struct Login : ShellTest {
    Login()
    {
        serverListOfTheTestDatabase();
        SZERVERLISTAFRISSIT();
    }
};

// This fixture skips the server-list setup of Login, so the first-start test can assert that no
// server file exists yet.
struct LoginFirstStart : ShellTest {};

// kFailed and kChanged are bare message texts, compared against scripted().messages. In the log
// they appear with a "msg::" prefix, which the tests add where needed.
const QString kFailed = QStringLiteral("Sikertelen belépés!");
const QString kChanged = QStringLiteral("A jelszó meg lett változtatva!");
// Unlike kFailed, this is a whole log line: the "msg:" prefix, then the title, a colon, then the
// text.
const QString kWelcome = QStringLiteral("msg:Üdvözöllek a Kelvos programban!:A kezdeti jelszavad meg kell változtatni!");
// This log line for a password older than 90 days carries the title "Üzenet", and a CRLF splits
// its two lines.
const QString kTooOld =
    QStringLiteral("msg:Üzenet:A jelszavad meg kell változtatni!\r\n(Több mint 90 napja változtattad meg utoljára!)");

QString expiresIn(int days)
{
    // This builds the log line of the expiry warning. For example, expiresIn(10) is the line
    // expected at a password age of 80 days, and expiresIn(0) the one at 90.
    return "msg::Jelszava " + QString::number(days)
           + " nap múlva lejár. Kérem, ne felejtse el megváltoztatni!\r\n(Admin menü / Jelszó módosítás)";
}

// The login window: types the name and the password and presses "Belépek".
void typeLogin(const QString &name, const QString &password)
{
    // Each call queues one handler, and the next modal dialog the code opens is handed to it. The
    // capture is by value because the handler runs later, inside LOGINABLAK, after this function
    // has returned. Its return value becomes the dialog's result.
    scripted().modals.push_back([=](QDialog &w) {
        // This check reports a handler consumed by the wrong window, such as a queue out of step
        // with the dialogs that actually open.
        EXPECT_EQ(w.objectName(), "Login");
        type(w, "Text_Nev", name);
        type(w, "Text_Pw", password);
        click(w, "Bt_Belepek");
        return w.result();
    });
}

// The password change window: the old password and a new one twice, then "OK" or "Mégsem".
void changePassword(const QString &old, const QString &fresh, bool confirm = true)
{
    // This handler is queued the same way as in typeLogin. A forced change queued without a
    // matching login handler in front of it would reach the wrong window.
    scripted().modals.push_back([=](QDialog &w) {
        EXPECT_EQ(w.objectName(), "JelszoForm");
        type(w, "Text_Regi", old);
        type(w, "Text_Uj", fresh);
        type(w, "Text_Uj2", fresh);
        // When confirm is false, the handler presses Mégsem. The tests use this to see the forced
        // change demanded again.
        click(w, confirm ? "Bt_Ok" : "Bt_Megsem");
        return w.result();
    });
}

QStringList shownMessages()
{
    // Only log lines that start with "msg:" are kept, so "ask:" and "exec:" entries never enter
    // the comparisons.
    return scripted().log.filter(QRegularExpression("^msg:"));
}

std::string days(const std::string &login, const char *column)
{
    // This returns the day count since the date in the column as text, for example "0" when the
    // date is today. The column name is pasted in as it is, while the login is quoted with
    // sqlQuote.
    return sqlText("SELECT DATEDIFF(CURDATE(), " + std::string(column) + ") FROM users WHERE usernev=" + sqlQuote(login));
}

}  // namespace

TEST_F(LoginFirstStart, CreatesTheServerListWithLocalhost)
{
    const QString path = homePath("Rendszer\\Server.Dbf");
    ASSERT_FALSE(QFileInfo::exists(path));
    // On first start the combo must hold exactly one entry, "Localhost", before the window is
    // cancelled.
    scripted().modals.push_back([](QDialog &w) {
        auto *servers = find<QComboBox>(w, "Server_Combo");
        EXPECT_EQ(servers->count(), 1);
        EXPECT_EQ(servers->currentText(), "Localhost");
        click(w, "Bt_Megsem");
        return w.result();
    });
    LOGIN();  // the empty host reaches no server here: no message, nobody can log in
    EXPECT_TRUE(shownMessages().isEmpty()) << joined(shownMessages());
    EXPECT_TRUE(G.AUSER.login.empty());

    ASSERT_TRUE(QFileInfo::exists(homePath("Rendszer\\Server.Dbf")));  // found whatever the case of its extension
    std::vector<ServerEntry> list = readServerTable();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "1");
    EXPECT_EQ(list[0].name, "Localhost");
    // Concatenating the four fields checks that host, database, user and password are all empty at
    // once.
    EXPECT_EQ(list[0].host + list[0].database + list[0].user + list[0].password, "");

    // A later start keeps the list as it is.
    ASSERT_EQ(saveServerEntry({0, {}, "Második", "10.0.0.2", "kelvos", "u", "p"}), "");
    // Calling this with the file already present must return true and keep both rows. The ids are
    // text, with the added row getting "2".
    EXPECT_TRUE(ensureServerTable());
    list = readServerTable();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Második");
    EXPECT_EQ(list[1].id, "2");
}

TEST_F(Login, ServerChoiceSetsTheEnvironmentAndLoadsWhoMayLogIn)
{
    // Of these five users, "regi" (200 days) and "tiltott" (created with two extra zero arguments)
    // are the ones expected to be missing from the loaded login list below.
    addUser("kati", "Kati-2024a", 10);
    addUser("bela", "Bela-2024a", 199);
    addUser("regi", "Regi-2024a", 200);  // not changed within 200 days
    addUser("tiltott", "Tilt-2024a", 10, 0, 0);
    addUser("uj", "Uj-2024a", std::nullopt);

    G.CPRODDATABASE = db.name() + "  ";  // the production name, trailing blanks apart
    // Position 1 is the test server from the fixture. Its database name equals the production name
    // once trailing blanks are ignored, so G.LDEV stays false.
    SZERVERINFO(1);
    EXPECT_FALSE(G.LDEV);
    EXPECT_EQ(G.CSERVER, socketLink);
    EXPECT_EQ(G.CDATABASE, db.name());
    EXPECT_EQ(G.CUSER, "root");
    QStringList names;
    // The names are tried in alphabetical order, so the joined result can be compared as one
    // string.
    for (const char *login : {"bela", "kati", "regi", "tiltott", "uj"})
        if (LOGINUSER(login))
            names << login;
    EXPECT_EQ(joined(names), "bela | kati | uj");
    EXPECT_EQ(LOGINUSER("kati")->rights, "00110021");
    EXPECT_EQ(LOGINUSER("kati")->machine, "GEP1");

    G.CPRODDATABASE = "pardeno_prod";  // any other name is a test database
    SZERVERINFO(1);
    EXPECT_TRUE(G.LDEV);
    EXPECT_TRUE(shownMessages().isEmpty()) << joined(shownMessages());

    // Whoever is not in the list cannot log in, with the right password too.
    for (const char *login : {"regi", "tiltott"}) {
        scripted().messages.clear();
        // The password is rebuilt from the login. "regi" gives "R" + "egi" + "-2024a" =
        // "Regi-2024a", and "tiltott" gives "Tilt-2024a", both exactly as the users were added.
        typeLogin(login, QString(login).left(1).toUpper() + QString(login).mid(1, 3) + "-2024a");
        EXPECT_FALSE(LOGINABLAK()) << login;
        EXPECT_EQ(joined(scripted().messages), joined({kFailed})) << login;
    }
}

TEST_F(Login, EmptyListsAndUnreachableServersAreReported)
{
    // No user on the server.
    SZERVERINFO(1);
    EXPECT_EQ(joined(scripted().messages), "Üres a szerveren a felhasználó lista!");

    // A server that refuses the login says nothing; a missing database says so once.
    addUser("kati", "Kati-2024a");
    // This entry points at the right database with an unknown user, so the server refuses the
    // connection.
    ASSERT_EQ(saveServerEntry({0, {}, "Elutasít", socketLink, db.name(), "nincsilyen", "x"}), "");
    // This entry has a valid user but names a database that does not exist.
    ASSERT_EQ(saveServerEntry({0, {}, "Hiányzó", socketLink, "nincs_ilyen_db", "root", ""}), "");
    SZERVERLISTAFRISSIT();
    ASSERT_EQ(SZERVERLISTA().size(), 3u);  // by name: Elutasít, Hiányzó, Teszt
    struct Case {
        int position;
        QStringList messages;
        bool reached;
    };
    // Positions follow the sorted names: 1 is the refusing server (no message, no connection), 2
    // is the missing database (one message), and 3 is the test server (connected).
    const Case cases[] = {{1, {}, false}, {2, {"Adatbázis nincs_ilyen_db nem létezik!"}, false}, {3, {}, true}};
    for (const Case &c : cases) {
        scripted().messages.clear();
        SZERVERINFO(c.position);
        EXPECT_EQ(joined(scripted().messages), joined(c.messages)) << c.position;
        // A null G.OSERVER and a closed one both count as not reached.
        ASSERT_EQ(G.OSERVER && G.OSERVER->isOpen(), c.reached) << c.position;
        if (c.reached) {
            EXPECT_TRUE(LOGINUSER("kati"));
        }
    }

    // Changing the choice in the login window reconnects.
    scripted().messages.clear();
    scripted().modals.push_back([](QDialog &w) {
        auto *servers = find<QComboBox>(w, "Server_Combo");
        // The window opens on the first entry, whose connection failed.
        EXPECT_EQ(servers->itemText(0), "Elutasít");
        EXPECT_FALSE(G.OSERVER && G.OSERVER->isOpen());
        // Index 2 is the test server. The change of selection reconnects at once and loads the
        // users before any login is tried.
        servers->setCurrentIndex(2);
        EXPECT_TRUE(G.OSERVER && G.OSERVER->isOpen());
        EXPECT_TRUE(LOGINUSER("kati"));
        // Cancelling makes LOGINABLAK return false, which the line below checks.
        click(w, "Bt_Megsem");
        return w.result();
    });
    EXPECT_FALSE(LOGINABLAK());

    // Nothing in the server list.
    for (const ServerEntry &e : readServerTable())
        ASSERT_TRUE(deleteServerEntry(e.record));
    // With the table emptied and the list reloaded, position 1 no longer exists and the
    // empty-table message is expected.
    SZERVERLISTAFRISSIT();
    scripted().messages.clear();
    SZERVERINFO(1);
    EXPECT_EQ(joined(scripted().messages), "Üres az adatbázis szerverek tábla!");
}

TEST_F(Login, NameIsTrimmedButNotCaseFoldedAndOnlyAMatchBecomesTheUser)
{
    addUser("kati", "Kati-2024a", 10);
    // Moving modositva three days back lets the test show afterwards that a login leaves this
    // column alone.
    SQL("UPDATE users SET modositva=DATE_SUB(NOW(), INTERVAL 3 DAY)");
    scripted().modals.push_back([](QDialog &w) {
        auto *name = find<QLineEdit>(w, "Text_Nev");
        auto *password = find<QLineEdit>(w, "Text_Pw");
        EXPECT_EQ(name->maxLength(), 30);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);

        // Empty boxes: nothing happens.
        click(w, "Bt_Belepek");
        // A name with an empty password also does nothing, and no message is shown.
        name->setText("kati");
        click(w, "Bt_Belepek");
        EXPECT_TRUE(scripted().messages.isEmpty());

        struct Attempt {
            const char *name, *password;
        };
        // These attempts cover a name differing only in case, a wrong password and a prefix of the
        // name. Each must fail.
        for (const Attempt a : {Attempt{"Kati", "Kati-2024a"}, Attempt{"kati", "rossz"}, Attempt{"kat", "Kati-2024a"}}) {
            // G.AUSER is preset to someone else, so the check proves that a failure clears it
            // rather than leaving the old user in place.
            G.AUSER = {1, "elozo", "x", "", "", 0};
            scripted().messages.clear();
            name->setText(a.name);
            password->setText(a.password);
            click(w, "Bt_Belepek");
            EXPECT_EQ(joined(scripted().messages), joined({kFailed})) << a.name << " " << a.password;
            // A failed attempt clears both boxes.
            EXPECT_EQ(name->text() + password->text(), "");
            EXPECT_TRUE(G.AUSER.login.empty() && G.AUSER.hash.empty()) << "failed check leaves no user";
        }

        scripted().messages.clear();
        name->setText("  kati   ");
        password->setText("Kati-2024a ");
        // Bt_Mutasd shows the password exactly as typed, trailing blank included. The login that
        // follows still succeeds with blanks around the name.
        click(w, "Bt_Mutasd");
        EXPECT_EQ(joined(scripted().messages), "Kati-2024a ");
        scripted().messages.clear();
        emit password->returnPressed();  // Enter in the password box logs in too
        return w.result();
    });
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_TRUE(scripted().messages.isEmpty()) << joined(scripted().messages);
    EXPECT_EQ(G.AUSER.login, "kati");
    EXPECT_EQ(G.AUSER.rights, "00110021");

    // The session started: company data, the login event, the login time.
    ASSERT_EQ(G.CEGTOMB.size(), 6);
    // The first of the six company entries must match the company name stored in the rendszer
    // table.
    EXPECT_EQ(G.CEGTOMB[0].toStdString(), sqlText("SELECT Ertek FROM rendszer WHERE Azonositonev='CegNev'"));
    EXPECT_EQ(sqlText("SELECT CONCAT(modul, '/', msg, '/', user, '/', type) FROM system_events"),
              "Login/Bejelentkezés/kati/default");
    EXPECT_EQ(days("kati", "last_login"), "0");
    EXPECT_EQ(days("kati", "modositva"), "3") << "a login is no change of the user";
    // The session variable @username is set on the connection to the login name.
    EXPECT_EQ(sqlText("SELECT @username"), "kati");
}

TEST_F(Login, PasswordAgeWarnsFromEightyDaysAndForcesAChangeFromNinety)
{
    struct Case {
        std::optional<int> age;
        QStringList messages;
        bool forced;
    };
    // The age is the number of days since the last change. From 80 to 89 days the warning counts
    // down 90 minus the age. At 90 days both the zero-day warning and the forced change appear. At
    // 150 days only the forced change appears. A user with no change date at all gets the welcome
    // message.
    const Case cases[] = {
        {79, {}, false},
        {80, {expiresIn(10)}, false},
        {85, {expiresIn(5)}, false},
        {89, {expiresIn(1)}, false},
        {90, {expiresIn(0), kTooOld, "msg::" + kChanged}, true},
        {150, {kTooOld, "msg::" + kChanged}, true},
        {std::nullopt, {kWelcome, "msg::" + kChanged}, true},
    };
    for (const Case &c : cases) {
        // The login is built from the age, giving u79, u150 and unull, so each case has a user of
        // its own.
        const std::string login = "u" + (c.age ? std::to_string(*c.age) : std::string("null"));
        addUser(login, "Regi-jelszo1", c.age);
        scripted().log.clear();
        typeLogin(QString::fromStdString(login), "Regi-jelszo1");
        // Only the forced cases open the change window, so only they get a queued handler.
        if (c.forced)
            changePassword("Regi-jelszo1", "Uj-jelszo2");
        ASSERT_TRUE(LOGINABLAK()) << login;
        EXPECT_EQ(G.AUSER.login, login);
        EXPECT_EQ(joined(shownMessages()), joined(c.messages)) << login;
        // The change date is reset to today only by a forced change. Otherwise it keeps its age,
        // for example "85".
        EXPECT_EQ(days(login, "pw_update"), c.forced ? "0" : std::to_string(*c.age)) << login;
        EXPECT_EQ(days(login, "last_login"), "0") << login;
    }
}

TEST_F(Login, CancellingTheForcedChangeAsksAgain)
{
    addUser("uj", "Kezdo-jelszo1", std::nullopt);
    typeLogin("uj", "Kezdo-jelszo1");
    // Each cancel shows the welcome message again and reopens JelszoForm, which the three "exec"
    // lines counted below prove.
    changePassword("Kezdo-jelszo1", "Uj-jelszo2", false);
    changePassword("Kezdo-jelszo1", "Uj-jelszo2", false);
    changePassword("Kezdo-jelszo1", "Uj-jelszo2");
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_EQ(joined(shownMessages()), joined({kWelcome, kWelcome, kWelcome, "msg::" + kChanged}));
    EXPECT_EQ(scripted().log.filter("exec:JelszoForm").size(), 3);
    EXPECT_EQ(days("uj", "pw_update"), "0");
    // The stored hash of the session user is the salted hash of the new password.
    EXPECT_EQ(G.AUSER.hash, SHA512SALT("Uj-jelszo2"));
}

TEST_F(Login, LogoutWritesItsEventAndClosesTheConnection)
{
    addUser("kati", "Kati-2024a");
    loggedIn("kati");
    LOGOUT();
    // Logging out clears the connection.
    EXPECT_FALSE(G.OSERVER);
    LOGOUT();  // a second logout (the main window closing after a failed statement) writes nothing more
    EXPECT_EQ(sqlText("SELECT GROUP_CONCAT(CONCAT(modul, '/', msg, '/', user)) FROM system_events"),
              "Logout/Kijelentkezés/kati");
}

// The login reads the typed name's row when "Belépek" is pressed: a user
// disabled or given a new password meanwhile is judged by the row as it is then.
TEST_F(Login, TheRowIsReadAtTheMomentOfTheLogin)
{
    addUser("kati", "Kati-2024a");
    addUser("bela", "Bela-2024a");
    scripted().modals.push_back([](QDialog &w) {
        // Both rows are changed while the login window is already open, after the login list was
        // loaded.
        SQL("UPDATE users SET enabled=0 WHERE usernev='kati'");
        SQL("UPDATE users SET jelszo=" + sqlQuote(SHA512SALT("Bela-2025b")) + " WHERE usernev='bela'");
        type(w, "Text_Nev", "kati");
        type(w, "Text_Pw", "Kati-2024a");
        click(w, "Bt_Belepek");
        // kati is now disabled, so the correct old password fails.
        EXPECT_EQ(joined(scripted().messages), joined({kFailed}));
        type(w, "Text_Nev", "bela");
        type(w, "Text_Pw", "Bela-2025b");
        click(w, "Bt_Belepek");
        return w.result();
    });
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_EQ(G.AUSER.login, "bela");
}

// Names and passwords as long as the user register takes them.
TEST_F(Login, BoxesTakeTheFullLengthOfTheUserRegister)
{
    // Both values are 30 characters long, since "Aa1" plus 27 letters makes 30.
    const std::string name(30, 'n'), password = "Aa1" + std::string(27, 'x');
    addUser("rovid", password);
    // The user is added under a short name and then renamed in SQL to the 30-character one.
    SQL("UPDATE users SET usernev=" + sqlQuote(name) + " WHERE usernev='rovid'");
    scripted().modals.push_back([&](QDialog &w) {
        type(w, "Text_Nev", QString::fromStdString(name));
        type(w, "Text_Pw", QString::fromStdString(password));
        EXPECT_TRUE(find<QLineEdit>(w, "Text_Pw")->toolTip().contains("30"));
        click(w, "Bt_Belepek");
        return w.result();
    });
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_TRUE(scripted().messages.isEmpty()) << joined(scripted().messages);
    EXPECT_EQ(G.AUSER.login, name);
}

TEST_F(Login, AServerThatCannotBeReachedIsNamedWithTheReason)
{
    for (const ServerEntry &e : readServerTable())
        ASSERT_TRUE(deleteServerEntry(e.record));
    // Port 1 on the loopback address is the only server left in the list, and nothing answers
    // there.
    ASSERT_EQ(saveServerEntry({0, {}, "Leállt", "127.0.0.1:1", db.name(), "root", ""}), "");
    SZERVERLISTAFRISSIT();
    typeLogin("kati", "Kati-2024a");
    EXPECT_FALSE(LOGINABLAK());
    ASSERT_EQ(scripted().messages.size(), 1) << joined(scripted().messages);
    const QString shown = scripted().messages[0];
    EXPECT_TRUE(shown.startsWith("A szerver nem érhető el: 127.0.0.1:1\n")) << shown.toStdString();
    // Whatever follows the first line, trimmed, must be longer than five characters.
    EXPECT_GT(shown.section('\n', 1).trimmed().size(), 5) << "the client library's reason follows";
}

// Enter in the password box logs in; in the last box of the password change it presses "OK".
TEST_F(Login, EnterSubmitsTheLoginAndThePasswordChange)
{
    addUser("uj", "Kezdo-jelszo1", std::nullopt);
    const auto enter = [](QDialog &w, const char *box) {
        // A Return key press is sent straight to the box, with no button clicked.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(find<QLineEdit>(w, box), &key);
    };
    scripted().modals.push_back([&](QDialog &w) {
        type(w, "Text_Nev", "uj");
        type(w, "Text_Pw", "Kezdo-jelszo1");
        enter(w, "Text_Pw");
        return w.result();
    });
    scripted().modals.push_back([&](QDialog &w) {
        EXPECT_EQ(w.objectName(), "JelszoForm");
        type(w, "Text_Regi", "Kezdo-jelszo1");
        type(w, "Text_Uj", "Uj-jelszo2");
        type(w, "Text_Uj2", "Uj-jelszo2");
        enter(w, "Text_Uj2");
        // Pressing Enter in the last box of the change window accepts the dialog.
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
        return w.result();
    });
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_EQ(joined(shownMessages()), joined({kWelcome, "msg::" + kChanged}));
    EXPECT_EQ(G.AUSER.hash, SHA512SALT("Uj-jelszo2"));
}
