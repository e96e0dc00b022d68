// The local server list: scrambling that reads back byte for byte, locks
// held by another workstation, the editor window, and the kelvos-admin commands.
#include "admin/users.h"
#include "platform/localtable.h"
#include "shell/login.h"
#include "shell/szerverek.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/other_program.h"

#include <QSettings>


using namespace kelvos;
using namespace kelvos::test;

namespace {

// Tests the local server table from end to end. saveServerEntry and readServerTable must return
// scrambled host, database, user and password fields byte for byte under the installation key, and
// must refuse values that would not read back. The fixture makes sure the table exists and clears
// the lock policy afterwards, so a test that sets retries cannot pass them on to the next test.
// inEditor answers the master-password prompt and hands the editor dialog to a callback, and
// entryWindow queues the next entry form; the scripted() queues are used up in the order the code
// under test opens its dialogs.
struct ServerList : ShellTest {
    ServerList() { EXPECT_TRUE(ensureServerTable()); }
    ~ServerList() override { setLockPolicy({}); }
};

// Every save that meets a lock held elsewhere is expected to give this exact message, both through
// the editor and through a direct saveServerEntry call.
const QString kNotWritten =
    QStringLiteral("A szerver listát nem sikerült zárolni vagy írni (más dolgozik vele?), a módosítás nem történt meg!");

// Reads one raw field from the table file without descrambling, so tests can see the stored bytes.
// record counts from 1 and field from 0. A missing file or a record past the end gives an empty
// string; for example, record 3 of a two-record table returns empty.
std::string storedField(int record, int field)
{
    const auto records = dbfRead(serverTablePath());
    return records && record <= int(records->size()) ? (*records)[size_t(record - 1)].fields[size_t(field)] : "";
}

// The master password of the editor, then the editor window itself.
void inEditor(const std::function<void(QDialog &)> &inside)
{
    // This answers the editor's first prompt. The settings test below changes the installation
    // password and then has to answer with the new one.
    scripted().inputs.push_back(QStringLiteral("szerverlista"));
    // The dialog's identity is checked before inside runs, so a callback cannot silently work in
    // the wrong window.
    scripted().modals.push_back([inside](QDialog &w) {
        EXPECT_EQ(w.objectName(), "Form_Szerver");
        EXPECT_EQ(w.windowTitle(), "Adatbázis szerver adatok");
        inside(w);
        return 0;
    });
    SZERVEREK();
}

// The entry window: fills the given fields (name, host, database, user, password) and presses OK.
void entryWindow(const QStringList &values, bool confirm = true)
{
    // values is captured by copy because the lambda only runs later, when the editor opens its
    // entry form. A null QString skips its field, so {"Harmadik"} fills only the name, and the
    // values map by position onto the five field names.
    scripted().modals.push_back([=](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), "Szerver adatok");
        const char *names[] = {"Text_SzerverNev", "Text_SzerverIp", "Text_Adatbazis", "Text_User", "Text_Jelszo"};
        for (int i = 0; i < values.size(); ++i)
            if (!values[i].isNull())
                type(form, names[i], values[i]);
        // With confirm false the cancel button is pressed instead; the form's own result is
        // returned, so the caller sees accepted or rejected as the form set it.
        click(form, confirm ? "Bt_Ok" : "Bt_Megsem");
        return form.result();
    });
}

}  // namespace

TEST_F(ServerList, ScrambledValuesReadBackByteForByte)
{
    // With the key "~^!`|" a plain "^" scrambles to a blank: at the start of a
    // value it must survive the read, which strips only the padding at the end.
    ASSERT_EQ(saveServerEntry({0, {}, "Szélső", "^host", "^adatbazis", "kelvos", "^Jelszo-9"}), "");
    // The table starts with one seeded record, so the new entry is the second one and gets id "2".
    const std::vector<ServerEntry> list = readServerTable();
    ASSERT_EQ(list.size(), 2u);
    const ServerEntry &e = list[1];
    EXPECT_EQ(e.id, "2");
    EXPECT_EQ(e.name, "Szélső");
    EXPECT_EQ(e.host, "^host");
    EXPECT_EQ(e.database, "^adatbazis");
    EXPECT_EQ(e.user, "kelvos");
    EXPECT_EQ(e.password, "^Jelszo-9");
    // The stored host begins with the scrambled bytes of the plain value, and its first byte is a
    // blank: that leading blank is exactly what the read must keep.
    EXPECT_EQ(storedField(2, 2).substr(0, 5), CRYPT("^host"));
    EXPECT_EQ(storedField(2, 2)[0], ' ');
    // The name is stored unscrambled and padded with blanks to the field width.
    EXPECT_EQ(storedField(2, 1), "Szélső       ") << "the name is plain text";
    // Trailing padding is removed before descrambling, so a scrambled value followed by blanks
    // still decodes to the original.
    EXPECT_EQ(DECRYPT(CRYPT("ab") + "   "), "ab");

    // The key is the installation's: another key reads other bytes.
    setInstallSetting("serverlist/key", "ABCDE");
    // The same stored bytes descramble differently under another key; after the key is restored
    // they read "kelvos" again, so the earlier read left the stored bytes unchanged.
    EXPECT_NE(readServerTable()[1].user, "kelvos");
    setInstallSetting("serverlist/key", "~^!`|");
    EXPECT_EQ(readServerTable()[1].user, "kelvos");
}

TEST_F(ServerList, ValuesThatWouldNotReadBackAreRefused)
{
    // Each case pairs a rejected entry with the field label that the refusal message must name.
    struct Case {
        ServerEntry entry;
        const char *field;
    };
    const Case cases[] = {
        {{0, {}, "Teszt", "h", "d", "u", "abc@"}, "Jelszava"},  // '@' under the key's "`" scrambles to a blank
        {{0, {}, "Teszt", "h", "adatbazis-nev-21-hosz", "u", "p"}, "Adatbázis neve"},
        {{0, {}, "Nagyon hosszú név", "h", "d", "u", "p"}, "Szerver neve"},
        {{0, {}, "Teszt", "192.168.100.200:3306", "d", "u", "p"}, "Szerver Ip címe"},
    };
    for (const Case &c : cases) {
        // An empty string means the entry was saved; otherwise only the message prefix with the
        // label of the offending field is compared.
        const QString problem = saveServerEntry(c.entry);
        EXPECT_TRUE(problem.startsWith(QString("A(z) „") + QString::fromUtf8(c.field) + "” értéke")) << problem.toStdString();
    }
    // Every refusal happens before anything is written, so only the seeded record remains.
    EXPECT_EQ(readServerTable().size(), 1u) << "nothing written";
    // serverEntryProblem only validates and does not save. A 20-character password passes, while
    // the 21-character database name above was refused.
    EXPECT_EQ(serverEntryProblem({0, {}, "Teszt", "127.0.0.1:13306", "kelvos_demo", "kelvos",
                                  "0123456789abcdef0123"}),
              "");
}

TEST_F(ServerList, LockedListIsWrittenNeverOrFully)
{
    // A second record is needed so that record 2 can be locked while record 1 stays writable.
    ASSERT_EQ(saveServerEntry({0, {}, "Második", "h2", "d2", "u2", "p2"}), "");
    // Under this policy a blocked save waits three times before giving up, as the pause count
    // checked below shows.
    setLockPolicy({3, 0});
    {
        // With 0 the lock blocks adding a new record; the second block locks record 2 alone, and
        // record 1 is shown to stay writable.
        OtherProgram other(serverTablePath(), 0);
        ASSERT_TRUE(other.locked());
        // The log is cleared so that the pause count covers only this one save.
        scripted().log.clear();
        inEditor([](QDialog &w) {
            // The refusal keeps the entry window open; here it is then closed.
            entryWindow({"Harmadik", "h3", "d3", "u3", "p3"}, true);
            click(w, "Bt_Uj");
        });
        EXPECT_EQ(scripted().log.filter("pause:Dolgoznak: Server-on Vár:").size(), 3);
        // The refusal message comes first, then the same message a cancelled entry gives when the
        // still-open entry window is closed.
        EXPECT_EQ(joined(scripted().messages), joined({kNotWritten, "Megszakítva"}));
    }
    {
        OtherProgram other(serverTablePath(), 2);
        ASSERT_TRUE(other.locked());
        // With record 2 locked, both rewriting and deleting it fail.
        EXPECT_EQ(saveServerEntry({2, "2", "Átírt", "h", "d", "u", "p"}), kNotWritten);
        EXPECT_FALSE(deleteServerEntry(2));
        EXPECT_EQ(saveServerEntry({1, "1", "Localhost", "10.0.0.1", "", "", ""}), "") << "other records stay writable";
    }
    // After both locks are released, record 1 has only the allowed change and record 2 is
    // unchanged, so no partial write happened.
    const std::vector<ServerEntry> list = readServerTable();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Localhost");
    EXPECT_EQ(list[0].host, "10.0.0.1");
    EXPECT_EQ(list[1].name, "Második");
    EXPECT_EQ(list[1].host, "h2");
}

TEST_F(ServerList, EditorNeedsTheMasterPassword)
{
    // An empty optional stands for a cancelled prompt; it is refused with the same message as a
    // wrong password.
    for (const std::optional<QString> &typed : {std::optional<QString>("rossz"), std::optional<QString>()}) {
        scripted().inputs.push_back(typed);
        SZERVEREK();
    }
    EXPECT_EQ(joined(scripted().messages), "Hibás a jelszó! | Hibás a jelszó!");
    // There is no exec entry in the log, so the editor dialog never opened in either case.
    EXPECT_TRUE(scripted().log.filter("exec:").isEmpty());

    // The password is an installation setting.
    setInstallSetting("serverlist/master_password", "masikjelszoo");
    scripted().inputs.push_back(QStringLiteral("masikjelszoo"));
    // The editor is opened and closed at once; only the prompt text is checked.
    scripted().modals.push_back([](QDialog &w) { return w.result(); });
    SZERVEREK();
    EXPECT_EQ(scripted().log.filter("input:").last(), "input:Kérem a jelszót:");
}

TEST_F(ServerList, EditorAddsEditsAndDeletesWithPasswordsMasked)
{
    SZERVERLISTAFRISSIT();
    inEditor([](QDialog &w) {
        QTableWidget &grid = *find<QTableWidget>(w, "GridSzerver");
        // Before the add, the grid's name column holds only the seeded record.
        EXPECT_EQ(joined(gridColumn(grid, 1)), "Localhost");

        entryWindow({"Demó", "127.0.0.1:13306", "kelvos_demo", "kelvos", "Titkos-Jelszo1"});
        click(w, "Bt_Uj");
        // The new entry appears in row 0, before Localhost, which is why row 0 is later edited and
        // row 1 deleted.
        EXPECT_EQ(joined(gridColumn(grid, 1)), "Demó | Localhost");
        // A stored password shows as asterisks, and an empty one shows as an empty cell.
        EXPECT_EQ(joined(gridColumn(grid, 5)), "******** | ") << "passwords are masked";
        // The login's server list grows along with the table.
        EXPECT_EQ(SZERVERLISTA().size(), 2u) << "the login's list follows";

        // Nothing selected, then an edit that keeps the unseen password.
        grid.clearSelection();
        grid.setCurrentCell(-1, -1);
        click(w, "Bt_Javit");
        click(w, "Bt_Torles");
        EXPECT_EQ(joined(scripted().messages), "Válasszon szervert! | Válasszon szervert!");
        grid.selectRow(0);
        // The edit form loads the stored password, masked, and the database field's 20-character
        // limit keeps a 21-character name like the refused one from being typed.
        scripted().modals.push_back([](QDialog &form) {
            auto *password = find<QLineEdit>(form, "Text_Jelszo");
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_EQ(password->text(), "Titkos-Jelszo1");
            EXPECT_EQ(find<QLineEdit>(form, "Text_Adatbazis")->maxLength(), 20);
            // Blanks are typed around the name on purpose: the grid shows the saved value trimmed.
            type(form, "Text_Adatbazis", "  kelvos_masik ");
            click(form, "Bt_Ok");
            return form.result();
        });
        // A double-click on a row opens the same edit form as the edit button.
        emit grid.cellDoubleClicked(0, 2);
        EXPECT_EQ(gridColumn(grid, 3)[0], "kelvos_masik");

        // A cancelled entry changes nothing.
        scripted().messages.clear();
        // Only the name is filled before cancelling, and the cancel message is the only message
        // logged.
        entryWindow({"Harmadik"}, false);
        click(w, "Bt_Uj");
        EXPECT_EQ(joined(scripted().log.filter("msg:Üzenet:")), "msg:Üzenet:Megszakítva");

        grid.selectRow(1);
        // true confirms the delete question, which names the entry being removed.
        scripted().answers = {true};
        click(w, "Bt_Torles");
        EXPECT_EQ(scripted().log.filter("ask:").last(), "ask:Biztosan törli: Localhost ?");
        EXPECT_EQ(joined(gridColumn(grid, 1)), "Demó");
    });
    // Only the edited record is left. Its id and password are unchanged, so an edit that never
    // retyped the password keeps it.
    const std::vector<ServerEntry> list = readServerTable();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "2");
    EXPECT_EQ(list[0].database, "kelvos_masik");
    EXPECT_EQ(list[0].password, "Titkos-Jelszo1");
}

TEST_F(ServerList, AdminWritesServerEntriesAndUsers)
{
    EXPECT_FALSE(admin::hasServerEntry("Demó"));
    // Writing the same name a second time updates the existing entry instead of adding one, so the
    // list holds two entries and the second host and password.
    ASSERT_EQ(admin::writeServerEntry({"Demó", "127.0.0.1:13306", "kelvos_demo", "kelvos", "aa11"}), "");
    ASSERT_EQ(admin::writeServerEntry({"Demó", "127.0.0.1:13307", "kelvos_demo", "kelvos", "bb22"}), "");
    EXPECT_TRUE(admin::hasServerEntry("Demó"));
    std::vector<ServerEntry> list = readServerTable();
    ASSERT_EQ(list.size(), 2u);  // Demó, Localhost
    EXPECT_EQ(list[0].host, "127.0.0.1:13307");
    EXPECT_EQ(list[0].password, "bb22");
    // Values that would not read back are refused here too.
    EXPECT_NE(admin::writeServerEntry({"Demó", "127.0.0.1:13306", "kelvos_demo", "kelvos", "abc@"}), "");

    // Connects as root with an empty password through the test server's socket.
    const admin::ServerLogin login{serverSocket(), "root", ""};
    admin::NewUser clerk{"ugyintezo", "ugyintezo", "Ügyintéző", "GEP1", "00110021", false, false};
    ASSERT_EQ(admin::addUser(login, db.name(), clerk), "");
    // Adding an existing login is refused with a message, and the first user is kept.
    EXPECT_EQ(admin::addUser(login, db.name(), clerk), "A felhasználó már létezik: ugyintezo");
    admin::NewUser boss{"admin", "admin", "", "", "00110011", true, true};
    ASSERT_EQ(admin::addUser(login, db.name(), boss), "");
    // With both flags false the clerk gets admin 0 and pw_update NULL. The boss, with both flags
    // true, gets admin 1 and today's date, as the check after the hash shows.
    EXPECT_EQ(sqlText("SELECT CONCAT(jog, '/', gepnev, '/', admin, '/', IFNULL(pw_update, 'NULL')) FROM users WHERE "
                      "usernev='ugyintezo'"),
              "00110021/GEP1/0/NULL");
    // The hash of the password is stored, not the password itself.
    EXPECT_EQ(sqlText("SELECT jelszo FROM users WHERE usernev='ugyintezo'"), SHA512SALT("ugyintezo"));
    EXPECT_EQ(sqlText("SELECT CONCAT(admin, '/', DATEDIFF(CURDATE(), pw_update)) FROM users WHERE usernev='admin'"),
              "1/0");
}
