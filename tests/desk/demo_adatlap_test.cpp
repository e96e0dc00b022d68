// The data sheet and a status change on the demo's data, the way a clerk
// meets them after `./kelvos run`: a subscriber with operator numbers and a
// ticketing phone book, and a company whose tax number the stand-in knows.
#include "admin/demo.h"
#include "desk/phonebook.h"
#include "desk/statuszcsere.h"
#include "tests/desk/pult_fixture.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tests/taxauthority/taxpayer_standin.h"

#include <QDialog>
#include <QRadioButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Each test loads a fresh demo into the test's own main database and opens the desk on it, so the
// tests find their subscribers by query rather than by fixed ids.
class DemoAdatlap : public PultTest {
protected:
    PrivateHome home;
    TaxpayerStandIn nav;

    void SetUp() override
    {
        // The demo is generated with 400 subscribers from seed 11.
        admin::DemoOptions o;
        o.subscribers = 400;
        o.seed = 11;
        admin::DatabaseNames names;
        names.main = db.name();
        // The demo's ticketing data goes into the test's own ticketing database, which the desk then reads.
        names.ticketing = ticketDb;
        // The ticketing database must exist before loadDemo writes into it. Each table copies only
        // its structure from ticketing_dev through CREATE TABLE ... LIKE, so it starts empty and
        // the demo fills it.
        SQL("CREATE DATABASE `" + ticketDb + "`");
        for (const char *table : {"tickets", "tickets_services", "services", "ticket_states", "queues", "users",
                                  "phonebooks"})
            SQL("CREATE TABLE `" + ticketDb + "`." + table + " LIKE ticketing_dev." + table);
        // A non-empty return fails the setup at once, and the returned text is shown.
        ASSERT_EQ(admin::loadDemo({serverSocket(), "root", ""}, names, o), "");
        // The base setup and the desk run only after the demo is loaded, so the desk opens on the
        // demo's rows.
        PultTest::SetUp();
        openDesk();
    }
    // Text of a desk control found by its object name.
    QString field(const char *name) { return ctl(name)->text(); }
};

TEST_F(DemoAdatlap, DataSheetAndPhoneBookOfADemoSubscriber)
{
    // A subscriber with both kinds of numbers.
    const std::string id = text("SELECT CAST(p.sub_id AS CHAR) FROM phones p JOIN `" + ticketDb
                                + "`.phonebooks b ON b.customer_id = p.sub_id WHERE p.status > 0 "
                                  "ORDER BY p.sub_id LIMIT 1");
    ASSERT_FALSE(id.empty()) << "the demo has no subscriber with both an operator number and a phone book entry";
    PULTGOTOSUB(QString::fromStdString(id));
    EXPECT_EQ(field("Text_Id").toStdString(), id);
    EXPECT_EQ(field("Text_Name").toStdString(), text("SELECT name FROM subs WHERE id=" + id));
    EXPECT_EQ(field("Text_City").toStdString(),
              text("SELECT c.name FROM subs s JOIN cities c ON c.id = s.city_id WHERE s.id=" + id));
    EXPECT_EQ(ctl<QLabel>("Label_Szamlazas")->text().toStdString(),
              text("SELECT billing_cycle FROM subs WHERE id=" + id));

    // The grid lists the operator numbers first and the ticketing phone book's entries after them,
    // which the row loop below depends on.
    QTableWidget *g = grid(*PULTABLAK(), "Grid_PhoneBook");
    const int operatorRows = int(number("SELECT COUNT(*) FROM phones WHERE status > 0 AND sub_id=" + id));
    const int bookRows = int(number("SELECT COUNT(*) FROM `" + ticketDb + "`.phonebooks WHERE customer_id=" + id));
    // Both sources together: 2 operator numbers and 3 book entries give 5 rows.
    ASSERT_EQ(g->rowCount(), operatorRows + bookRows);
    for (int r = 0; r < g->rowCount(); ++r) {
        // Column 5 holds the full number for both kinds of row.
        const QString full = g->item(r, 5)->text();
        if (r < operatorRows) {
            EXPECT_EQ(g->item(r, 2)->text(), "* U.Net tel.");
            EXPECT_TRUE(full.startsWith("+36")) << full.toStdString();
        } else {
            // A book row shows in column 1 the number as phoneBookNumber formats the full one,
            // indented by two blanks, and never with the HIBÁS marker.
            EXPECT_EQ(g->item(r, 1)->text(), "  " + phoneBookNumber(full));
            EXPECT_FALSE(g->item(r, 1)->text().contains("HIBÁS")) << full.toStdString();
        }
    }
}

TEST_F(DemoAdatlap, StatusChangeOfADemoCompanyAgainstTheStandIn)
{
    // Picks the lowest-id company that has a tax number and status A, so the dialog opens with
    // Radio_A checked.
    const std::string id = text("SELECT CAST(id AS CHAR) FROM subs WHERE tipus='CÉG' AND adoszam<>'' "
                                "AND aktiv='A' ORDER BY id LIMIT 1");
    ASSERT_FALSE(id.empty());
    const std::string taxNumber = text("SELECT adoszam FROM subs WHERE id=" + id);
    sim::NavTaxpayer payer = examplePayer();
    payer.taxpayerId = taxNumber.substr(0, 8);
    payer.name = text("SELECT name FROM subs WHERE id=" + id);
    nav.start({payer});
    PULTGOTOSUB(QString::fromStdString(id));
    // The dialog script below runs when Bt_StatuszValtoztat opens the status window: it expects A,
    // picks S and confirms.
    scripted().clear();
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_TRUE(control<QRadioButton>(w, "Radio_A")->isChecked());
        control<QRadioButton>(w, "Radio_S")->setChecked(true);
        click(w, "Bt_Valtoztat");
        return w.result();
    });
    click(*PULTABLAK(), "Bt_StatuszValtoztat");
    // An empty queue shows the dialog really opened and its script was consumed.
    EXPECT_TRUE(scripted().modals.empty());
    EXPECT_EQ(nav.taxpayerQueries(), 1);
    EXPECT_EQ(text("SELECT aktiv FROM subs WHERE id=" + id), "S");
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join("|").toStdString();
}

}  // namespace
