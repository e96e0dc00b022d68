// User administration, the rights editor, the administrator re-confirmation
// and the own password change.
#include "shell/jelszocsere.h"
#include "shell/naplo.h"
#include "shell/rendszer.h"
#include "shell/sudo.h"
#include "shell/users.h"
#include "tests/shell/shell_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Tests the users window, the rights editor, the administrator password re-confirmation and the
// user's own password change against the database. The fixture creates an admin user whose
// password was set ten days earlier and logs it in, so each test starts with an administrator
// session. The helpers find the users grid and a row by login, run the window through the
// scripted() modal queue, and read back the system_events log and single users columns as text.
// Nested dialogs are scripted by queueing their callbacks before the click that opens them.
struct Users : ShellTest {
    Users()
    {
        addUser("admin", "Admin-2024a", 10);
        loggedIn("admin");
    }
};

// Column indexes of Grid_Users, in the order the window lays them out.
enum Column { kId, kLogin, kPassword, kFullName, kModified, kDelete, kExpired, kAdmin, kLastLogin, kChanged };

QTableWidget &usersGrid(QDialog &w)
{
    return *find<QTableWidget>(w, "Grid_Users");
}

int rowOf(QDialog &w, const QString &login)
{
    // The login column shows disabled users with a suffix, such as "bela (tiltott)", so such rows
    // must be looked up by that text; an absent login gives -1.
    return int(gridColumn(usersGrid(w), kLogin).indexOf(login));
}

// Runs the users' window; `inside` works in it.
void inUsersWindow(const std::function<void(QDialog &)> &inside)
{
    scripted().modals.push_back([inside](QDialog &w) {
        EXPECT_EQ(w.objectName(), "Form_Users");
        inside(w);
        return 0;
    });
    USERS();
}

std::string events()
{
    // All events in insertion order as module/message pairs joined with " | ", so a test checks
    // both their content and their order.
    return sqlText("SELECT GROUP_CONCAT(CONCAT(modul, '/', msg) ORDER BY id SEPARATOR ' | ') FROM system_events");
}

std::string userColumn(const std::string &login, const std::string &column)
{
    // column is put into the query as written, so callers can pass expressions such as DATEDIFF,
    // while login is quoted. NULL comes back as the text NULL, so a missing date is not mistaken
    // for an empty one.
    return sqlText("SELECT IFNULL(" + column + ", 'NULL') FROM users WHERE usernev=" + sqlQuote(login));
}

}  // namespace

TEST_F(Users, GridShowsEveryUserWithTheAgeOfThePassword)
{
    // The third argument is the password's age in days: kati's change date is checked as today
    // minus 201, and uj has no date at all.
    addUser("kati", "Kati-2024a", 201);
    addUser("uj", "Uj-2024abc", std::nullopt);
    addUser("tiltott", "Tilt-2024a", 5, 1, 0);
    SQL("UPDATE users SET last_login='2024-03-04 05:06:07' WHERE usernev='admin'");
    inUsersWindow([](QDialog &w) {
        const QTableWidget &grid = usersGrid(w);
        // Rows come in login order, and the disabled account carries its suffix.
        EXPECT_EQ(joined(gridColumn(grid, kLogin)), "admin | kati | tiltott (tiltott) | uj");
        // The password column shows a dash for every user and never the stored hash.
        EXPECT_EQ(joined(gridColumn(grid, kPassword)), "- | - | - | -");  // never the hash
        EXPECT_EQ(joined(gridColumn(grid, kDelete)), "X | X | X | X");
        // Expired is marked for the 201-day password and for the one with no date, but not for the
        // 10-day or 5-day ones.
        EXPECT_EQ(joined(gridColumn(grid, kExpired)), "- | X | - | X");
        EXPECT_EQ(joined(gridColumn(grid, kAdmin)), "- | - | admin | -");
        EXPECT_EQ(gridColumn(grid, kLastLogin)[0], "2024-03-04 05:06:07");
        // A user who never logged in shows a dash instead of a time.
        EXPECT_EQ(gridColumn(grid, kLastLogin)[1], "-");
        EXPECT_EQ(gridColumn(grid, kChanged)[1], QDate::currentDate().addDays(-201).toString("yyyy.MM.dd"));
        EXPECT_EQ(gridColumn(grid, kChanged)[3], "-");
        EXPECT_EQ(grid.item(0, kLogin)->foreground().color(), QColor(65, 105, 225));
        EXPECT_EQ(grid.item(2, kAdmin)->foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(grid.currentRow(), 0);
    });
    // Opening the window writes exactly one event.
    EXPECT_EQ(events(), "Users/Felhasználók karbantartása ablak betöltése");
}

TEST_F(Users, AdminCannotBeDeletedOthersOnlyAfterTheQuestion)
{
    addUser("kati", "Kati-2024a");
    const long long bela = addUser("bela", "Bela-2024a", 10, 0, 0);
    inUsersWindow([bela](QDialog &w) {
        QTableWidget &grid = usersGrid(w);
        // The admin row refuses deletion outright, without asking.
        emit grid.cellDoubleClicked(rowOf(w, "admin"), kDelete);
        EXPECT_EQ(joined(scripted().messages), "Admin nem törölhető!");

        // The answers are used in order: the question for kati is declined and the question for
        // bela is accepted.
        scripted().answers = {false, true};
        emit grid.cellDoubleClicked(rowOf(w, "kati"), kDelete);
        EXPECT_GE(rowOf(w, "kati"), 0) << "declined: still there";
        emit grid.cellDoubleClicked(rowOf(w, "bela (tiltott)"), kDelete);
        // The question shows the id and the login, separated by two spaces.
        EXPECT_EQ(scripted().log.filter("ask:").last(), "ask:Törlöd: " + QString::number(bela) + "  bela?");
        EXPECT_EQ(joined(gridColumn(grid, kLogin)), "admin | kati");
    });
    EXPECT_EQ(sqlText("SELECT GROUP_CONCAT(usernev ORDER BY usernev) FROM users"), "admin,kati");
    // Only the deletion that was carried out is logged.
    EXPECT_EQ(events(), "Users/Felhasználók karbantartása ablak betöltése | Felhasználók/Felhasználó törlés! Neve: bela");
}

TEST_F(Users, NewUserIsSavedWithHashRightsAndNoPasswordDate)
{
    inUsersWindow([](QDialog &w) {
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.objectName(), "Form1");
            EXPECT_EQ(form.windowTitle(), "Új tétel");
            // In new mode the login-renewal button is hidden and the rights field cannot be typed
            // into, so rights come only from the rights dialog.
            EXPECT_TRUE(find<QPushButton>(form, "Bt_Belephet")->isHidden());
            EXPECT_FALSE(find<QLineEdit>(form, "Text_Jogok")->isEnabled());
            EXPECT_EQ(find<QLineEdit>(form, "Text_Jelszo")->echoMode(), QLineEdit::Password);

            // Name, password and rights are required.
            type(form, "Text_UserNev", "kati");
            type(form, "Text_Jelszo", "Kezdo-1abc");
            // OK with empty rights is refused and the form stays open, which is why the same form
            // is filled in further below.
            click(form, "Bt_Ok");
            EXPECT_EQ(joined(scripted().messages), "A név, jelszó, jogok mezők nem lehetnek üresek!");

            scripted().modals.push_back([](QDialog &rights) {
                EXPECT_EQ(rights.objectName(), "Form_Jog");
                EXPECT_EQ(rights.windowTitle(), "Jogosultságok beállítása: kati");
                find<QRadioButton>(rights, "Radio1_1")->setChecked(true);
                find<QRadioButton>(rights, "Radio2_2")->setChecked(true);
                click(rights, "Bt_Mentem");
                return rights.result();
            });
            click(form, "Bt_Jogok");
            // Radio1_1 and Radio2_2 give 00110022: the number of each chosen button follows the
            // 001 and 002 prefixes.
            EXPECT_EQ(find<QLineEdit>(form, "Text_Jogok")->text(), "00110022");
            // The quote and the backslash are stored literally, as the teljesnev check after the
            // window shows.
            type(form, "Text_TeljesNev", "O'Brien Kati \\ Kft");
            type(form, "Text_Gepnev", "PULT-2");
            find<QCheckBox>(form, "Check_Admin")->setChecked(true);
            click(form, "Bt_Ok");
            return form.result();
        });
        click(w, "Bt_UjFelhasznalo");
        EXPECT_EQ(joined(gridColumn(usersGrid(w), kLogin)), "admin | kati");
    });
    EXPECT_EQ(userColumn("kati", "jelszo"), SHA512SALT("Kezdo-1abc"));
    EXPECT_EQ(userColumn("kati", "teljesnev"), "O'Brien Kati \\ Kft");
    EXPECT_EQ(userColumn("kati", "CONCAT(jog, '/', gepnev, '/', enabled, '/', admin)"), "00110022/PULT-2/1/1");
    // A new user gets no password date, like uj in the grid test, which the grid shows as expired.
    EXPECT_EQ(userColumn("kati", "pw_update"), "NULL");
    EXPECT_EQ(events(), "Users/Felhasználók karbantartása ablak betöltése | "
                        "Jogosultság/Jogosultság változtatás: kati Új jogosultság: 00110022");
}

TEST_F(Users, EditKeepsThePasswordAndRenewsAnExpiredLogin)
{
    // A 250-day-old password makes the form show the expired label and the renewal button.
    addUser("kati", "Kati-2024a", 250);
    const std::string hash = userColumn("kati", "jelszo");
    inUsersWindow([](QDialog &w) {
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(form.windowTitle(), "Módosít");
            EXPECT_EQ(find<QLineEdit>(form, "Text_UserNev")->text(), "kati");
            EXPECT_FALSE(find<QLineEdit>(form, "Text_UserNev")->isEnabled());
            EXPECT_TRUE(find<QLineEdit>(form, "Text_Jelszo")->isHidden());
            EXPECT_FALSE(find<QLabel>(form, "Label_Lejart")->isHidden());
            EXPECT_FALSE(find<QPushButton>(form, "Bt_Belephet")->isHidden());
            // The renewal asks a question first, so its answer is queued just before the click.
            scripted().answers.push_back(true);
            click(form, "Bt_Belephet");
            EXPECT_EQ(joined(scripted().messages),
                      "A felhasználónak 5 napja van, hogy belépjen. Belépés után jelszót kell módosítania.");
            type(form, "Text_TeljesNev", "Kiss Katalin");
            click(form, "Bt_Ok");
            return form.result();
        });
        emit usersGrid(w).cellDoubleClicked(rowOf(w, "kati"), kFullName);
        EXPECT_EQ(usersGrid(w).item(usersGrid(w).currentRow(), kFullName)->text(), "Kiss Katalin");
        // After the renewal the expired mark is cleared in the grid row at once.
        EXPECT_EQ(usersGrid(w).item(usersGrid(w).currentRow(), kExpired)->text(), "-");
    });
    // The password field is hidden in edit mode, so the hash is left unchanged.
    EXPECT_EQ(userColumn("kati", "jelszo"), hash);
    EXPECT_EQ(userColumn("kati", "teljesnev"), "Kiss Katalin");
    // The renewal sets the password date 95 days back rather than to today.
    EXPECT_EQ(userColumn("kati", "DATEDIFF(CURDATE(), pw_update)"), "95");
    EXPECT_EQ(userColumn("kati", "TIMESTAMPDIFF(SECOND, modositva, NOW()) < 60"), "1");
    // A rights event is logged on save even though the rights were not edited.
    EXPECT_EQ(events(), "Users/Felhasználók karbantartása ablak betöltése | "
                        "Users/100 napon túl belépett (kati) felhasználó bejelentkezésének engedélyezése. | "
                        "Jogosultság/Jogosultság változtatás: kati Új jogosultság: 00110021");
}

TEST_F(Users, AdministratorsConfirmTheirPasswordBeforeProtectedWindows)
{
    addUser("fonok", "Fonok-2024a", 10, 1);
    loggedIn("fonok");
    // Queues the answer for the confirmation dialog; with go false it presses cancel instead of
    // submitting the password.
    auto sudo = [](const QString &password, bool go = true) {
        scripted().modals.push_back([=](QDialog &w) {
            EXPECT_EQ(w.objectName(), "SudoPassword");
            EXPECT_EQ(w.windowTitle(), "SuDo");
            type(w, "Text_Jelszo", password);
            click(w, go ? "Bt_Mehet" : "Bt_Megsem");
            return w.result();
        });
    };
    // Cancelled or wrong: none of the three windows opens.
    sudo("Fonok-2024a", false);
    // USERS is cancelled, and NAPLO and the direct GETPASSWDFORSUDO call get a wrong password; the
    // log shows exactly three confirmation dialogs.
    USERS();
    sudo("rossz");
    NAPLO();
    // The flag is cleared so that the direct call starts unconfirmed.
    G.LSUDO = false;
    sudo("rossz");
    EXPECT_FALSE(GETPASSWDFORSUDO());
    RENDSZER("1");
    // Only the two wrong passwords produce a message; cancelling produces none.
    EXPECT_EQ(joined(scripted().messages), "Hibás jelszót adott meg! | Hibás jelszót adott meg!");
    EXPECT_EQ(joined(scripted().log.filter("exec:")), "exec:SudoPassword | exec:SudoPassword | exec:SudoPassword");

    // Confirmed: the window opens.
    sudo(" Fonok-2024a ");
    inUsersWindow([](QDialog &) {});
    EXPECT_TRUE(G.LSUDO);

    // A user without the administrator flag is never confirmed, and hears nothing.
    addUser("kati", "Kati-2024a");
    loggedIn("kati");
    scripted().messages.clear();
    sudo("Kati-2024a");
    // A user without the administrator flag gets false, and no message is shown.
    EXPECT_FALSE(GETPASSWDFORSUDO());
    EXPECT_TRUE(scripted().messages.isEmpty());
}

TEST(JogFelvisz, PresetsFromTheLevelDigitsAndBuildsTheString)
{
    struct Case {
        const char *rights;
        const char *checked1, *checked2;
    };
    // The digits after "001" and "002" choose the buttons, and a short string fills only the first
    // group. An empty string or a digit outside 1 to 3 falls back to button 1.
    const Case cases[] = {
        {"00130022", "Radio1_3", "Radio2_2"}, {"0012", "Radio1_2", "Radio2_1"}, {"", "Radio1_1", "Radio2_1"},
        {"001x0020", "Radio1_1", "Radio2_1"},  // not 1 to 3: "Jogosult"
    };
    for (const Case &c : cases) {
        scripted().modals.push_back([&c](QDialog &w) {
            EXPECT_TRUE(find<QRadioButton>(w, c.checked1)->isChecked()) << c.rights;
            EXPECT_TRUE(find<QRadioButton>(w, c.checked2)->isChecked()) << c.rights;
            click(w, "Bt_Mentem");
            return w.result();
        });
        const QString edited = JOGFELVISZ(c.rights, "kati");
        // The expected string is built from the last character of each chosen button's name, for
        // example "Radio1_3" gives 3.
        EXPECT_EQ(edited, QString("001") + QChar(c.checked1[7]) + "002" + QChar(c.checked2[7])) << c.rights;
    }
    scripted().modals.push_back([](QDialog &w) {
        find<QRadioButton>(w, "Radio1_3")->setChecked(true);
        click(w, "Bt_Megsem");
        return w.result();
    });
    // Cancelling returns the input unchanged, even after a radio button was changed.
    EXPECT_EQ(JOGFELVISZ("0011", "kati"), "0011");
}

TEST(JelszoErosseg, StrengthRulesInTheirOrderWithHungarianLetterCase)
{
    struct Case {
        const char *password;
        const char *message;
    };
    // The checks run in a fixed order: length after trimming, uppercase, digit, lowercase.
    // "ABCDEFGH" lacks both a digit and a lowercase letter, but only the digit message comes back.
    const Case cases[] = {
        {"Abcdefg1", ""},
        {"  Abcdef1  ", "Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!"},  // trimmed: 7
        {"abcdefg1", "A jelszónak nagybetűt is kell tartalmaznia!"},
        {"ABCDEFGH", "A jelszónak számot is kell tartalmaznia!"},
        {"ABCDEFG1", "A jelszónak kisbetűt is kell tartalmaznia!"},
        {"árvíztűrő1", "A jelszónak nagybetűt is kell tartalmaznia!"},
        {"ÁRVÍZTŰRŐ1", "A jelszónak kisbetűt is kell tartalmaznia!"},
        {"Árvíztűrő1", ""},     // accented letters count: Á upper, the rest lower
        {"őŐ345678", ""},
        {"Aa1", "Az új jelszó rövidebb mint 8 karakter, adjon meg hosszabbat!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JELSZOEROSSEG(QString::fromUtf8(c.password)), QString::fromUtf8(c.message)) << c.password;
}

TEST_F(Users, PasswordChangeChecksInOrderAndKeepsTheWindowOpen)
{
    struct Attempt {
        const char *old, *fresh, *repeated, *message;
    };
    // The checks come in order: old password, repetition, sameness with the old one, strength,
    // then success.
    const Attempt attempts[] = {
        {"rossz", "Uj-jelszo2", "Uj-jelszo2", "Hibás a régi jelszó!"},
        {"Admin-2024a", "Uj-jelszo2", "Uj-jelszo3", "Az új jelszót másodszor rosszul adta meg!"},
        {"Admin-2024a", "Admin-2024a", "Admin-2024a", "Az új jelszó nem lehet ugyanaz mint a régi!\r\nKérlek válassz újat!"},
        {"Admin-2024a", "ujjelszo2", "ujjelszo2", "A jelszónak nagybetűt is kell tartalmaznia!"},
        {"Admin-2024a", "Új-Jelszó9", "Új-Jelszó9", "A jelszó meg lett változtatva!"},
    };
    // Every attempt runs inside a single run of the window, which shows the window stays open
    // after each refusal.
    scripted().modals.push_back([&attempts](QDialog &w) {
        for (const Attempt &a : attempts) {
            scripted().messages.clear();
            type(w, "Text_Regi", a.old);
            type(w, "Text_Uj", a.fresh);
            type(w, "Text_Uj2", a.repeated);
            click(w, "Bt_Ok");
            EXPECT_EQ(joined(scripted().messages), a.message);
        }
        return w.result();
    });
    JELSZOCSERE();
    EXPECT_EQ(userColumn("admin", "jelszo"), SHA512SALT("Új-Jelszó9"));
    // The logged-in user's stored hash is updated along with the database row.
    EXPECT_EQ(G.AUSER.hash, SHA512SALT("Új-Jelszó9"));
    EXPECT_EQ(userColumn("admin", "DATEDIFF(CURDATE(), pw_update)"), "0");
    // Only the password change is logged.
    EXPECT_EQ(events(), "JelszoCsere/Jelszó változtatás");
}
