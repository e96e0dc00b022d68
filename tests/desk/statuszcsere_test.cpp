// The desk's status change: its checks (a company's tax number, the taxpayer
// query against the tax authority stand-in, an active debt recovery), the
// window and what it saves.
#include "desk/statuszcsere.h"

#include "tests/desk/pult_fixture.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tests/taxauthority/taxpayer_standin.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// The refusal text the desk shows last when a company's tax number can't be confirmed. Both the
// unknown-number case and the unreachable-authority case end with it.
const QString kBadTaxNumber = "Hibás adószám. Nem lehet státuszt cserélni ameddig nem kerül javításra!";

// Each test gets a private home directory, which holds the tax authority client's error logs, and
// a taxpayer service started in SetUp. It also gets one city and one street that every subscriber
// row points to.
class StatuszCsere : public PultTest {
protected:
    PrivateHome home;
    TaxpayerStandIn nav;
    // Filled in SetUp. subscriber() writes them into each row, so SetUp must run before any
    // subscriber is inserted.
    long long mohacs = 0, kossuth = 0;

    void SetUp() override
    {
        PultTest::SetUp();
        // The service must be running before any company's status change, because the desk queries
        // it for the tax number. UnreachableAuthorityBlocksEveryChange stops it through nav.sim.
        nav.start();
        mohacs = city("Mohács");
        kossuth = street("Kossuth utca");
    }
    // Inserts a subscriber at house number '1' with the given status code and returns its new id.
    // The tax number and bank account default to empty strings.
    long long subscriber(const std::string &name, const std::string &aktiv, const std::string &tipus = "MAGÁNSZEMÉLY",
                         const std::string &adoszam = "", const std::string &bankszla = "")
    {
        return insert("INSERT INTO subs (name, city_id, street_id, hsz, aktiv, tipus, adoszam, bankszla) VALUES ("
                      + sqlQuote(name) + ", " + std::to_string(mohacs) + ", " + std::to_string(kossuth) + ", '1', "
                      + sqlQuote(aktiv) + ", " + sqlQuote(tipus) + ", " + sqlQuote(adoszam) + ", "
                      + sqlQuote(bankszla) + ")");
    }
    void select(long long id)
    {
        // Opens the desk only on the first call in a test; later calls reuse the open window.
        if (!PULTABLAK())
            openDesk();
        PULTGOTOSUB(QString::number(id));
        // Cleared after moving to the subscriber, so the log and messages checked afterwards hold
        // only what the status change produced.
        scripted().clear();
    }
    // Reads the stored code straight from the table, independent of what the desk's grid shows.
    static std::string status(long long id) { return text("SELECT aktiv FROM subs WHERE id=" + std::to_string(id)); }
    // Opens the window from the desk's button; `work` runs on it while it is open.
    void change(std::function<void(QDialog &)> work)
    {
        // Queued before the click, because the window is modal: the scripted UI runs the next
        // queued handler when the window opens.
        scripted().modals.push_back([work](QDialog &w) {
            work(w);
            // Returning w.result() hands back whatever the pressed button set, so "Változtat"
            // yields Accepted.
            return w.result();
        });
        click(*PULTABLAK(), "Bt_StatuszValtoztat");
    }
    // Opens the window, chooses a status and presses "Változtat".
    void changeTo(const char *code)
    {
        change([code](QDialog &w) {
            // The object name is "Radio_" plus the one-letter code, for example "A" gives
            // "Radio_A".
            control<QRadioButton>(w, QStringLiteral("Radio_") + code)->setChecked(true);
            click(w, "Bt_Valtoztat");
        });
    }
};

TEST_F(StatuszCsere, WindowPreselectsTheStoredStatusAndSavesTheChosenOne)
{
    // Stored as "U", so the window must open with "Új (még nem aktív)" checked.
    const long long id = subscriber("Kovács Anna", "U");
    select(id);
    change([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "StatusCsere");
        EXPECT_EQ(w.windowTitle(), "Ügyfél státusz csere");
        EXPECT_EQ(control<QGroupBox>(w, "Frame_Statusz")->title(), "Kovács Anna");
        QStringList captions;
        // Each caption gets a "*" when its button is checked, so one list comparison checks both
        // the captions and the preselection.
        for (const QRadioButton *r : w.findChildren<QRadioButton *>())
            captions << r->text() + (r->isChecked() ? "*" : "");
        EXPECT_EQ(captions, QStringList({"Aktív", "Szüneteltet", "Megszűnt", "Letiltva", "Új (még nem aktív)*"}));
        control<QRadioButton>(w, "Radio_M")->setChecked(true);
        click(w, "Bt_Valtoztat");
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(status(id), "M");
    // The desk's grid refreshes its first cell of the selected row to the new code.
    EXPECT_EQ(gridPart()->item(0, 0)->text(), "M");
    EXPECT_TRUE(scripted().messages.isEmpty());

    // "Mégsem" changes nothing.
    change([](QDialog &w) {
        control<QRadioButton>(w, "Radio_A")->setChecked(true);
        click(w, "Bt_Megsem");
    });
    EXPECT_EQ(status(id), "M");
}

// In the view chosen by filter(11), column 0 of the grid holds the complaint's date rather than
// the status. The window must still preselect the stored "S", and saving must not write the code
// over the date.
TEST_F(StatuszCsere, QualityComplaintFilterKeepsItsDateColumn)
{
    const long long id = subscriber("Kovács Anna", "S");
    insert("INSERT INTO events (sub_id, datum, panasz, panaszkat) VALUES (" + std::to_string(id)
           + ", '2024-03-04', 'rossz kép', 'Minőségi')");
    openDesk();
    filter(11);
    selectRow(gridPart(), 0);
    const QString date = gridPart()->item(0, 0)->text();
    // A precondition: it proves the cell really holds the date before the change is tested.
    ASSERT_TRUE(date.startsWith("2024")) << date.toStdString();
    change([](QDialog &w) {
        // The stored status, not the ticket date of the Status column.
        EXPECT_TRUE(control<QRadioButton>(w, "Radio_S")->isChecked());
        control<QRadioButton>(w, "Radio_A")->setChecked(true);
        click(w, "Bt_Valtoztat");
    });
    EXPECT_EQ(status(id), "A");
    EXPECT_EQ(gridPart()->item(0, 0)->text(), date);
}

TEST_F(StatuszCsere, ActiveDebtRecoveryRefusesOnlyActive)
{
    const long long id = subscriber("Nagy Béla", "S");
    // Two recovery rows: 'behajtva' is settled, and 'atadva' still counts as active.
    insert("INSERT INTO recuperations (sub_id, status) VALUES (" + std::to_string(id) + ", 'behajtva'), ("
           + std::to_string(id) + ", 'atadva')");
    select(id);
    // Checks with an explicit subscriber id.
    EXPECT_TRUE(VANERECUPREKORD(std::to_string(id)));
    changeTo("A");
    EXPECT_EQ(status(id), "S");
    // The window opens first, and the refusal appears only after "Változtat" is pressed. The
    // stored status stays "S".
    EXPECT_EQ(scripted().log,
              QStringList({"exec:StatusCsere",
                           "msg:* * * Nem történt módosítás! * * *:Figyelem! Az ügyfélhez tartoik aktív behajtás "
                           "bejegyzés! Ameddig az nincs lerendezve (pl.: behajtva sátuszra állítva), addig az ügyfél "
                           "rekord nem állítható Aktív státuszra!"}));
    // Only a change to Active is blocked; "L" goes through despite the open recovery.
    changeTo("L");
    EXPECT_EQ(status(id), "L");

    // A settled recovery no longer stands in the way.
    SQL("UPDATE recuperations SET status='behajtva'");
    EXPECT_FALSE(VANERECUPREKORD(std::to_string(id)));
    changeTo("A");
    EXPECT_EQ(status(id), "A");
}

TEST_F(StatuszCsere, RecoveryCheckOfTheCurrentSubscriberSwitchesTheAccountPage)
{
    const long long debtor = subscriber("Nagy Béla", "A");
    const long long clean = subscriber("Kovács Anna", "A");
    // A 'felhivni' row also counts as active, as the assertions on the debtor show.
    insert("INSERT INTO recuperations (sub_id, status) VALUES (" + std::to_string(debtor) + ", 'felhivni')");
    // isHidden reads the widget's own flag, so the check doesn't depend on whether the desk window
    // itself is on screen.
    const auto shown = [](const char *name) { return !control<QWidget>(*PULTABLAK(), name)->isHidden(); };
    const char *const normal[] = {"Frame_Egyenleg", "L_Egyenleg", "L_Ir", "Bt_UjBefizetes"};
    const char *const recovery[] = {"Bt_Hatralekos", "Label_Behajtas"};

    select(debtor);
    // Without an argument, the check uses the currently selected subscriber and switches the
    // account page between the balance widgets and the recovery widgets.
    EXPECT_TRUE(VANERECUPREKORD());
    for (const char *name : normal)
        EXPECT_FALSE(shown(name)) << name;
    for (const char *name : recovery)
        EXPECT_TRUE(shown(name)) << name;

    select(clean);
    EXPECT_FALSE(VANERECUPREKORD());
    for (const char *name : normal)
        EXPECT_TRUE(shown(name)) << name;
    for (const char *name : recovery)
        EXPECT_FALSE(shown(name)) << name;
}

TEST_F(StatuszCsere, SharedBankAccountIsReportedOnlyWhenSwitchingToActive)
{
    // Both rows carry the same bank account number.
    const long long other = subscriber("Másik Béla", "A", "MAGÁNSZEMÉLY", "", "1177300000000000");
    const long long id = subscriber("Nagy Béla", "U", "MAGÁNSZEMÉLY", "", "1177300000000000");
    select(id);
    // A change to any status other than "A" skips the shared-account check, so no message appears.
    changeTo("S");
    EXPECT_EQ(status(id), "S");
    EXPECT_TRUE(scripted().messages.isEmpty());

    changeTo("A");
    // The warning only informs the user: the change is still saved.
    EXPECT_EQ(status(id), "A");
    const QString warning = "Ellenőrzés: Státusz A-ra váltáskor. Az előfizető bankszámlaszámával megegyező "
                            "számlaszámok a következő ügyfeleknél fordulnak elő: " + QString::number(other)
                            + ". Kérem ellenőrizze, hogy így helyes-e.";
    EXPECT_EQ(scripted().messages, QStringList({warning}));
    // The event's sub_id is compared as a quoted string.
    EXPECT_EQ(text("SELECT modul FROM system_events WHERE type='warning' AND sub_id=" + sqlQuote(std::to_string(id))),
              "StatusCserel(fg)");
}

TEST_F(StatuszCsere, CompanyNeedsATaxNumberTheAuthorityKnows)
{
    // Without a tax number: refused before anybody is asked.
    const long long bare = subscriber("Adószám Nélküli Kft.", "U", "CÉG");
    select(bare);
    // Clicked without a queued handler: the refusal comes before the window would open, so the log
    // holds only the message.
    click(*PULTABLAK(), "Bt_StatuszValtoztat");
    EXPECT_EQ(scripted().log, QStringList({"msg:Hiba!:CÉG vagy INTÉZMÉNY csak akkor állítható, ha van adószáma. "
                                           "Előbb, kérem pótolni az adószámot!"}));
    // Zero queries proves that the missing-number check runs before the taxpayer query.
    EXPECT_EQ(nav.taxpayerQueries(), 0);

    // A number the authority knows opens the window.
    const long long known = subscriber("Példa Kábel Kft.", "U", "CÉG", "24681353-2-02");
    select(known);
    changeTo("A");
    EXPECT_EQ(status(known), "A");
    // A number the service knows costs exactly one query.
    EXPECT_EQ(nav.taxpayerQueries(), 1);

    // An unknown number: the answer has no name. Nothing was saved, and no box says it was.
    const long long unknown = subscriber("Ismeretlen Bt.", "U", "INTÉZMÉNY", "11111111-2-02");
    select(unknown);
    click(*PULTABLAK(), "Bt_StatuszValtoztat");
    // Guards the last() call below.
    ASSERT_FALSE(scripted().messages.isEmpty());
    EXPECT_EQ(scripted().messages.last(), kBadTaxNumber);
    EXPECT_TRUE(scripted().messages.contains("A NAV adószám lekérdezés nem adott eredményt a NÉV mezoben.\n"
                                             "Az adószám vagy nem létezik vagy hibás!"));
    // No message may contain "megtörtént", so nothing reports the change as done.
    for (const QString &m : scripted().messages)
        EXPECT_FALSE(m.contains("megtörtént")) << m.toStdString();
    EXPECT_FALSE(scripted().log.contains("exec:StatusCsere"));
    EXPECT_EQ(status(unknown), "U");
    // The unknown number is also recorded as a "Warning #2" event under module "PartMent".
    EXPECT_EQ(text("SELECT modul FROM system_events WHERE msg LIKE 'Warning #2 - %' AND sub_id="
                   + sqlQuote(std::to_string(unknown))),
              "PartMent");
}

TEST_F(StatuszCsere, UnreachableAuthorityBlocksEveryChange)
{
    const long long id = subscriber("Példa Kábel Kft.", "S", "CÉG", "24681353-2-02");
    // With the service stopped, the taxpayer query fails outright instead of returning an empty
    // name.
    nav.sim.stop();
    select(id);
    click(*PULTABLAK(), "Bt_StatuszValtoztat");
    ASSERT_FALSE(scripted().messages.isEmpty());
    EXPECT_EQ(scripted().messages.last(), kBadTaxNumber);
    EXPECT_FALSE(scripted().log.contains("exec:StatusCsere"));
    for (const QString &m : scripted().messages)
        EXPECT_FALSE(m.contains("megtörtént")) << m.toStdString();
    // Counts across all subscribers: exactly one "Warning #1" event for the failed query.
    EXPECT_EQ(number("SELECT COUNT(*) FROM system_events WHERE modul='PartMent' AND msg LIKE 'Warning #1 - %'"), 1);
    // The failed query is in the tax authority client's error log, naming the status change.
    const QStringList logs = home.files("NavRestApiV3_ERROR_");
    ASSERT_EQ(logs.size(), 1) << logs.join(" ").toStdString();
    QFile log(home.path() + "/" + logs[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The query names only the first block of the tax number: "24681353-2-02" becomes "24681353".
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("pult.prg -> StatusCsere() QueryTaxpayerRequest(24681353)"));
    EXPECT_EQ(status(id), "S");
}

}  // namespace
