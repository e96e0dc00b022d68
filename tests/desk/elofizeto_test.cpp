// The subscriber editor opened from the desk, with its tax numbers checked
// against the tax authority stand-in.
#include "desk/elofizeto.h"
#include "desk/elofizeto_form.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "tests/desk/pult_fixture.h"
#include "tests/taxauthority/taxpayer_standin.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <functional>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Fixture for the subscriber editor. Each test starts with a desk on a database holding two
// settlements and one street, plus a running taxpayer service whose query counter the tests read
// to see which paths reached the tax authority.
class Elofizeto : public PultTest {
protected:
    // Counts every taxpayer query made through it. The tests never reset it, so each assertion on
    // taxpayerQueries() covers the whole test up to that point.
    TaxpayerStandIn nav;
    // Row ids of the Pécs settlement and the Király street. They stay zero until SetUp runs, and
    // company() builds its INSERT from them.
    long long pecs = 0, kiraly = 0;

    void SetUp() override
    {
        // The base setup runs first. The cities and streets are inserted before openDesk, so the
        // desk and the editor's pickers find them.
        PultTest::SetUp();
        nav.start();
        pecs = insert("INSERT INTO cities (name, irsz, delivery) VALUES ('Pécs', '7621', 'Posta')");
        // Mohács gives the settlement picker a second row, so pickRow has to select by text rather
        // than take the only row. Its id is not kept.
        insert("INSERT INTO cities (name, irsz, delivery) VALUES ('Mohács', '7700', 'Kihordo')");
        kiraly = insert("INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) VALUES ('Király utca', 'Király', 'utca')");
        openDesk();
    }

    // A company subscriber already on the books, selected on the desk.
    long long company(const std::string &adoszam, const std::string &bankszla = "")
    {
        // The numeric ids go into the SQL raw, while the tax number and account are passed through
        // sqlQuote. The fixed name 'Régi Kft.' and billing cycle 'Kézi' are what later tests
        // expect to stay unchanged or to be loaded.
        const long long id = insert("INSERT INTO subs (name, city_id, street_id, hazszam, hsz, tipus, fizmod, "
                                    "szla_kezbesites, circular_letter, adoszam, bankszla, billing_cycle) VALUES ("
                                    "'Régi Kft.', " + std::to_string(pecs) + ", " + std::to_string(kiraly)
                                    + ", '5', '5', 'CÉG', 'CSEKK', 'Posta', 'Altalanos', " + sqlQuote(adoszam) + ", "
                                    + sqlQuote(bankszla) + ", 'Kézi')");
        // Selecting the row on the desk makes it the subscriber that Bt_Szerkesztes edits. When
        // several companies are created, the last one created is the one edited.
        PULTGOTOSUB(QString::number(id));
        return id;
    }

    // Opens the editor from the desk's button and runs `work` on it.
    void editor(const char *button, std::function<void(QDialog &)> work)
    {
        // The handler is queued before the click because the editor opens modally inside click().
        // Handlers that work() queues for nested dialogs are consumed while work() runs.
        scripted().modals.push_back([work](QDialog &w) {
            work(w);
            return 0;
        });
        click(*PULTABLAK(), button);
        // An empty queue proves the editor really opened and that every nested handler queued by
        // work() was used.
        EXPECT_TRUE(scripted().modals.empty());
    }

    // The pickers of the register windows and of the lists.
    static void pickRow(QDialog &w, const char *button, const QString &text, int col = 1)
    {
        // Selects the row whose column col holds text: column 1 by default, 0 for the
        // single-column lists. Both choose-button names are tried because the register windows and
        // the lists name theirs differently. The handler returns 1 as the dialog result.
        scripted().modals.push_back([text, col](QDialog &list) {
            QTableWidget *g = list.findChild<QTableWidget *>();
            EXPECT_TRUE(selectRowWith(g, col, text)) << text.toStdString();
            for (const char *choose : {"Bt_8", "Valaszt"})
                if (auto *b = list.findChild<QPushButton *>(choose))
                    b->click();
            return 1;
        });
        click(w, button);
    }
    static QLineEdit *box(QDialog &w, const char *name) { return control<QLineEdit>(w, name); }
    static bool saveEnabled(QDialog &w) { return control<QPushButton>(w, "Gomb_Ment")->isEnabled(); }

    // The tax authority check of a field, its window closed with OK.
    static void checkTaxNumber(QDialog &w, int field)
    {
        // The check window must be the one named CheckTaxNumberNav. Closing it with OK after a
        // successful lookup counts as one taxpayer query.
        scripted().modals.push_back([](QDialog &check) {
            EXPECT_EQ(check.objectName(), "CheckTaxNumberNav");
            click(check, "Button_OK");
            return 1;
        });
        // The button name is Bt_AdoszEll followed by the field number, so one helper serves every
        // tax number field.
        click(w, QString("Bt_AdoszEll%1").arg(field));
    }

    // The settlement is picked before the street, both through pickRow on column 1, and the house
    // number is then typed directly.
    static void fillAddress(QDialog &w)
    {
        pickRow(w, "Bt_Telepulesek", "Pécs");
        pickRow(w, "Bt_Utcak", "Király");
        box(w, "T_Hazszam")->setText("12");
    }

    // Returns the events of one module as "sub_id|type|msg" strings in insertion order. An empty
    // list means nothing was logged.
    static QStringList events(const std::string &module)
    {
        QStringList found;
        Result r = SQL("SELECT sub_id, type, msg FROM system_events WHERE modul=" + sqlQuote(module) + " ORDER BY id");
        // Result rows are numbered from 1 to LASTREC().
        for (long i = 1; i <= r.LASTREC(); ++i) {
            Row row = r.GETROW(i);
            found << QString::fromStdString(row.text("sub_id") + "|" + row.text("type") + "|" + row.text("msg"));
        }
        return found;
    }
};

}  // namespace

// A new company runs the full path through the form defaults, type, address, tax number check and
// save, and then the desk jumps to the new row.
TEST_F(Elofizeto, NewCompanyWithACheckedTaxNumberIsSavedAndFoundOnTheDesk)
{
    editor("Bt_UjElofizeto", [this](QDialog &w) {
        EXPECT_EQ(w.windowTitle(), "Előfizetők");
        // The five leading spaces are part of the expected status text.
        EXPECT_EQ(control<QLabel>(w, "StatusBar")->text(), "     Új felvitel");
        EXPECT_EQ(box(w, "T_Tipus")->text(), "MAGÁNSZEMÉLY");  // the lists' first values
        EXPECT_EQ(box(w, "T_Fizmod")->text(), "CSEKK");
        EXPECT_EQ(box(w, "T_Korlevel")->text(), "Altalanos");
        EXPECT_EQ(box(w, "T_Nyito")->text(), "0");
        EXPECT_EQ(control<QComboBox>(w, "Combo_BillingCycle")->currentText(), "Havi");

        pickRow(w, "Bt_Tipus", "CÉG", 0);
        box(w, "T_Nev")->setText("Példa Kábel Kft.");
        pickRow(w, "Bt_Kezbesites", "Email", 0);
        fillAddress(w);
        // The settlement box shows the postal code and then the name from the cities row.
        EXPECT_EQ(box(w, "T_Varos")->text(), "7621 Pécs");
        EXPECT_EQ(box(w, "T_Utca")->text(), "Király utca");
        // The settlement brings its typical delivery mode over the one chosen before.
        EXPECT_EQ(box(w, "T_kezbesites")->text(), "Posta");
        // The typical-delivery label follows the settlement's delivery column.
        EXPECT_EQ(control<QLabel>(w, "Label_Jellemzo")->text(), "Jellemző: Posta");
        box(w, "T_Ep")->setText("B");
        box(w, "T_Lh")->setText("2");
        box(w, "T_Sz")->setText("3");
        box(w, "T_Ajto")->setText("7");

        box(w, "T_Adosz")->setText("24681353-2-02");
        // A well-formed 13-character number disables saving until its check has run.
        EXPECT_FALSE(saveEnabled(w));  // a new number waits for its check
        checkTaxNumber(w, FieldAdoszam);
        EXPECT_TRUE(saveEnabled(w));
        // Green marks a checked number. The next test shows red for a number changed after its
        // check.
        EXPECT_EQ(box(w, "T_Adosz")->styleSheet(), "background-color: rgb(200,255,200); color: rgb(0,0,0);");
        // Queued before saving because the save opens the location window. Returning 0 leaves it
        // without a location.
        scripted().modals.push_back([](QDialog &location) {  // the first location waits for later
            EXPECT_EQ(location.objectName(), "WHely");
            return 0;
        });
        click(w, "Gomb_Ment");
    });

    // The new subscriber is taken to be the highest id.
    const std::string id = NUMTEXT(number("SELECT max(id) FROM subs"));
    Row row = SQL("SELECT * FROM subs WHERE id=" + id).GETROW(1);
    EXPECT_EQ(row.text("name"), "Példa Kábel Kft.");
    EXPECT_EQ(row.text("tipus"), "CÉG");
    // CÉG is stored with tipus2 "nem lakossági", the same as INTÉZMÉNY in the private-types test.
    EXPECT_EQ(row.text("tipus2"), "nem lakossági");
    EXPECT_EQ(row.text("aktiv"), "U");
    // hsz joins house number, building, floor, stair and door: 12, B, 2, 3 and 7 give "12 B/2
    // 3/7", as ELOFIZETOHSZ is also tested directly below.
    EXPECT_EQ(row.text("hsz"), "12 B/2 3/7");
    EXPECT_EQ(row.text("adoszam"), "24681353-2-02");
    // The settlement's Posta replaced the Email picked earlier, and it is what gets saved.
    EXPECT_EQ(row.text("szla_kezbesites"), "Posta");
    EXPECT_EQ(row.text("billing_cycle"), "Havi");
    // A company has no birth date, so either NULL or an invalid date passes.
    EXPECT_TRUE(row.FIELDGET("szulido").isNil() || !row.FIELDGET("szulido").date().isValid());
    // Two queries for one number: the manual check does not spare the query made at save.
    EXPECT_EQ(nav.taxpayerQueries(), 2);  // the check button, then the save's query
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('|').toStdString();
    // A successful authority answer logs no PartMent warning.
    EXPECT_TRUE(events("PartMent").isEmpty());

    EXPECT_EQ(G.AKTPARTID, id);
    EXPECT_EQ(ctl("sId")->text(), QString::fromStdString(id));
    EXPECT_EQ(ids(), QStringList{QString::fromStdString(id)});
    // The subscriber folder name is the id padded with zeros to six digits, for example id 42
    // gives "000042".
    EXPECT_TRUE(QDir(drive.path() + "/Subs/" + QString::fromStdString(id).rightJustified(6, '0')).exists());
}

TEST_F(Elofizeto, SaveButtonFollowsTheCheckedNumber)
{
    editor("Bt_UjElofizeto", [](QDialog &w) {
        QLineEdit *adosz = box(w, "T_Adosz");
        adosz->setText("24681353-2-0");
        // Under 13 characters the save state is left alone. The check button then refuses with a
        // length message and makes no query.
        EXPECT_TRUE(saveEnabled(w));  // shorter than 13: nothing changes
        click(w, "Bt_AdoszEll1");
        EXPECT_EQ(scripted().messages.value(0),
                  "Az adószámnak legalább 13 karakterből kell állnia amiben benne van a 2 \"-\" jel is!");
        // 14 characters fail the format, so saving is disabled. The check refuses again, which
        // raises the message count to 2.
        adosz->setText("24681353-2-021");  // 14 characters never have the format
        EXPECT_FALSE(saveEnabled(w));
        click(w, "Bt_AdoszEll1");
        EXPECT_EQ(scripted().messages.size(), 2);

        adosz->setText("24681353-2-02");
        EXPECT_FALSE(saveEnabled(w));
        checkTaxNumber(w, FieldAdoszam);
        EXPECT_TRUE(saveEnabled(w));
        adosz->setText("24681353-2-03");  // changed after the check
        EXPECT_FALSE(saveEnabled(w));
        // Changing the number after its check disables saving and turns the box red.
        EXPECT_EQ(adosz->styleSheet(), "background-color: rgb(160,0,0); color: rgb(255,255,255);");
        adosz->setText("24681353-2-02");
        // Typing the checked number again re-enables saving, so the checked value itself is
        // remembered, not just a flag.
        EXPECT_TRUE(saveEnabled(w));
        adosz->setText("24681353-2");  // deleting leaves the state
        EXPECT_TRUE(saveEnabled(w));
        // The fields share the state: an unchecked group member number disables saving.
        box(w, "T_GroupMemberTaxNumber")->setText("17781440-4-02");
        EXPECT_FALSE(saveEnabled(w));
    });
    // Only the single successful check reached the authority.
    EXPECT_EQ(nav.taxpayerQueries(), 1);

    company("24681353-2-02");
    editor("Bt_Szerkesztes", [](QDialog &w) {
        EXPECT_EQ(control<QLabel>(w, "StatusBar")->text(), "     Módosítás");
        QLineEdit *adosz = box(w, "T_Adosz");
        EXPECT_EQ(adosz->text(), "24681353-2-02");
        EXPECT_TRUE(saveEnabled(w));
        adosz->setText("24681353-2-01");
        EXPECT_FALSE(saveEnabled(w));
        // A number equal to the one loaded counts as already checked, so no query is made.
        adosz->setText("24681353-2-02");  // the number as loaded needs no new check
        EXPECT_TRUE(saveEnabled(w));
    });
    // The edit made no query, so the total is still the one query from the first editor.
    EXPECT_EQ(nav.taxpayerQueries(), 1);
}

// Each case edits a stored company, makes one change and saves. Exactly one refusal is expected,
// with no query and the row left untouched. This shows the local checks run before the authority
// is asked.
TEST_F(Elofizeto, EveryLocalCheckComesBeforeTheTaxpayerQuery)
{
    struct Case {
        const char *why;
        std::string loaded;  // the company's tax number as stored
        std::function<void(QDialog &)> change;
        QString message;
    };
    // In the slash case the stored number itself is malformed and nothing is changed, so the
    // refusal comes from the save's format check alone.
    const std::vector<Case> cases = {
        {"company without tax number", "24681353-2-02", [](QDialog &w) { box(w, "T_Adosz")->clear(); },
         "CÉG vagy INTÉZTMÉNY esetén kötelező adószámot megadni!"},
        {"12 characters", "24681353-2-02", [](QDialog &w) { box(w, "T_Adosz")->setText("24681353-2-0"); },
         "Az adószám nem 13 karakter hosszú. Kérem javítsa."},
        {"slashes from older data", "24681353/2/02", [](QDialog &) {},
         "Hibás az adószám formátuma és/vagy tartalma!\nFormátum példa: 12345678-1-12\nHasználjon mínusz jelet a "
         "szeparáláshoz!\n\nNE FELEJTSE EL ELLENŐRIZNI AZ ADÓSZÁMOT A NAV GOMBBAL!!!!!!!!!"},
        {"name", "24681353-2-02", [](QDialog &w) { box(w, "T_Nev")->setText("  "); }, "Töltsd ki a nevet!"},
        {"settlement", "24681353-2-02", [](QDialog &w) { setPickedId(box(w, "T_Varos"), 0); }, "Válassz települést!"},
        {"street", "24681353-2-02", [](QDialog &w) { setPickedId(box(w, "T_Utca"), 0); }, "Válassz utcát!"},
        {"house number", "24681353-2-02", [](QDialog &w) { box(w, "T_Hazszam")->clear(); }, "Töltsd ki a házszámot!"},
        {"delivery mode", "24681353-2-02", [](QDialog &w) { box(w, "T_kezbesites")->clear(); },
         "Töltsd ki a kézbesítés módját!"},
        {"circular letter mode", "24681353-2-02", [](QDialog &w) { box(w, "T_Korlevel")->clear(); },
         "Válassz körlevél módot!"},
        {"direct debit without account", "24681353-2-02", [](QDialog &w) { pickRow(w, "Bt_Fizmod", "BANK", 0); },
         "Nem adtál meg bankot vagy bankszámla számot!"},
        {"20 digit account", "24681353-2-02",
         [](QDialog &w) { box(w, "T_Bankszla")->setText("11731001200123450000"); },
         "A bankszámlaszám 16 vagy 24 számból állhat! Nem történt mentés!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Clearing between cases makes messages and log hold only this case's output.
        scripted().clear();
        const long long id = company(c.loaded);
        editor("Bt_Szerkesztes", [&c](QDialog &w) {
            c.change(w);
            // Saving must still be enabled, so the refusal comes from the save's own checks and
            // not from a disabled button. ASSERT only leaves the lambda.
            ASSERT_TRUE(saveEnabled(w));
            click(w, "Gomb_Ment");
            // A result of 0 means the dialog was not accepted.
            EXPECT_EQ(w.result(), 0);  // the form stays open
        });
        EXPECT_EQ(scripted().messages, QStringList{c.message});
        // The format and required-field refusals are titled "!", the others carry no title.
        const bool titled = c.message.startsWith("Hibás") || c.message.startsWith("Töltsd") || c.message.startsWith("Válassz");
        EXPECT_EQ(scripted().log.filter(QRegularExpression("^msg:")),
                  QStringList{"msg:" + QString(titled ? "!" : "") + ":" + c.message});
        // The counter is never reset, so zero after every case proves no case reached the
        // authority.
        EXPECT_EQ(nav.taxpayerQueries(), 0);
        // The stored number stays as loaded, even the slash form.
        EXPECT_EQ(text("SELECT adoszam FROM subs WHERE id=" + std::to_string(id)), c.loaded);
        EXPECT_EQ(text("SELECT name FROM subs WHERE id=" + std::to_string(id)), "Régi Kft.");
    }
}

TEST_F(Elofizeto, PrivateTypesNeedNoTaxNumberAndSetTheResidentialMark)
{
    struct Case {
        const char *tipus;
        const char *account;
        // Each case loads a company, switches its type and saves, checking that private types
        // store no tax number and what each type writes into tipus2.
        const char *tipus2;  // after saving; a holiday home keeps what it had
    };
    const Case cases[] = {
        {"MAGÁNSZEMÉLY", "117310012001234500000000", "lakossági"},
        {"NYARALÓ", "1173100120012345", "régi jel"},
        {"INTÉZMÉNY", "", "nem lakossági"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tipus);
        scripted().clear();
        const long long id = company("24681353-2-02");
        const std::string sid = std::to_string(id);
        // tipus2 is preset so the test can tell which types overwrite it. NYARALÓ keeps "régi
        // jel".
        SQL("UPDATE subs SET tipus2='régi jel' WHERE id=" + sid);
        // Only INTÉZMÉNY keeps its tax number, which the save requires for CÉG or INTÉZMÉNY.
        const bool institution = std::string(c.tipus) == "INTÉZMÉNY";
        editor("Bt_Szerkesztes", [&](QDialog &w) {
            box(w, "T_Tipus")->setText(c.tipus);
            if (!institution)
                box(w, "T_Adosz")->clear();
            // Accounts of 24 digits, 16 digits and an empty one are all accepted. The 20-digit
            // case in the previous test is refused.
            box(w, "T_Bankszla")->setText(c.account);
            click(w, "Gomb_Ment");
        });
        EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('|').toStdString();
        // Private types are stored with an empty tax number, which makes the concat read
        // "type|tipus2||account".
        EXPECT_EQ(text("SELECT concat(tipus, '|', tipus2, '|', adoszam, '|', bankszla) FROM subs WHERE id=" + sid),
                  std::string(c.tipus) + "|" + c.tipus2 + "|" + (institution ? "24681353-2-02" : "") + "|" + c.account);
    }
}

TEST_F(Elofizeto, AuthorityProblemsAreLoggedAndSavingGoesOn)
{
    const long long id = company("24681353-2-02");
    const std::string sid = std::to_string(id);
    editor("Bt_Szerkesztes", [](QDialog &w) {
        // A number the authority does not know: the check shows no window, but it ran for this number.
        QLineEdit *group = box(w, "T_GroupMemberTaxNumber");
        // A number the authority does not know.
        group->setText("99999999-4-02");
        EXPECT_FALSE(saveEnabled(w));
        click(w, "Bt_AdoszEll2");
        EXPECT_TRUE(scripted().messages.value(0).startsWith("A NAV adószám lekérdezés nem adott eredményt a NÉV mezőben."));
        // Saving is enabled once the number has been checked, even though the lookup found
        // nothing.
        EXPECT_TRUE(saveEnabled(w));
        box(w, "T_Nev")->setText("Új Név Kft.");
        click(w, "Gomb_Ment");
    });
    // Three messages: the check's empty result, the failed group query at save, and a reminder
    // triggered by the name change.
    ASSERT_EQ(scripted().messages.size(), 3);
    EXPECT_EQ(scripted().messages[1], "A NAV csoport adószám lekérdezés nem adott eredményt a NÉV mezőben.\n"
                                      "Az adószám vagy nem létezik vagy hibás!\nÜgyféladatok mentése megtörtént!");
    EXPECT_EQ(scripted().messages[2], "Név változás esetén, kérem ellenőrizze a szolgáltatási helyhez tartozó "
                                      "előfizetői neve(ke)t!");
    EXPECT_EQ(text("SELECT concat(name, '|', groupMemberTaxNumber) FROM subs WHERE id=" + sid),
              "Új Név Kft.|99999999-4-02");
    QStringList logged = events("PartMent");
    ASSERT_EQ(logged.size(), 1);
    // One warning, numbered 4, is logged for the group number. Its error text is OK because the
    // query itself succeeded.
    EXPECT_TRUE(logged[0].startsWith(QString::fromStdString(sid) + "|warning|Warning #4 - Ügyfél mentésekor a NAV-os "
                                     "csoport adószám ellenorzés hibát adott. A hiba elofordulhat a NAV rendszerében is! "
                                     "Hiba: OK; "));

    // The authority refuses every query (a wrong password): four warnings, and the row is saved.
    G.CNAVPASSWORD = "rossz-jelszo";
    // With the password changed, every query returns ERROR. Only the payment status is edited, yet
    // saving still goes through.
    scripted().clear();
    editor("Bt_Szerkesztes", [](QDialog &w) {
        box(w, "T_FizStatus")->setText("2");
        click(w, "Gomb_Ment");
    });
    EXPECT_EQ(text("SELECT fiz_status FROM subs WHERE id=" + sid), "2");
    const QStringList boxes = scripted().log.filter(QRegularExpression("^msg:"));
    ASSERT_EQ(boxes.size(), 4) << boxes.join('|').toStdString();
    // The first box is a warning carrying the ERROR text, and it says the subscriber will still be
    // saved.
    EXPECT_TRUE(boxes[0].startsWith("msg:Figyelmeztetés::ERROR\n"));
    EXPECT_TRUE(boxes[0].endsWith("\n\nÜgyfél mentése megtörténik!"));
    EXPECT_TRUE(boxes[1].startsWith("msg:Hibaüzenet::A NAV adószám lekérdezés"));
    EXPECT_TRUE(boxes[3].startsWith("msg:Hibaüzenet::A NAV csoport adószám lekérdezés"));
    // Five events: the one from the first save plus four new ones numbered 1 to 4.
    logged = events("PartMent");
    ASSERT_EQ(logged.size(), 5);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(logged[i].startsWith(QString::fromStdString(sid) + QString("|warning|Warning #%1 - ").arg(i)))
            << logged[i].toStdString();
    // The first new warning carries the ERROR text.
    EXPECT_TRUE(logged[1].contains("Hiba: ERROR; "));
}

TEST_F(Elofizeto, EditingLoadsTheRowAndReportsSharedAccounts)
{
    const std::string account = "1173100120012345";
    // Two companies with no tax number share the account. They are created first, so their ids
    // appear in that order, and the company created last is the one edited.
    const long long other1 = company("", account), other2 = company("", account);
    const long long id = company("24681353-2-02");
    editor("Bt_Szerkesztes", [&](QDialog &w) {
        EXPECT_EQ(box(w, "T_Kod")->text(), QString::number(id));
        EXPECT_EQ(box(w, "T_Varos")->text(), "7621 Pécs");
        EXPECT_EQ(box(w, "T_Utca")->text(), "Király utca");
        EXPECT_EQ(control<QComboBox>(w, "Combo_BillingCycle")->currentText(), "Kézi");
        EXPECT_EQ(control<QLabel>(w, "Label_Jellemzo")->text(), "Jellemző: Posta");
        box(w, "T_Bankszla")->setText(QString::fromStdString(account));
        click(w, "Gomb_Ment");
    });
    // The screen spells the words out; the event keeps the text the event log has always held.
    const QString shown = QString("Ellenőrzés: Ügyfél mentéskor. Az előfizető bankszámlaszámával megegyező "
                                  "számlaszámok a következő ügyfeleknél fordulnak elő: %1, %2. Kérem ellenőrizze, "
                                  "hogy így helyes-e.").arg(other1).arg(other2);
    // The logged text differs from the shown one only in letters: "Ellenorzés", "elofizeto",
    // "megegyezo", "elo", "ellenorizze".
    const QString logged = QString("Ellenorzés: Ügyfél mentéskor. Az elofizeto bankszámlaszámával megegyezo "
                                   "számlaszámok a következo ügyfeleknél fordulnak elo: %1, %2. Kérem ellenorizze, "
                                   "hogy így helyes-e.").arg(other1).arg(other2);
    EXPECT_EQ(scripted().messages, QStringList{shown});
    // The warning is logged under ElofizetoMent(fg) with the id of the edited subscriber.
    EXPECT_EQ(events("ElofizetoMent(fg)"), QStringList{QString::number(id) + "|warning|" + logged});
    // A shared account is only reported, and it is still saved.
    EXPECT_EQ(text("SELECT bankszla FROM subs WHERE id=" + std::to_string(id)), account);
    // One query, made by the save for the edited company's number.
    EXPECT_EQ(nav.taxpayerQueries(), 1);
}

TEST_F(Elofizeto, RightsAndSelectionGuardTheEditor)
{
    G.AKTPARTID.clear();
    // With no subscriber selected, the desk refuses before any dialog opens, so no handler is
    // queued.
    click(*PULTABLAK(), "Bt_Szerkesztes");  // the desk asks for a subscriber before the editor
    EXPECT_EQ(scripted().messages, QStringList{"Válaszd ki az ügyfelet!"});

    company("24681353-2-02");
    G.AUSER.rights = "00110012";  // may look, not change
    // This rights value opens the editor with the save button hidden.
    editor("Bt_Szerkesztes", [](QDialog &w) { EXPECT_TRUE(control<QPushButton>(w, "Gomb_Ment")->isHidden()); });

    scripted().clear();
    G.AUSER.rights = "00110013";
    // Called directly with another rights value, the editor refuses with a message and opens no
    // dialog.
    ELOFIZETO("UJ");
    EXPECT_EQ(scripted().messages, QStringList{"Önnek nincs jogosultsága, erre a funkcióra!"});
}

TEST(ElofizetoText, TaxNumberFormatAndAddressText)
{
    // Surrounding spaces are accepted.
    for (const char *valid : {"12345678-9-01", " 24681353-2-02 "})
        EXPECT_TRUE(ISVALIDTAXNUMBERFORMAT(valid)) << valid;
    // Empty input, no dashes, slashes, a letter in either part and a 14-character form are all
    // rejected.
    for (const char *invalid : {"", "12345678901", "12345678/9/01", "1234567A-9-01", "12345678-9-012", "12345678-X-01"})
        EXPECT_FALSE(ISVALIDTAXNUMBERFORMAT(invalid)) << invalid;

    // The house number is trimmed, and empty parts are left out.
    EXPECT_EQ(ELOFIZETOHSZ(" 12 ", "B", "2", "3", "7", ""), "12 B/2 3/7");
    // The last argument is appended after one space: "12" with "1234/5" gives "12 1234/5".
    EXPECT_EQ(ELOFIZETOHSZ("12", "", "", "", "", "1234/5"), "12 1234/5");
    // A blank building is dropped, and the non-empty parts are joined by slashes: 4, A and 2 give
    // "4/A/2".
    EXPECT_EQ(ELOFIZETOHSZ("4", " ", "A", "", "2", ""), "4/A/2");
}

// The NAV button needs a selected invoice, refuses invoices that were never reported, and
// otherwise opens the invoice check with the invoice's number.
TEST_F(Elofizeto, NavButtonNeedsAReportedInvoice)
{
    // With no invoice selected, the button only shows a message.
    click(*PULTABLAK(), "Bt_NavLekerd");
    EXPECT_EQ(scripted().messages, QStringList{"Kérem válassza ki az ellenőrizni kívánt számlát\nvagy a számlaszám "
                                               "vizsgálat nélküli esetben a NAPI MUNKA/Számlák NAV-os állapota menüpontot hívja meg!"});

    // The account page's invoice grid: "Szlasz." in the second, "NAV kell" in the seventh column.
    QTableWidget *invoices = PULTABLAK()->findChild<QTableWidget *>("Grid_Szamla");
    // If the desk has no invoice grid, one is built with 7 columns so that column index 6 exists.
    if (!invoices) {
        invoices = new QTableWidget(PULTABLAK());
        invoices->setObjectName("Grid_Szamla");
        invoices->setColumnCount(7);
    }
    invoices->setRowCount(1);
    invoices->setItem(0, 1, new QTableWidgetItem("500123"));
    // "Nem" in the seventh column makes the button refuse the invoice.
    invoices->setItem(0, 6, new QTableWidgetItem("Nem"));
    invoices->setCurrentCell(0, 0);
    scripted().clear();
    click(*PULTABLAK(), "Bt_NavLekerd");
    EXPECT_EQ(scripted().messages, QStringList{"Ezt a számlát nem kellett beküldeni a NAV-nak!"});

    // With "Igen", the check window opens holding the number from the second column.
    invoices->item(0, 6)->setText("Igen");
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "CheckInvoicesFromNav");
        EXPECT_EQ(control<QLineEdit>(w, "inputInvoiceNumber")->text(), "500123");
        return 0;
    });
    click(*PULTABLAK(), "Bt_NavLekerd");
    // An empty queue proves the check window was opened.
    EXPECT_TRUE(scripted().modals.empty());
}
