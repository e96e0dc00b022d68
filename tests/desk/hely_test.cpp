// Service locations: the first location of a new subscriber handed over from
// the subscriber editor, the location form, and deleting a location.
#include "desk/elofizeto_form.h"
#include "desk/hely.h"
#include "tests/desk/szolg_fixture.h"

#include <QLabel>
#include <QRegularExpression>

#include <optional>

using namespace kelvos;
using namespace kelvos::test;

namespace {

using Hely = SzolgTest;

// Each location row becomes its name, city id, street id, house number and oszlop joined by '|',
// in id order. An empty field keeps its separator, e.g. a trailing '|' when oszlop is empty.
std::vector<std::string> locationsOf(long long subId)
{
    std::vector<std::string> rows;
    Result r = SQL("SELECT concat_ws('|', provname, city_id, street_id, hsz, oszlop) AS l FROM provlocations "
                   "WHERE sub_id=" + std::to_string(subId) + " ORDER BY id");
    // Result rows are numbered from 1 to LASTREC().
    for (long i = 1; i <= r.LASTREC(); ++i)
        rows.push_back(r.GETROW(i).text("l"));
    return rows;
}

}  // namespace

TEST_F(Hely, NewSubscriberGoesOnToItsPrefilledFirstLocation)
{
    const struct {
        bool save;
        const char *name;
    } cases[] = {{true, "O'Brien"}, {false, "Cancelled"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        scripted().clear();
        // Runs when the subscriber editor opens. The inner handler for WHely is armed only while
        // that editor is being filled in.
        onWindow("WElofiz", [&](QDialog &w) {
            box(w, "T_Nev")->setText(c.name);
            box(w, "T_Nev1")->setText("Anna");
            pickRow(w, "Bt_Telepulesek", "Mohács");
            pickRow(w, "Bt_Utcak", "Kossuth");
            box(w, "T_Hazszam")->setText("12");
            box(w, "T_Ep")->setText("B");
            box(w, "T_Lh")->setText("2");
            box(w, "T_Ajto")->setText("7");
            box(w, "T_Sz")->setText("3");
            box(w, "T_Hrsz")->setText("1234/56/A");
            onWindow("WHely", [&](QDialog &h) {
                EXPECT_EQ(h.windowTitle(), "Szolgáltatási helyek");
                EXPECT_EQ(control<QLabel>(h, "StatusBar")->text(), "     Új felvitel");
                EXPECT_EQ(box(h, "T_Name")->text(), QString(c.name) + " Anna");
                EXPECT_EQ(box(h, "T_Varos")->text(), "7700 Mohács");
                EXPECT_EQ(pickedId(box(h, "T_Varos")), mohacs);
                EXPECT_EQ(box(h, "T_Utca")->text(), "Kossuth utca");
                EXPECT_EQ(pickedId(box(h, "T_Utca")), kossuth);
                EXPECT_EQ(box(h, "T_Hsz")->text(), "12");
                // 17 characters: the rest of the address is kept whole, beyond what typing allows.
                EXPECT_EQ(box(h, "T_Oszlop")->text(), "B 2 3 7 1234/56/A");
                click(h, c.save ? "Bt_Mentem" : "Bt_Megsem");
            });
            // Saving the subscriber is what opens the location form, prefilled from the editor's
            // fields.
            click(w, "Gomb_Ment");
        });
        click(*PULTABLAK(), "Bt_UjElofizeto");
        // Every scripted dialog was used up.
        EXPECT_TRUE(scripted().modals.empty());
        EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('|').toStdString();

        // The subscriber just saved has the highest id.
        const long long id = (long long)number("SELECT max(id) FROM subs");
        EXPECT_EQ(text("SELECT name FROM subs WHERE id=" + std::to_string(id)), c.name);
        std::vector<std::string> expected;
        // A cancelled location form still leaves the subscriber saved, just with no location.
        if (c.save)
            expected.push_back(std::string(c.name) + " Anna|" + std::to_string(mohacs) + "|" + std::to_string(kossuth)
                               + "|12|B 2 3 7 1234/56/A");
        EXPECT_EQ(locationsOf(id), expected);
        // Saving the subscriber went on after the location form: the desk shows it.
        EXPECT_EQ(G.AKTPARTID, std::to_string(id));
        EXPECT_EQ(ids(), QStringList{QString::number(id)});
    }
}

TEST_F(Hely, FormRefusesAnIncompleteAddressAndUpdatesTheLocation)
{
    // The id is kept for the expected row after the update.
    const long long petofi = insert("INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) VALUES "
                                    "('Petőfi tér', 'Petőfi', 'tér')");
    // Runs when HELYFEL below opens the form for the existing location `hely`.
    onWindow("WHely", [&](QDialog &h) {
        EXPECT_EQ(control<QLabel>(h, "StatusBar")->text(), "     Módosítás");
        EXPECT_EQ(box(h, "T_Name")->text(), "Kovács Anna");
        EXPECT_EQ(box(h, "T_Varos")->text(), "7700 Mohács");
        EXPECT_EQ(box(h, "T_Utca")->text(), "Kossuth utca");
        // Typing is limited to 14 characters, while the prefilled value in the first test holds
        // 17.
        EXPECT_EQ(box(h, "T_Oszlop")->maxLength(), 14);
        const struct {
            const char *field;
            QString shown;  // the message as logged: title and text
        } refusals[] = {
            {"T_Varos", "msg:!:Válassz települést!"},
            {"T_Utca", "msg:Hiba:Válassz utcát!"},
            {"T_Hsz", "msg:!:Töltsd ki a házszámot!"},
        };
        // For each required field: blank it (spaces for the house number, picked id 0 for city or
        // street), save, and expect exactly one message with the dialog not accepted (result 0).
        // Then restore the field so the next case starts from a complete address.
        for (const auto &r : refusals) {
            scripted().log.clear();
            QLineEdit *field = box(h, r.field);
            // The tag property is saved and restored along with the text, because clearing the
            // picked id changes it.
            const QVariant kept = field->property("tag");
            const QString text = field->text();
            if (QString(r.field) == "T_Hsz")
                field->setText("  ");
            else
                setPickedId(field, 0);
            click(h, "Bt_Mentem");
            EXPECT_EQ(scripted().log.filter(QRegularExpression("^msg:")), QStringList{r.shown});
            EXPECT_EQ(h.result(), 0);
            field->setProperty("tag", kept);
            field->setText(text);
        }
        box(h, "T_Name")->setText("Kovács Béla");
        pickRow(h, "Bt_Utcak", "Petőfi");
        EXPECT_EQ(box(h, "T_Utca")->text(), "Petőfi tér");
        // The surrounding spaces are trimmed on save: "14" is stored.
        box(h, "T_Hsz")->setText(" 14 ");
        click(h, "Bt_Mentem");
    });
    HELYFEL(QString::number(hely));
    // The oszlop field is empty, which leaves the trailing '|'.
    EXPECT_EQ(locationsOf(kovacs), std::vector<std::string>{"Kovács Béla|" + std::to_string(mohacs) + "|"
                                                            + std::to_string(petofi) + "|14|"});

    // "Új hely" on the desk adds a location for the current subscriber.
    scripted().clear();
    onWindow("WHely", [](QDialog &h) {
        EXPECT_EQ(control<QLabel>(h, "StatusBar")->text(), "     Új felvitel");
        EXPECT_TRUE(box(h, "T_Name")->text().isEmpty());
        pickRow(h, "Bt_Telepulesek", "Mohács");
        pickRow(h, "Bt_Utcak", "Kossuth");
        box(h, "T_Hsz")->setText("3");
        box(h, "T_Oszlop")->setText("oszlop 14/b");
        click(h, "Bt_Mentem");
    });
    click(*PULTABLAK(), "Bt_UjHely");
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('|').toStdString();
    // The new location has no name, which leaves the leading '|'.
    EXPECT_EQ(locationsOf(kovacs).back(),
              "|" + std::to_string(mohacs) + "|" + std::to_string(kossuth) + "|3|oszlop 14/b");

    scripted().clear();
    // With no current subscriber, asking for a new location is refused.
    G.AKTPARTID.clear();
    HELYFEL("UJ");
    EXPECT_EQ(scripted().messages, QStringList{"Válaszd ki az ügyfelet!"});
}

TEST_F(Hely, LocationWithAnyFeeItemOrNumberIsNotDeleted)
{
    const long long ktv = product("Alap csomag", 1, "61.10");
    const struct {
        const char *why;
        std::function<void(long long)> give;  // what the location holds
        bool lineOfLocation;
        // Queued only for cases where the deletion question is expected.
        std::optional<bool> answer;           // the question's answer, when asked
        QString message;
        bool deleted;
    } cases[] = {
        {"an expired fee item", [&](long long l) { rate(l, ktv, "2020.01.01", "2020.12.31"); }, true, {},
         "Nem törölheti, mert van hozzárendelve szolgáltatás!", false},
        {"a released number", [&](long long l) { phone(l, "69123456", "0"); }, true, {},
         "Nem törölheti, mert van hozzárendelve szolgáltatás!", false},
        {"nothing, answered no", [](long long) {}, true, false, "", false},
        {"nothing, answered yes", [](long long) {}, true, true, "", true},
        {"a fee item line selected", [](long long) {}, false, {}, "Válassszon helyet!", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        scripted().clear();
        // A fresh location for each case, so earlier cases leave nothing on it.
        const long long l = location(kovacs, "7");
        c.give(l);
        // The last case selects the location's fee item line instead of the location line itself.
        selectTreeLine(c.lineOfLocation ? locationLine(l) : itemLine(l));
        if (c.answer)
            scripted().answers.push_back(*c.answer);
        click(*PULTABLAK(), "Bt_HelyTorles");
        // A queued answer must have been used, i.e. the question was actually asked.
        EXPECT_TRUE(scripted().answers.empty());
        if (c.answer)
            EXPECT_EQ(scripted().log.value(0), "ask:Biztosan törli a [" + locationLine(l) + "] helyet ?");
        EXPECT_EQ(scripted().messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // The location row must remain in every case except the "yes" answer.
        EXPECT_EQ(number("SELECT count(*) FROM provlocations WHERE id=" + std::to_string(l)), c.deleted ? 0 : 1);
    }
}
