// The desk's pages about the current subscriber: event log, fault tickets,
// tickets of the ticketing database with their web links, documents.
#include "platform/http.h"
#include "platform/paths.h"
#include "tests/desk/pult_fixture.h"
#include "tools/sim/sim.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Creates a subscriber at Mohács, Kossuth utca 12 and returns its id. The tickets test expects
// this same address in the text of the location combo.
long long onlySubscriber(const std::string &name = "Kovács Anna")
{
    return PultTest::sub(name, PultTest::city("Mohács"), PultTest::street("Kossuth utca"), "12");
}

// Emits the signal directly for column 0, so the desk's handler runs without any mouse events. It
// does not change the selection, which is why the tickets and documents tests call selectRow
// first.
void doubleClick(QTableWidget *grid, int row)
{
    emit grid->cellDoubleClicked(row, 0);
}

// Creates an empty file or truncates an existing one. A failing ASSERT_TRUE here returns only from
// this helper, so the calling test goes on with the file missing.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

// Of the five events, two are 'hidden' and one belongs to another subscriber. The default view
// shows only the current subscriber's visible events, newest first. Even with the checkbox on, the
// 2019 hidden event never appears.
TEST_F(PultTest, EventLogPageShowsTheSubscribersEvents)
{
    const long long me = onlySubscriber();
    const long long other = sub("Nagy Béla", city("Bóly"), street("Fő utca"), "1");
    // The id is quoted because it is spliced straight into the SQL text below.
    const std::string mine = sqlQuote(std::to_string(me));
    insert("INSERT INTO system_events (date, modul, msg, user, sub_id, type) VALUES "
           "('2024-01-05 10:00:00', 'DijMent', 'díjtétel mentve', 'anna', " + mine + ", 'default'), "
           "('2024-01-06 11:00:00', 'PartMent', 'adószám hiba', 'anna', " + mine + ", 'warning'), "
           "('2024-01-07 12:00:00', 'AcJogosit(fg)', 'rejtett új', 'anna', " + mine + ", 'hidden'), "
           "('2019-06-30 12:00:00', 'AcJogosit(fg)', 'rejtett régi', 'anna', " + mine + ", 'hidden'), "
           "('2024-01-08 12:00:00', 'DijMent', 'másé', 'anna', " + sqlQuote(std::to_string(other)) + ", 'default')");
    openDesk();
    // Tab 4 of the desk is the event log; the grid is looked up on the desk window by object name.
    page(4);
    QTableWidget *events = grid(*PULTABLAK(), "Grid_SystemEvents");
    EXPECT_EQ(column(events, 3), QStringList({"adószám hiba", "díjtétel mentve"}));
    EXPECT_EQ(column(events, 0), QStringList({"2024-01-06 11:00:00", "2024-01-05 10:00:00"}));
    EXPECT_EQ(events->item(0, 1)->background().color(), QColor(240, 240, 180));

    ctl<QCheckBox>("CheckBox_MindenEsemeny")->setChecked(true);
    EXPECT_EQ(column(events, 3), QStringList({"rejtett új", "adószám hiba", "díjtétel mentve"}));
    EXPECT_EQ(events->item(0, 4)->background().color(), QColor(255, 220, 220));

    // With hidden events shown, the rows are "rejtett új", "adószám hiba", "díjtétel mentve". Row
    // 1 therefore shows "adószám hiba" as a message, which scripted() records.
    doubleClick(events, 1);
    EXPECT_EQ(scripted().messages, QStringList({"adószám hiba"}));
}

TEST_F(PultTest, FaultTicketsPageJoinsTheFaultDescription)
{
    const long long me = onlySubscriber();
    // Two fault events: the older one has all descriptions filled, the newer one has an empty C1
    // and a NULL ELHARLEIR. This checks that empty and missing parts are handled.
    insert("INSERT INTO events (sub_id, DATUM, ORA, PANASZ, PANASZKAT, C1, C2, C3, HIBALEIR, ELHARLEIR) VALUES ("
           + std::to_string(me) + ", '2024-03-01', '09:30', 'Nincs kép', 'Műszaki', 'Kábel', 'Erősítő', '', "
           "'Szakadt', 'Kicserélve'), (" + std::to_string(me) + ", '2024-04-01', '10:00', 'Lassú internet', "
           "'Minőségi', '', '', '', 'Lassú', NULL)");
    openDesk();
    page(5);
    QTableWidget *faults = grid(*PULTABLAK(), "Grid_UserEvents");
    ASSERT_EQ(faults->rowCount(), 2);
    EXPECT_EQ(column(faults, 3), QStringList({"Lassú internet", "Nincs kép"}));
    // Row 1 is the older event because the page lists newest first. DATUM comes back with dots,
    // e.g. 2024-03-01 → "2024.03.01".
    EXPECT_EQ(faults->item(1, 1)->text(), "2024.03.01");
    // Column 5 is HIBALEIR followed by C1 and C2, each with "; " after it. The empty C3 adds
    // nothing: "Szakadt" + " Kábel; " + "Erősítő; ".
    EXPECT_EQ(faults->item(1, 5)->text(), "Szakadt Kábel; Erősítő; ");
    EXPECT_EQ(faults->item(1, 6)->text(), "Kicserélve");
    // Double-clicking a fault row only announces that HIBAFELVET is still in development.
    doubleClick(faults, 0);
    EXPECT_EQ(scripted().messages, QStringList({"A funkció fejlesztés alatt áll: HIBAFELVET"}));
}

TEST_F(PultTest, TicketsPageReadsTheTicketingDatabaseAndLinksToTheSite)
{
    sim::Sim site;
    ASSERT_TRUE(site.start());
    // Both settings point the desk at the simulated site, so every link the desk opens is one the
    // test can fetch.
    setting("TicketingWebTestServer", site.baseUrl());
    setting("ZozEradoUrl", site.baseUrl() + "/zozerado/subs_data.php");

    // The site holds work order 1 of the subscriber; the ticketing database lists it with 100 older ones.
    http::CookieJar jar;
    // The login must answer with a 302 redirect. The cookie jar keeps the session, so later
    // requests through the same jar are logged in.
    http::Request login;
    login.url = site.baseUrl() + "/ticketing/admin/login";
    login.cookies = &jar;
    ASSERT_EQ(http::postForm(login, {{"email", sim::TicketingConfig().user},
                                     {"password", sim::TicketingConfig().password}}).status, 302);
    const long long me = onlySubscriber();
    // Copying the login request carries over the jar pointer. The POST creates the subscriber's
    // work order 1 on the site, in queue 2.
    http::Request post = login;
    post.url = site.baseUrl() + "/ticketing/admin/tickets/add";
    post.method = "POST";
    post.body = "customer_id=" + std::to_string(me) + "&queue_id=2";
    ASSERT_EQ(http::send(post).status, 200);

    // Prefix that names tables in the separate ticketing database, with the name quoted in
    // backticks.
    const std::string t = "`" + ticketDb + "`.";
    SQL("INSERT INTO " + t + "users (id, name) VALUES (1, 'Szerelő Sanyi'), (2, 'Ügyfélszolgálat')");
    SQL("INSERT INTO " + t + "queues (id, name) VALUES (2, 'Szerelők')");
    SQL("INSERT INTO " + t + "ticket_states (id, name) VALUES (1, 'nyitott'), (2, 'lezárt')");
    SQL("INSERT INTO " + t + "services (id, name) VALUES (1, 'KTV'), (2, 'Internet')");
    // seq_1_to_101 gives 101 rows. That makes tickets 2..102, named "Régi 0".."Régi 100", all
    // closed with state 2, plus ticket 1 (open) and ticket 500 of another customer.
    SQL("INSERT INTO " + t + "tickets (id, name, customer_id, owner_id, opener_id, queue_id, ticket_state_id, "
        "create_time, close_time) SELECT seq + 1, CONCAT('Régi ', seq), " + std::to_string(me)
        + ", 1, 2, 2, 2, '2023-01-01 08:00:00', '2023-01-02 09:15:42' FROM seq_1_to_101");
    SQL("INSERT INTO " + t + "tickets (id, name, customer_id, owner_id, opener_id, queue_id, ticket_state_id, "
        "create_time) VALUES (1, 'Nincs jel', " + std::to_string(me) + ", 1, 2, 2, 1, '2024-05-06 10:11:12'), "
        "(500, 'Másé', 999, 1, 2, 2, 1, '2024-05-06 10:11:12')");
    SQL("INSERT INTO " + t + "tickets_services (ticket_id, service_id) VALUES (102, 1), (102, 2)");
    const long long location = insert("INSERT INTO provlocations (sub_id, provname, city_id, street_id, hsz) VALUES ("
                                      + std::to_string(me) + ", 'Otthon', 1, 1, '12')");

    openDesk();
    page(6);
    QTableWidget *tickets = grid(*PULTABLAK(), "GridTickets");
    // 102 tickets belong to the subscriber, but only 100 rows appear. Row 0 is 102 and row 99 is
    // 3, so the page orders by id descending and cuts tickets 2 and 1.
    ASSERT_EQ(tickets->rowCount(), 100);
    QStringList newest;
    for (int c = 0; c < tickets->columnCount(); ++c)
        newest << tickets->item(0, c)->text();
    // Column 6 holds the ticket's services joined by commas in no fixed order. It is split and
    // sorted before comparing, and the other eight columns are compared as they stand.
    QStringList services = newest.takeAt(6).split(',');
    services.sort();
    EXPECT_EQ(services, QStringList({"Internet", "KTV"}));
    // Times are shown to the minute, e.g. close time 09:15:42 → "2023-01-02 09:15".
    EXPECT_EQ(newest, QStringList({"102", "Régi 101", "Szerelő Sanyi", "Ügyfélszolgálat", "lezárt", "Szerelők",
                                   "2023-01-01 08:00", "2023-01-02 09:15"}));
    EXPECT_EQ(tickets->item(99, 0)->text(), "3");

    // The links open pages the site serves.
    ctl<QPushButton>("Bt_TicketMegnyitas")->click();
    // With no row selected, the open button only asks for a ticket to be chosen.
    EXPECT_EQ(scripted().messages, QStringList({"Előbb válassz hibajegyet!"}));
    // Only ticket 1, the one the site knows, is left. After the refresh the grid has a single row
    // whose edit page the site can serve.
    SQL("DELETE FROM " + t + "tickets WHERE id > 1");
    ctl<QPushButton>("Bt_TicketFrissites")->click();
    ASSERT_EQ(tickets->rowCount(), 1);
    selectRow(tickets, 0);
    // Double-clicking opens the ticket's edit link, and the next button opens the subscriber's
    // page on the site. Both go to openedLinks in this order.
    doubleClick(tickets, 0);
    ctl<QPushButton>("Bt_ElofizHibajegyOld")->click();
    auto *zoz = ctl<QComboBox>("Combo_SzolgHelyZozEradohoz");
    // Entry 0 is not a location; entry 1 is the subscriber's single location.
    ASSERT_EQ(zoz->count(), 2);
    // The location id is zero-padded to six digits, e.g. 7 → "000007 - Otthon Mohács, Kossuth utca
    // 12". Activating that entry opens the link with by_prov_id.
    EXPECT_EQ(zoz->itemText(1), QStringLiteral("%1 - Otthon Mohács, Kossuth utca 12").arg(location, 6, 10, QChar('0')));
    emit zoz->activated(1);

    const QStringList expected{
        QString::fromStdString(site.baseUrl()) + "/ticketing/admin/tickets/edit/1",
        QString::fromStdString(site.baseUrl()) + "/ticketing/admin/subs/set_sub/" + QString::number(me),
        QString::fromStdString(site.baseUrl()) + "/zozerado/subs_data.php?by_prov_id=" + QString::number(location)};
    ASSERT_EQ(openedLinks(), expected);
    // Each opened link is fetched with the logged-in jar. Its page must answer 200 and contain the
    // paired marker text.
    const std::string shows[] = {"customer_id", "tickets/edit/1", "by_prov_id=" + std::to_string(location)};
    for (int i = 0; i < 3; ++i) {
        http::Request get;
        get.url = openedLinks()[i].toStdString();
        get.cookies = &jar;
        const http::Response page = http::send(get);
        EXPECT_EQ(page.status, 200) << get.url;
        EXPECT_NE(page.body.find(shows[i]), std::string::npos) << get.url;
    }
}

TEST_F(PultTest, DocumentsPageListsTheSubscribersPdfFiles)
{
    const struct {
        const char *file;
        const char *description;
    } names[] = {
        {"szerzodes_SZKTV-H.pdf", "Szerződés KTV"},  // the later test wins
        {"hkn_2024.PDF", "Hűség KTV Nélkül"},
        {"sznet-01.pdf", "Szerződés Internet"},
        {"lemond.pdf", "Lemondó nyilatkozat"},
        {"meghatalmazas_hordoz.pdf", "Meghatalmazás"},
        {"szamla.pdf", ""},
    };
    // SCANNEDPAGEDESCRIPTION works on the file name alone. An upper-case ".PDF" still gets a
    // description, and a name it does not recognise gets an empty one.
    for (const auto &n : names)
        EXPECT_EQ(SCANNEDPAGEDESCRIPTION(n.file), n.description) << n.file;

    // No subscriber exists yet, so opening the documents tab only asks for a customer to be
    // chosen. The message goes both to messages and to the log with its "Üzenet" title.
    openDesk();
    page(7);
    EXPECT_EQ(scripted().messages, QStringList({"Kérem válasszon ügyfelet a fenti listából."}));
    EXPECT_TRUE(scripted().log.contains("msg:Üzenet:Kérem válasszon ügyfelet a fenti listából."));
    scripted().clear();
    // Deleting the desk window makes the next openDesk build a fresh one that sees the subscriber
    // created below.
    delete PULTABLAK();

    const long long me = onlySubscriber();
    // The subscriber's folder under the "Subs" drive path is the id zero-padded to six digits,
    // e.g. 42 → "Subs/000042".
    const QString folder = drivePath("Subs") + "/" + QStringLiteral("%1").arg(me, 6, 10, QChar('0'));
    ASSERT_TRUE(QDir().mkpath(folder));
    touch(folder + "/hkn_2024.PDF");
    touch(folder + "/szerzodes_SZKTV-H.pdf");
    // The .txt file must not be listed: the grid shows only the PDFs. They appear in name order,
    // numbered from 1 in column 0.
    touch(folder + "/jegyzet.txt");
    openDesk();
    page(7);
    QTableWidget *docs = grid(*PULTABLAK(), "Grid_ScannedPages");
    EXPECT_EQ(column(docs, 1), QStringList({"hkn_2024.PDF", "szerzodes_SZKTV-H.pdf"}));
    EXPECT_EQ(column(docs, 2), QStringList({"Hűség KTV Nélkül", "Szerződés KTV"}));
    EXPECT_EQ(column(docs, 0), QStringList({"1", "2"}));

    // Loading with no selected row only asks for a document.
    ctl<QPushButton>("Bt_PdfBetoltes")->click();
    EXPECT_EQ(scripted().messages, QStringList({"Válassz dokumentumot!"}));
    selectRow(docs, 1);
    doubleClick(docs, 1);
    // Double-clicking the selected row opens the file by its absolute path.
    EXPECT_EQ(openedLinks(), QStringList({QFileInfo(folder + "/szerzodes_SZKTV-H.pdf").absoluteFilePath()}));
}

TEST_F(PultTest, ANewSelectionRefreshesTheVisiblePage)
{
    onlySubscriber();
    const long long nagy = sub("Nagy Béla", city("Bóly"), street("Fő utca"), "1");
    // Only Nagy has a fault event. Kovács sorts first and is current when the desk opens, so the
    // faults grid starts empty.
    insert("INSERT INTO events (sub_id, DATUM, PANASZ) VALUES (" + std::to_string(nagy) + ", '2024-03-01', 'Nincs kép')");
    openDesk();
    page(5);
    EXPECT_EQ(grid(*PULTABLAK(), "Grid_UserEvents")->rowCount(), 0);
    // Selecting Nagy's row makes him current and reloads the faults page that is already visible.
    selectRow(gridPart(), 1);
    EXPECT_EQ(G.AKTPARTID, std::to_string(nagy));
    EXPECT_EQ(column(grid(*PULTABLAK(), "Grid_UserEvents"), 3), QStringList({"Nincs kép"}));
    // Only the length of the payer code is checked: eight characters.
    EXPECT_EQ(ctl<QLabel>("Label_BefizAzonosito")->text().size(), 8);
}

// After a search or "X" no row is selected: nothing of the last subscriber
// stays on the pages, and what works on a subscriber asks for one.
TEST_F(PultTest, WithNoSelectedRowThereIsNoCurrentSubscriber)
{
    onlySubscriber();
    const long long nagy = sub("Nagy Béla", city("Bóly"), street("Fő utca"), "1");
    insert("INSERT INTO events (sub_id, DATUM, PANASZ) VALUES (" + std::to_string(nagy) + ", '2024-03-01', 'Nincs kép')");
    // Nagy also gets a ticket, so both the faults grid and the tickets grid have a row to lose
    // when the selection empties.
    SQL("INSERT INTO `" + ticketDb + "`.tickets (id, name, customer_id) VALUES (1, 'Nincs jel', " + std::to_string(nagy)
        + ")");
    const QString chooseFirst = QStringLiteral("Válaszd ki az ügyfelet!");

    const std::function<void()> emptyTheSelection[] = {
        [this] { type("sName", "a"); },  // a new search with both subscribers
        [this] { ctl<QPushButton>("Bt_KeresoTorles")->click(); },      // "X"
        [this] { type("sName", "nincs ilyen"); },                       // a search with no row
        [this] { gridPart()->clearSelection(); },
    };
    // Each round builds a fresh desk and selects Nagy by the id in column 1, then checks that both
    // pages were filled before emptying the selection.
    for (size_t n = 0; n < std::size(emptyTheSelection); ++n) {
        openDesk();
        page(5);
        ASSERT_TRUE(selectRowWith(gridPart(), 1, QString::number(nagy)));
        ASSERT_EQ(grid(*PULTABLAK(), "Grid_UserEvents")->rowCount(), 1);
        ASSERT_EQ(grid(*PULTABLAK(), "GridTickets")->rowCount(), 1);

        emptyTheSelection[n]();
        EXPECT_EQ(PULTSELECTEDROW(), -1) << n;
        EXPECT_EQ(G.AKTPARTID, "") << n;
        EXPECT_EQ(ctl<QLabel>("Label_BefizAzonosito")->text(), "") << n;
        EXPECT_EQ(grid(*PULTABLAK(), "Grid_UserEvents")->rowCount(), 0) << n;
        EXPECT_EQ(grid(*PULTABLAK(), "GridTickets")->rowCount(), 0) << n;

        scripted().clear();
        // Each of the five buttons must only log the "choose first" message. No modal handler is
        // queued, so an editor that opened anyway would show up as an unexpected window.
        for (const char *button : {"Bt_Szerkesztes", "Bt_StatuszValtoztat", "Bt_UjSzamla", "Bt_HibaFelvetel",
                                   "Bt_ElofizHibajegyOld"})
            ctl<QPushButton>(button)->click();  // no editor opens: no modal window is queued
        EXPECT_EQ(scripted().log, QStringList(5, "msg:!:" + chooseFirst)) << n;
        // The window is deleted so the next round starts from a new desk.
        delete PULTABLAK();
    }

    // Selecting again makes the subscriber current again.
    openDesk();
    type("sName", "Nagy");
    EXPECT_EQ(G.AKTPARTID, std::to_string(nagy));  // the only row is selected
    // The queued handler answers the editor that opens next. It checks that T_Kod holds Nagy's id
    // and returns 0 to close the dialog.
    scripted().modals.push_back([nagy](QDialog &w) {
        EXPECT_EQ(control<QLineEdit>(w, "T_Kod")->text().trimmed(), QString::number(nagy));
        return 0;
    });
    ctl<QPushButton>("Bt_Szerkesztes")->click();
}
