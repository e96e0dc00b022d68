// The settings register: reading keys and lists, the settings the desk
// loads, the document counters, and the register windows.
#include "data/connection.h"
#include "shell/infocegadatok.h"
#include "shell/rendszer.h"
#include "tests/shell/shell_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QStatusBar>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Fixture for the register tests. ShellTest underneath gives each test a fresh database, its own
// home folder and a fixed salt; `setting` adds one register row to that database.
struct Rendszer : ShellTest {
    static void setting(int group, const std::string &key, const std::string &value)
    {
        // The key and value go through sqlQuote, so quotes and backslashes are stored as they are.
        // The group is written as a bare number from std::to_string. A second row for a key
        // already in the group is refused by the database (see
        // ValueOfTheGroupAndAKeyOnlyOncePerGroup).
        SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (" + std::to_string(group) + ", "
            + sqlQuote(key) + ", " + sqlQuote(value) + ")");
    }
};

// Column order of the register grid as these tests read it: the key is column 2 and the value
// column 3.
enum Column { kId, kGroup, kKey, kValue, kDescription };

QTableWidget &registerGrid(QDialog &w)
{
    // find reports a test failure and returns nullptr when the grid is missing; the dereference
    // here expects the grid to exist.
    return *find<QTableWidget>(w, "Grid1");
}

void selectKey(QDialog &w, const QString &key)
{
    QTableWidget &grid = registerGrid(w);
    // indexOf gives -1 when no row holds the key. The ASSERT below turns that into a failure
    // naming the key and leaves this helper early.
    const int row = int(gridColumn(grid, kKey).indexOf(key));
    ASSERT_GE(row, 0) << key.toStdString();
    // Setting the current cell and then selecting the row makes the row both current and selected
    // before a button is pressed.
    grid.setCurrentCell(row, kKey);
    grid.selectRow(row);
}

// Runs the register window of a group as the user "admin"; `inside` works in it.
void inRegister(const QString &group, const std::function<void(QDialog &)> &inside)
{
    // The name "admin" opens the register without the re-confirmation that other users need (see
    // the last part of EmptyCompanyGroupGetsItsKeysAndOtherGroupsStayEmpty).
    G.AUSER.login = "admin";
    // The scripted answer must be queued before RENDSZER opens the window. It checks the window's
    // name and title, lets `inside` work in it, and then returns 0 as the dialog's result.
    scripted().modals.push_back([inside](QDialog &w) {
        EXPECT_EQ(w.objectName(), "Rendszer");
        EXPECT_EQ(w.windowTitle(), "Rendszer paraméterek");
        inside(w);
        return 0;
    });
    RENDSZER(group);
}

// The edit form: fills what is given and presses "Mentem".
void editForm(const std::function<void(QDialog &)> &fill)
{
    // Returning the form's result lets a refused save show up: the form stays open and its result
    // is not Accepted.
    scripted().modals.push_back([fill](QDialog &form) {
        EXPECT_EQ(form.objectName(), "WRend");
        fill(form);
        click(form, "Bt_Mentem");
        return form.result();
    });
}

}  // namespace

TEST_F(Rendszer, ListsNeedBracesAndKeepEmptyItems)
{
    // The complaint expected for each bad or missing list; %1 is filled with the list's key.
    const QString complaint = "A rendszertábla %1 értékei nem \"{}\" jelek közé zárt értékek vagy hiányzó bejegyzések a "
                              "rendszer tálában!\r\n\r\n* * * Szóljon a programozónak! * * *";
    struct Case {
        const char *value;  // nullptr: the key is missing
        QStringList items;
        bool complains;
    };
    // Traced cases: "{a||b}" keeps the empty middle item, but "{a|}" gives only "a". "{}" is an
    // empty list with no complaint. Missing braces, an unclosed brace or an empty value each give
    // an empty list and one complaint.
    const Case cases[] = {
        {"{a|b|c}", {"a", "b", "c"}, false},
        {"{a||b}", {"a", "", "b"}, false},
        {"{}", {}, false},
        {"{a|}", {"a"}, false},
        {"{ a | b }", {" a ", " b "}, false},  // items are not trimmed
        {"  {x|y}  ", {"x", "y"}, false},      // the value is
        {"a|b", {}, true},
        {"{a|b", {}, true},
        {"}", {}, true},
        {"", {}, true},
        {nullptr, {}, true},
    };
    // The counter gives each case its own key, T_Lista1 to T_Lista11, so rows from earlier cases
    // cannot answer a later one.
    int n = 0;
    for (const Case &c : cases) {
        const std::string key = "T_Lista" + std::to_string(++n);
        // When the value is nullptr no row is written, and the key is looked up as missing.
        if (c.value)
            setting(1, key, c.value);
        // Messages are cleared before each case so that only that case's complaint is compared.
        scripted().messages.clear();
        EXPECT_EQ(joined(GETSYSTEMTEXTTOARRAY("1", key)), joined(c.items)) << (c.value ? c.value : "missing");
        // A bad case must show exactly one complaint naming its key; a good case must show none.
        EXPECT_EQ(joined(scripted().messages), c.complains ? joined({complaint.arg(QString::fromStdString(key))}) : "")
            << (c.value ? c.value : "missing");
    }
}

TEST_F(Rendszer, ValueOfTheGroupAndAKeyOnlyOncePerGroup)
{
    // The same key may exist in different groups; each group keeps its own value.
    setting(1, "Kulcs", "első");
    setting(2, "Kulcs", "másik csoport");
    // A key exists once in its group: a second row of it (also a second counter) is refused.
    EXPECT_TRUE(SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'kulcs ', 'második')").NETERR());
    // The fresh database already holds the SzamlaSzam counter in group 1, so this second row fails
    // too.
    EXPECT_TRUE(SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek) VALUES (1, 'SzamlaSzam', '1')").NETERR());
    // A value with an apostrophe, a backslash and double quotes; it is read back unchanged a few
    // lines below.
    setting(1, "Idézet", "O'Brien \\ \"Kft\"");
    EXPECT_EQ(SQLERTEKKER("1", "Kulcs"), "első");
    EXPECT_EQ(GETSYSTEMTEXT("2", "Kulcs"), "másik csoport");
    // A group with no such key gives empty text rather than a value from another group.
    EXPECT_EQ(SQLERTEKKER("3", "Kulcs"), "");
    EXPECT_EQ(SQLERTEKKER("1", "Idézet"), "O'Brien \\ \"Kft\"");
    // A key holding quotes and an OR clause is matched as literal text, so it finds no row instead
    // of every row.
    EXPECT_EQ(SQLERTEKKER("1", "nincs' OR '1'='1"), "");
    // Group text that is not a plain number also finds nothing.
    EXPECT_EQ(SQLERTEKKER("1 OR 1=1", "Kulcs"), "") << "the group is a number or nothing";

    // SQLTOMBTOLT fills G.CEGTOMB with the six company entries of group 1: index 0 is the company
    // name and index 5 a phone number.
    SQLTOMBTOLT("1");
    ASSERT_EQ(G.CEGTOMB.size(), 6);
    EXPECT_EQ(G.CEGTOMB[0], "Kelvos Kábel Kft.");
    EXPECT_EQ(G.CEGTOMB[5], "+36 69 555 0100");
}

TEST_F(Rendszer, CountersAreDrawnInGroupOneOneAtATime)
{
    // A row of the same key in group 2; it must not be changed by drawing the counter.
    setting(2, "SzamlaSzam", "999999");  // the same key in another group is not the counter
    // After the call the stored value equals the number returned, so the row keeps the last number
    // drawn. For example, a row holding 100 gives 101 and then stores 101.
    const long long first = KOVETKEZOSZAM("SzamlaSzam");
    EXPECT_EQ(first, std::stoll(sqlText("SELECT Ertek FROM rendszer WHERE Csoport=1 AND Azonositonev='SzamlaSzam'")));
    // The next draw is one higher, so each call advances the counter by exactly one.
    EXPECT_EQ(KOVETKEZOSZAM("SzamlaSzam"), first + 1);
    EXPECT_EQ(SQLERTEKKER("2", "SzamlaSzam"), "999999");
    // An unknown counter key gives 0.
    EXPECT_EQ(KOVETKEZOSZAM("NincsIlyen"), 0);
}

TEST_F(Rendszer, DeskSettingsFollowTheEnvironment)
{
    // LDEV true makes the loader read the test-environment keys, whose names start with the prefix
    // "NavTeszt".
    G.LDEV = true;
    SETSERVICESETTINGS();
    EXPECT_EQ(G.CNAVPREFIXFORSYSTEMTEXT, "NavTeszt");
    EXPECT_EQ(G.CNAVENDPOINTURL, "http://127.0.0.1:18443");
    EXPECT_EQ(G.CNAVUSERNAME, "kelvosteszt01");
    EXPECT_EQ(G.CNAVXMLCITY, "Mohács");
    // CSOFTWARE always has eight entries; index 2 is checked by value.
    EXPECT_EQ(G.CSOFTWARE.size(), 8);
    EXPECT_EQ(G.CSOFTWARE[2], "LOCAL_SOFTWARE");
    EXPECT_EQ(G.CTELEFONAFA, "27");
    EXPECT_EQ(G.CEXTLOGINDATABASE, "kelvos_external");
    EXPECT_EQ(G.CEXTLOGINUSER, "kelvos_ext");  // logins come from group 3
    EXPECT_EQ(G.CTICKETINGTESTLOGINPASSWORD, "Tk4-teszt-Jegy-2024q");
    EXPECT_EQ(G.CTICKETINGINDEXDIR, "/ticketing/admin/subs/set_sub/");
    EXPECT_EQ(G.CHFCSMARTCONNPASSWORD, "Hf6-teszt-Smart1");
    EXPECT_TRUE(G.CKSAENDPOINTURL2.startsWith("http://127.0.0.1:18083/"));

    G.LDEV = false;
    // Three keys are deleted to check how the production load treats missing keys of different
    // kinds.
    SQL("DELETE FROM rendszer WHERE Azonositonev IN ('Nav_SoftWareArray', 'TelefonAfa', 'ZozEradoUrl')");
    SETSERVICESETTINGS();
    // With LDEV false the prefix becomes "Nav", so the production keys are read instead.
    EXPECT_EQ(G.CNAVPREFIXFORSYSTEMTEXT, "Nav");
    EXPECT_EQ(G.CNAVENDPOINTURL, "https://api.onlineszamla.nav.gov.hu");
    EXPECT_EQ(G.CNAVUSERNAME, "BEALLITANDO");
    EXPECT_EQ(G.CZOZERADOURL, "") << "a missing key leaves its setting empty";
    EXPECT_EQ(G.CTELEFONAFA, "27") << "but the VAT rate keeps its default";
    EXPECT_EQ(G.CSOFTWARE, QStringList(8)) << "a missing list still gives eight entries";
    // Of the three missing keys only the list complains; a missing plain key is silent.
    ASSERT_EQ(scripted().messages.size(), 1);
    EXPECT_TRUE(scripted().messages[0].startsWith("A rendszertábla Nav_SoftWareArray értékei nem"));
}

// The statements the main connection sends while `run` runs, from the server's general log.
static int statementsSentBy(const std::function<void()> &run)
{
    // The main connection's thread id, taken before logging starts, so that this query is not
    // counted.
    const std::string id = sqlText("SELECT CONNECTION_ID()");
    // A separate root connection switches the log and counts the rows. Its own statements run on
    // another thread and fall outside the filter.
    auto admin = Connection::open(serverSocket(), "root", "");
    // Counts the logged Query rows of the main connection's thread. Rows already in the log from
    // earlier runs are in `before`, so only the difference is returned.
    const auto logged = [&] {
        Result r = admin->run("SELECT COUNT(*) FROM mysql.general_log WHERE command_type='Query' AND thread_id=" + id);
        return int(r.GETROW(1).FIELDGET(1).num());
    };
    const int before = logged();
    // The general log is written to the mysql.general_log table and is on only while `run` runs.
    // Switching it off right after keeps later statements out of the count.
    admin->run("SET GLOBAL log_output='TABLE', GLOBAL general_log=1");
    run();
    admin->run("SET GLOBAL general_log=0");
    return logged() - before;
}

TEST_F(Rendszer, EachLoaderReadsTheRegisterInOneStatement)
{
    G.AUSER.login = "admin";
    G.LDEV = true;
    EXPECT_EQ(sqlText("SELECT @username"), "admin");  // announced before the count starts
    // The loader must fetch all its keys with one statement rather than one per key; the next line
    // checks it still got its values.
    EXPECT_EQ(statementsSentBy([] { SETSERVICESETTINGS(); }), 1);
    EXPECT_EQ(G.CNAVUSERNAME, "kelvosteszt01");
    EXPECT_EQ(statementsSentBy([] { SETGLOBALARRAYS(); }), 1);
    // Four payment modes come from that single statement.
    EXPECT_EQ(G.FIZMODTOMB.size(), 4);
    EXPECT_EQ(statementsSentBy([] { SQLTOMBTOLT("1"); }), 1);
    EXPECT_EQ(G.CEGTOMB.value(0), "Kelvos Kábel Kft.");
}

TEST_F(Rendszer, CodeListsOfTheDesk)
{
    // T_DigitType gets a value without braces, so only that list fails to load.
    SQL("UPDATE rendszer SET Ertek='hibás' WHERE Azonositonev='T_DigitType'");
    SETGLOBALARRAYS();
    EXPECT_EQ(G.TIPUSTOMB.value(0), "MAGÁNSZEMÉLY");
    EXPECT_EQ(G.FIZMODTOMB.size(), 4);
    EXPECT_EQ(G.CSOPFIZ.value(1), "BÓLYI TKSZ");
    EXPECT_EQ(G.TKAT.value(1), "Minőségi");
    EXPECT_EQ(G.ACEG.value(0), "Kelvos Kábel Kft.");
    // The broken list ends up empty, the other lists still load, and exactly one complaint is
    // shown.
    EXPECT_TRUE(G.DIGITTYPE.isEmpty());
    EXPECT_EQ(scripted().messages.size(), 1);
}

TEST_F(Rendszer, EmptyCompanyGroupGetsItsKeysAndOtherGroupsStayEmpty)
{
    // With the table empty, opening group 3 adds nothing, while opening group 1 writes back its
    // eight company keys in a fixed order.
    SQL("DELETE FROM rendszer");
    inRegister("3", [](QDialog &w) { EXPECT_EQ(registerGrid(w).rowCount(), 0); });
    inRegister("1", [](QDialog &w) {
        EXPECT_EQ(joined(gridColumn(registerGrid(w), kKey)),
                  "CegNev | CegCim | CegAdoSzam | CegBankSzla | CegEmail | CegTel | SzamlaSzam | BizSzam");
        EXPECT_EQ(joined(gridColumn(registerGrid(w), kGroup)), joined(QStringList(8, "1")));
    });
    // Exactly the eight group 1 rows exist afterwards, which confirms that group 3 stayed empty.
    EXPECT_EQ(sqlText("SELECT COUNT(*) FROM rendszer"), "8");
    // Each opening writes one event into system_events, so two windows give two identical entries.
    EXPECT_EQ(sqlText("SELECT GROUP_CONCAT(CONCAT(modul, '/', msg)) FROM system_events"),
              "Rendszer/Rendszer adatok ablak betöltése,Rendszer/Rendszer adatok ablak betöltése");

    // Anyone else than "admin" without the re-confirmation: nothing opens.
    G.AUSER.login = "kati";
    // LSUDO false means the user has not re-confirmed with a password.
    G.LSUDO = false;
    RENDSZER("1");
    // Only the two earlier openings appear as "exec:" in the log, so this call opened no window.
    EXPECT_TRUE(scripted().log.filter("exec:").size() == 2);
}

TEST_F(Rendszer, SecretsAreMaskedButStillEdited)
{
    // A group 1 key whose name marks it as a password; the grid must mask it below.
    setting(1, "NavTeszt_SajatJelszo", "titok-1");
    inRegister("3", [](QDialog &w) {
        const QStringList values = gridColumn(registerGrid(w), kValue);
        EXPECT_FALSE(values.join("").contains("Tk4-teszt")) << "no group 3 value in the clear";
        // A masked cell shows eight asterisks in place of the value.
        EXPECT_EQ(values.value(0), "********");

        // Editing a secret: the form holds the value without showing it.
        selectKey(w, "TicketingTestLoginPassword");
        // The edit form is queued before Bt_Modosit opens it for the selected row.
        editForm([](QDialog &form) {
            auto *value = find<QLineEdit>(form, "Text_Ertek");
            // The form keeps the real secret in the box but shows it in password echo mode.
            EXPECT_EQ(value->echoMode(), QLineEdit::Password);
            EXPECT_EQ(value->text(), "Tk4-teszt-Jegy-2024q");
            EXPECT_EQ(find<QStatusBar>(form, "StatusBar")->currentMessage(), "     Módosítás");
            // The new secret has an apostrophe and a backslash; after the window closes it is read
            // back exactly as typed.
            value->setText("Uj'jelszo\\2");
        });
        click(w, "Bt_Modosit");
    });
    EXPECT_EQ(SQLERTEKKER("3", "TicketingTestLoginPassword"), "Uj'jelszo\\2");

    inRegister("1", [](QDialog &w) {
        const QTableWidget &grid = registerGrid(w);
        const QStringList keys = gridColumn(grid, kKey);
        const QStringList values = gridColumn(grid, kValue);
        // In group 1, masking follows the key name: the sign key and the two password keys are
        // masked, while the user name and the company name stay readable.
        EXPECT_EQ(values[int(keys.indexOf("NavTeszt_SignKey"))], "********");
        EXPECT_EQ(values[int(keys.indexOf("NavTeszt_Password"))], "********");
        EXPECT_EQ(values[int(keys.indexOf("NavTeszt_SajatJelszo"))], "********");
        EXPECT_EQ(values[int(keys.indexOf("NavTeszt_UserName"))], "kelvosteszt01");
        EXPECT_EQ(values[int(keys.indexOf("CegNev"))], "Kelvos Kábel Kft.");
    });
}

TEST_F(Rendszer, NewEditAndDeleteWithTheirChecks)
{
    inRegister("2", [](QDialog &w) {
        // Nothing selected.
        registerGrid(w).clearSelection();
        registerGrid(w).setCurrentCell(-1, -1);
        click(w, "Bt_Modosit");
        click(w, "Bt_Torol");
        // Without a chosen row, Modosit and Torol each show their own error and open nothing.
        EXPECT_EQ(joined(scripted().log.filter("msg:")),
                  "msg:Hiba:Válaszd ki a szerkesztendő sort! | msg:Hiba:Válaszd ki a törlendő sort!");
        scripted().log.clear();

        // A new row: key and value are required; what is typed is stored as typed.
        scripted().modals.push_back([](QDialog &form) {
            EXPECT_EQ(find<QStatusBar>(form, "StatusBar")->currentMessage(), "     Új felvitel");
            // A first save with both boxes empty reports the missing key; after the key is typed,
            // a save reports the missing value. The form stays open throughout.
            click(form, "Bt_Mentem");
            type(form, "Text_Azonosito", "InfoPortas");
            click(form, "Bt_Mentem");
            EXPECT_EQ(joined(scripted().log.filter("msg:")), "msg:Hiba:Hiányzó azonosító! | msg:Hiba:Hiányzó érték!");
            // The value contains an apostrophe, a backslash and SQL text. It is stored as typed,
            // and the count of the users table afterwards shows that nothing in it ran.
            type(form, "Text_Ertek", "Kovács' Béla\\; DROP TABLE users; --");
            type(form, "Text_Leiras", "Portás");
            click(form, "Bt_Mentem");
            return form.result();
        });
        click(w, "Bt_Uj");
        EXPECT_TRUE(gridColumn(registerGrid(w), kKey).contains("InfoPortas"));

        selectKey(w, "InfoPortas");
        // The first delete question is answered no and the second yes, so the row survives the
        // first Torol and goes on the second.
        scripted().answers = {false, true};
        click(w, "Bt_Torol");
        EXPECT_TRUE(gridColumn(registerGrid(w), kKey).contains("InfoPortas"));
        click(w, "Bt_Torol");
        EXPECT_FALSE(gridColumn(registerGrid(w), kKey).contains("InfoPortas"));
        // The confirmation names the key in square brackets.
        EXPECT_EQ(scripted().log.filter("ask:").last(), "ask:Biztosan törli a [InfoPortas] sort ?");
    });
    EXPECT_EQ(sqlText("SELECT COUNT(*) FROM users"), "0");  // still there, nothing dropped
    // The deleted row is also gone from the table, not only from the grid.
    EXPECT_EQ(SQLERTEKKER("2", "InfoPortas"), "");

    inRegister("2", [](QDialog &w) {
        selectKey(w, "InfoHonlap");
        editForm([](QDialog &form) {
            EXPECT_EQ(find<QLineEdit>(form, "Text_Ertek")->echoMode(), QLineEdit::Normal);
            type(form, "Text_Ertek", "https://www.kelvos.example/uj");
        });
        // Double-clicking a value cell opens the same edit form as the Modosit button does.
        emit registerGrid(w).cellDoubleClicked(registerGrid(w).currentRow(), kValue);
    });
    EXPECT_EQ(SQLERTEKKER("2", "InfoHonlap"), "https://www.kelvos.example/uj");
}

TEST_F(Rendszer, EnterSavesAndASecondRowOfAKeyIsRefusedWithTheFormStillOpen)
{
    // The stored value is kept so it can be checked as unchanged after the refused save.
    const std::string before = SQLERTEKKER("2", "InfoHonlap");
    inRegister("2", [](QDialog &w) {
        scripted().modals.push_back([](QDialog &form) {
            type(form, "Text_Azonosito", "InfoHonlap");
            type(form, "Text_Ertek", "https://masodik.example");
            emit find<QLineEdit>(form, "Text_Leiras")->returnPressed();  // Enter in the last box saves
            // Saving a key that already exists in the group is refused with a message, and the
            // form stays open with a result other than Accepted.
            EXPECT_EQ(joined(scripted().log.filter("msg:")), "msg:Hiba:Ez az azonosító ebben a csoportban már létezik!");
            EXPECT_NE(form.result(), QDialog::Accepted);
            // Cancelling closes the form without saving anything.
            click(form, "Bt_Megsem");
            return form.result();
        });
        click(w, "Bt_Uj");
    });
    EXPECT_EQ(SQLERTEKKER("2", "InfoHonlap"), before);
    // Still exactly one row of the key in group 2.
    EXPECT_EQ(sqlText("SELECT COUNT(*) FROM rendszer WHERE Csoport=2 AND Azonositonev='InfoHonlap'"), "1");
}

TEST_F(Rendszer, InformationViewerShowsGroupTwoAndCopiesARow)
{
    // A group 2 key holding a password-like value; it must not appear among the values the viewer
    // shows.
    setting(2, "InfoWifiJelszo", "wifi-titok");
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "InfoCegAdatok");
        EXPECT_EQ(w.windowTitle(), "Info panel - Cégadatok");
        QTableWidget &grid = *find<QTableWidget>(w, "Grid_InfoCegadatok");
        const QStringList values = gridColumn(grid, 2);
        EXPECT_FALSE(values.contains("wifi-titok"));
        // Column 3 holds the keys, so the row is found by its key.
        const int row = int(gridColumn(grid, 3).indexOf("InfoHibabejelento"));
        // When the key is missing the test fails and returns, rather than sending a double-click
        // to row -1.
        if (row < 0) {
            ADD_FAILURE() << "no InfoHibabejelento";
            return 0;
        }
        // A double-click on column 1 shows the description and the value separated by CRLF, and
        // copies them to the clipboard separated by one space.
        emit grid.cellDoubleClicked(row, 1);
        EXPECT_EQ(joined(scripted().messages), "Hibabejelentő telefonszám (0-24)\r\n+36 69 555 0199");
        EXPECT_EQ(QApplication::clipboard()->text(), "Hibabejelentő telefonszám (0-24) +36 69 555 0199");
        return 0;
    });
    // INFOCEGADATOK opens the viewer as a modal, and the scripted answer queued above works inside
    // it.
    INFOCEGADATOK();
}
