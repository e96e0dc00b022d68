// A new user's way in: the administrator of a fresh installation logs in
// with the initial password, adds a clerk, and the clerk logs in for the
// first time, is made to choose a strong password, and logs in with it.
#include "admin/users.h"
#include "platform/os.h"
#include "shell/jogosultsag.h"
#include "shell/login.h"
#include "shell/users.h"
#include "tests/shell/shell_fixture.h"

#include <QRadioButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

struct FirstLogin : ShellTest {
    FirstLogin()
    {
        serverListOfTheTestDatabase();
        SZERVERLISTAFRISSIT();
        // What the launcher sets up: an administrator who must change the password at first login.
        admin::NewUser boss{"admin", "admin", "Rendszergazda", "", "00110011", true, false};
        EXPECT_EQ(admin::addUser({serverSocket(), "root", ""}, db.name(), boss), "");
    }
};

void loginWindow(const QString &name, const QString &password)
{
    scripted().modals.push_back([=](QDialog &w) {
        type(w, "Text_Nev", name);
        type(w, "Text_Pw", password);
        click(w, "Bt_Belepek");
        return w.result();
    });
}

// The password change window: each attempt is old, new, repeated; the last one decides.
void passwordWindow(const std::vector<QStringList> &attempts, bool cancelAtEnd = false)
{
    scripted().modals.push_back([=](QDialog &w) {
        for (const QStringList &a : attempts) {
            type(w, "Text_Regi", a[0]);
            type(w, "Text_Uj", a[1]);
            type(w, "Text_Uj2", a[2]);
            click(w, "Bt_Ok");
        }
        if (cancelAtEnd)
            click(w, "Bt_Megsem");
        return w.result();
    });
}

}  // namespace

TEST_F(FirstLogin, AdministratorAddsAClerkWhoChoosesAPasswordAtFirstLogin)
{
    // The administrator's first login.
    loginWindow("admin", "admin");
    passwordWindow({{"admin", "Admin-2024x", "Admin-2024x"}});
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_EQ(G.AUSER.login, "admin");
    EXPECT_EQ(G.AUSER.admin, 1);

    // The clerk is added in the users' window, after the administrator re-confirms.
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "SudoPassword");
        type(w, "Text_Jelszo", "Admin-2024x");
        click(w, "Bt_Mehet");
        return w.result();
    });
    scripted().modals.push_back([](QDialog &users) {
        scripted().modals.push_back([](QDialog &form) {
            type(form, "Text_UserNev", "kati");
            type(form, "Text_Jelszo", "Kezdo-2024");
            type(form, "Text_TeljesNev", "Kiss Katalin");
            type(form, "Text_Gepnev", QString::fromStdString(computerName()));
            scripted().modals.push_back([](QDialog &rights) {
                rights.findChild<QRadioButton *>("Radio1_1")->setChecked(true);
                rights.findChild<QRadioButton *>("Radio2_1")->setChecked(true);
                click(rights, "Bt_Mentem");
                return rights.result();
            });
            click(form, "Bt_Jogok");
            click(form, "Bt_Ok");
            return form.result();
        });
        click(users, "Bt_UjFelhasznalo");
        EXPECT_EQ(joined(gridColumn(*users.findChild<QTableWidget *>("Grid_Users"), 1)), "admin | kati");
        return 0;
    });
    USERS();
    LOGOUT();

    // The clerk's first login: the password the administrator gave works once;
    // a weak new one is refused, a cancelled change is demanded again.
    scripted().log.clear();
    loginWindow("kati", "Kezdo-2024");
    passwordWindow({{"Kezdo-2024", "kati1234", "kati1234"}}, true);
    passwordWindow({{"Kezdo-2024", "Kati-Uj-2024", "Kati-Uj-2024"}});
    ASSERT_TRUE(LOGINABLAK());
    const QString welcome = "msg:Üdvözöllek a Kelvos programban!:A kezdeti jelszavad meg kell változtatni!";
    EXPECT_EQ(joined(scripted().log.filter("msg:")),
              joined({welcome, "msg::A jelszónak nagybetűt is kell tartalmaznia!", welcome,
                      "msg::A jelszó meg lett változtatva!"}));
    EXPECT_EQ(G.AUSER.login, "kati");
    EXPECT_EQ(JOGOSULT(1), 1) << "invoicing on the clerk's own computer";
    EXPECT_EQ(JOGOSULT(2), 1);
    LOGOUT();

    // From now on the new password lets the clerk in without questions; the old one does not.
    scripted().log.clear();
    loginWindow("kati", "Kezdo-2024");
    EXPECT_FALSE(LOGINABLAK());
    loginWindow("kati", "Kati-Uj-2024");
    ASSERT_TRUE(LOGINABLAK());
    EXPECT_EQ(joined(scripted().log.filter("msg:")), "msg::Sikertelen belépés!");

    EXPECT_EQ(sqlText("SELECT GROUP_CONCAT(CONCAT(user, ':', modul) ORDER BY id SEPARATOR ' ') FROM system_events"),
              "admin:Login admin:JelszoCsere admin:Users admin:Jogosultság admin:Logout kati:Login kati:JelszoCsere "
              "kati:Logout kati:Login");
}
