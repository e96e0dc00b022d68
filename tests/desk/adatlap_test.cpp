// The desk's data sheet: the subscriber's master data and the phone book kept
// partly in the ticketing database.
#include "desk/adatlap.h"
#include "desk/phonebook.h"

#include "tests/desk/pult_fixture.h"

#include <QLineEdit>
#include <QPushButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Fixture that adds one subscriber with every master-data column filled and then opens the desk.
// Its helpers read desk controls by object name, add phone-book rows straight into the ticketing
// database, and fill the phone edit boxes. Tests reach the data sheet by calling PULTGOTOSUB with
// the `me` id.
class Adatlap : public PultTest {
protected:
    // Id of the subscriber inserted in SetUp. It is zero until SetUp runs. phone() uses it as
    // customer_id, and the tests use it to select the subscriber on the desk.
    long long me = 0;

    // The order matters: the inherited setup runs first, then the rows are inserted, and openDesk
    // comes last so the desk opens on data that already exists.
    void SetUp() override
    {
        PultTest::SetUp();
        // The bank's id goes into subs.bank_id, and the data sheet is expected to show this name
        // ('OTP') in Text_Bank.
        const long long bank = insert("INSERT INTO banks (Name) VALUES ('OTP')");
        // Several values here are checked in a changed form. name2 holds the literal text 'Null'
        // but Text_Name2 is expected to be empty. The ISO dates '1970-05-06' and '2020-02-03'
        // appear as '1970.05.06' and '2020.02.03'. billing_cycle and fiz_status end up in labels,
        // not line edits.
        me = insert("INSERT INTO subs (name, name2, city_id, street_id, hsz, aktiv, tipus, fizmod, anyanev, szulhely, "
                    "szulido, szigszam, adoszam, cegszam, bankszla, bank_id, nyitoft, szerzdat, fiz_status, "
                    "billing_cycle) VALUES ('Kovács Anna', 'Null', " + std::to_string(city("Mohács")) + ", "
                    + std::to_string(street("Kossuth utca")) + ", '12', 'A', 'MAGÁNSZEMÉLY', 'BANK', 'Kiss Éva', "
                    "'Pécs', '1970-05-06', '123456AB', '', '', '1177300000000000', " + std::to_string(bank)
                    + ", 1500, '2020-02-03', 'Rendben', 'Negyedéves')");
        openDesk();
    }
    // Reads a control's text by object name through the fixture's ctl() lookup.
    QString field(const char *name) { return ctl(name)->text(); }
    QTableWidget *phoneBook() { return grid(*PULTABLAK(), "Grid_PhoneBook"); }
    // Writes to the ticketing database's phonebooks table, qualified by the ticketDb schema name.
    // The number, name and lastcall pass through sqlQuote. The fixed date '2023-04-05 10:11:12' is
    // what the grid later shows as '2023.04.05.'.
    void phone(const std::string &number, const std::string &name, const std::string &lastcall)
    {
        insert("INSERT INTO `" + ticketDb + "`.phonebooks (customer_id, phone, Name, date, lastcall) VALUES ("
               + std::to_string(me) + ", " + sqlQuote(number) + ", " + sqlQuote(name) + ", '2023-04-05 10:11:12', "
               + sqlQuote(lastcall) + ")");
    }
    // Ordered by id, so the first row saved is GETROW(1); the tests use GETROW as one-based.
    Result ticketRows() { return SQL("SELECT phone, Name FROM `" + ticketDb + "`.phonebooks ORDER BY id"); }
    // Only sets the four boxes and does not save; callers press Bt_PhoneMent afterwards.
    void typeNumber(const QString &country, const QString &area, const QString &number, const QString &name)
    {
        ctl("Text_PhoneCountry")->setText(country);
        ctl("Text_PhoneArea")->setText(area);
        ctl("Text_PhoneNumber")->setText(number);
        ctl("Text_PhoneName")->setText(name);
    }
};

// The name is changed in the database between checks. This shows that a page switch reads the
// subscriber again instead of keeping what was shown before.
TEST_F(Adatlap, ShowsTheMasterDataAndRefreshesOnEveryPageChange)
{
    PULTGOTOSUB(QString::number(me));
    const std::pair<const char *, QString> expected[] = {
        {"Text_Id", QString::number(me)}, {"Text_Name", "Kovács Anna"}, {"Text_Name2", ""},
        {"Text_Irsz", "7700"}, {"Text_City", "Mohács"}, {"Text_Street", "Kossuth utca"}, {"Text_Hsz", "12"},
        {"Text_Tipus", "MAGÁNSZEMÉLY"}, {"Text_Fizmod", "BANK"}, {"Text_Anyanev", "Kiss Éva"},
        {"Text_Szulhely", "Pécs"}, {"Text_Szulido", "1970.05.06"}, {"Text_Szigszam", "123456AB"},
        {"Text_Bankszla", "1177300000000000"}, {"Text_Bank", "OTP"}, {"Text_NyitoFT", "1500"},
        {"Text_Szerzdat", "2020.02.03"},
    };
    // The control name is streamed into each failure so a wrong field can be told apart.
    for (const auto &[name, text] : expected)
        EXPECT_EQ(field(name), text) << name;
    EXPECT_EQ(ctl<QLabel>("Label_Szamlazas")->text(), "Negyedéves");
    EXPECT_EQ(ctl<QLabel>("Label_FizStatusz")->text(), "Rendben");

    // Another page shown: the data sheet is read again all the same.
    SQL("UPDATE subs SET name='Kovács Anna Mária' WHERE id=" + std::to_string(me));
    page(4);
    EXPECT_EQ(field("Text_Name"), "Kovács Anna Mária");

    // No subscriber selected: nothing of the last one stays.
    gridPart()->clearSelection();
    // Clearing the grid selection must empty both the master fields and the phone book.
    EXPECT_EQ(field("Text_Name"), "");
    EXPECT_EQ(phoneBook()->rowCount(), 0);
}

// This rights string gives the subscriber right the test name describes. With it, selecting a
// subscriber must leave the data fields blank.
TEST_F(Adatlap, SubscriberRightAtLevelThreeLeavesTheFieldsEmpty)
{
    G.AUSER.rights = "00110013";
    PULTGOTOSUB(QString::number(me));
    EXPECT_EQ(field("Text_Name"), "");
    EXPECT_EQ(field("Text_Bankszla"), "");
}

TEST_F(Adatlap, AFailedReadIsReportedAndLogsOut)
{
    // Renaming the banks table makes the data-sheet query fail, which drives the error message and
    // the logout.
    SQL("RENAME TABLE banks TO banks_away");
    PULTGOTOSUB(QString::number(me));
    ASSERT_FALSE(scripted().messages.isEmpty());
    EXPECT_TRUE(scripted().messages[0].startsWith("Adatlap_fill() SQL hiba: ")) << scripted().messages[0].toStdString();
    // The table is renamed back before the count query so the database is whole again for it.
    SQL("RENAME TABLE banks_away TO banks");
    EXPECT_EQ(number("SELECT COUNT(*) FROM system_events WHERE modul='Logout'"), 1);
}

// Of the three operator numbers, only those with status '1' and '2' appear. 69000000 (status '0')
// is not listed. 69123456 appears twice, once from the operator table and once from the ticketing
// book.
TEST_F(Adatlap, PhoneBookListsOperatorNumbersThenTicketingNumbersInEveryForm)
{
    insert("INSERT INTO phones (telszam, sub_id, status, beszerelve, netfone_package) VALUES "
           "('69123456', " + std::to_string(me) + ", '1', '2021-03-04', 'NF-ALAP'), "
           "('69999999', " + std::to_string(me) + ", '2', '2022-01-02', 'NF-PLUSZ'), "
           "('69000000', " + std::to_string(me) + ", '0', '2023-01-02', 'NF-ALAP')");
    phone("+36301234567", "mobil", "2024-05-01 00:00:00");
    phone("+3669123456", "otthon", "2024-04-01 00:00:00");
    phone("+441234567", "London", "2024-03-01 00:00:00");
    phone("06301234567", "régi", "2024-02-01 00:00:00");
    PULTGOTOSUB(QString::number(me));

    QTableWidget *g = phoneBook();
    // Format traces: operator '69123456' becomes '69/123-456'. Ticketing '+36301234567' becomes
    // '30/123-45-67'. The foreign '+441234567' stays as it is. '06301234567', which lacks '+', is
    // marked 'HIBÁS: '.
    EXPECT_EQ(column(g, 1), QStringList({"69/999-999", "69/123-456", "30/123-45-67", "69/123-456", "+441234567",
                                         "HIBÁS: 06301234567"}));
    // The cell itself carries two leading spaces, which the column comparison above does not show.
    EXPECT_EQ(g->item(5, 1)->text(), "  HIBÁS: 06301234567");
    EXPECT_EQ(column(g, 2), QStringList({"* U.Net tel.", "* U.Net tel.", "mobil", "otthon", "London", "régi"}));
    EXPECT_EQ(g->item(0, 3)->text(), "2022.01.02.");
    EXPECT_EQ(g->item(2, 3)->text(), "2023.04.05.");
    EXPECT_EQ(g->item(0, 4)->text(), "NF-PLUSZ");
    // Column 5 holds the full international form, so operator numbers gain '+36': '69999999'
    // becomes '+3669999999'.
    EXPECT_EQ(column(g, 5).mid(0, 3), QStringList({"+3669999999", "+3669123456", "+36301234567"}));
    // Only some cells are tinted: row 1's date cell is light green, while its package cell and the
    // ticketing number cell have no brush.
    EXPECT_EQ(g->item(1, 3)->background().color(), QColor(220, 255, 220));
    EXPECT_EQ(g->item(1, 4)->background().style(), Qt::NoBrush);
    EXPECT_EQ(g->item(2, 1)->background().style(), Qt::NoBrush);
    EXPECT_TRUE(g->isColumnHidden(0));
    // The hidden column 0 holds the ticketing row's phonebooks id, which is what edits and deletes
    // refer to.
    EXPECT_EQ(g->item(2, 0)->text(), QString::number(number("SELECT id FROM `" + ticketDb + "`.phonebooks WHERE Name='mobil'")));

    // The first row (an operator's number) is selected: its boxes stay hidden.
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_TRUE(ctl("Text_PhoneArea")->isHidden());
    EXPECT_TRUE(ctl<QPushButton>("Bt_PhoneMent")->isHidden());
    EXPECT_FALSE(ctl<QPushButton>("Bt_UjTelefonKonyv")->isHidden());

    // A ticketing row splits back into its parts: '+36301234567' gives country 36, area 30 and
    // number 1234567.
    selectRow(g, 2);
    EXPECT_FALSE(ctl("Text_PhoneArea")->isHidden());
    EXPECT_FALSE(ctl<QPushButton>("Bt_PhoneTorol")->isHidden());
    EXPECT_EQ((QStringList{field("Text_PhoneCountry"), field("Text_PhoneArea"), field("Text_PhoneNumber"),
                           field("Text_PhoneName")}),
              QStringList({"36", "30", "1234567", "mobil"}));
}

TEST_F(Adatlap, MalformedNumbersAreRefusedBeforeTheTicketingDatabase)
{
    PULTGOTOSUB(QString::number(me));
    // Three cases: a number too short, a space inside the number, and a letter O in the area code.
    const QStringList cases[] = {{"36", "30", "12345"}, {"36", "30", "123 4567"}, {"36", "3O", "1234567"}};
    for (const QStringList &c : cases) {
        // The log is cleared each round so that exactly one refusal message is expected per case.
        scripted().clear();
        click(*PULTABLAK(), "Bt_UjTelefonKonyv");
        EXPECT_EQ(field("Text_PhoneCountry"), "36");
        typeNumber(c[0], c[1], c[2], "x");
        click(*PULTABLAK(), "Bt_PhoneMent");
        EXPECT_EQ(scripted().log, QStringList({"msg:NINCS MENTVE!!:NINCS MENTVE!\nHibás a megadott telefonszám túl "
                                               "rövid vagy érvénytelen karaktereket tartalmaz!\nA telefonszám csak "
                                               "számokat tartalmazhat!"}))
            << c.join("|").toStdString();
    }
    // No refused number may reach the ticketing table.
    EXPECT_EQ(ticketRows().LASTREC(), 0);
}

// The spaces around ' 36' and '30 ' are trimmed before saving. The name's single and double quotes
// are stored unchanged.
TEST_F(Adatlap, NumbersAreAddedChangedAndDeletedWithQuotedValues)
{
    PULTGOTOSUB(QString::number(me));
    click(*PULTABLAK(), "Bt_UjTelefonKonyv");
    EXPECT_TRUE(ctl<QPushButton>("Bt_UjTelefonKonyv")->isHidden());
    typeNumber(" 36", "30 ", "1234567", "O'Brien \"Bob\"");
    click(*PULTABLAK(), "Bt_PhoneMent");
    Result r = ticketRows();
    ASSERT_EQ(r.LASTREC(), 1);
    EXPECT_EQ(r.GETROW(1).text("phone"), "+36301234567");
    EXPECT_EQ(r.GETROW(1).text("Name"), "O'Brien \"Bob\"");
    EXPECT_EQ(number("SELECT customer_id FROM `" + ticketDb + "`.phonebooks"), me);
    EXPECT_FALSE(ctl<QPushButton>("Bt_UjTelefonKonyv")->isHidden());
    EXPECT_EQ(column(phoneBook(), 1), QStringList({"30/123-45-67"}));

    // The selected row is changed in place.
    selectRow(phoneBook(), 0);
    typeNumber("36", "20", "9876543", "Bob");
    click(*PULTABLAK(), "Bt_PhoneMent");
    r = ticketRows();
    ASSERT_EQ(r.LASTREC(), 1);
    EXPECT_EQ(r.GETROW(1).text("phone"), "+36209876543");
    EXPECT_EQ(r.GETROW(1).text("Name"), "Bob");

    // Deleting asks first; a "no" keeps the number.
    scripted().answers = {false, true};
    click(*PULTABLAK(), "Bt_PhoneTorol");
    EXPECT_EQ(ticketRows().LASTREC(), 1);
    click(*PULTABLAK(), "Bt_PhoneTorol");
    EXPECT_EQ(ticketRows().LASTREC(), 0);
    EXPECT_EQ(scripted().log.filter("ask:"), QStringList({"ask:Valóban törölni szeretnéd a telefonszámot?",
                                                          "ask:Valóban törölni szeretnéd a telefonszámot?"}));

    // With nothing left to select there is nothing to delete.
    scripted().clear();
    // With the grid empty, delete asks nothing and only shows the selection message.
    click(*PULTABLAK(), "Bt_PhoneTorol");
    EXPECT_EQ(scripted().messages, QStringList({"Kérlek válassz telefonszámot!"}));
}

}  // namespace
