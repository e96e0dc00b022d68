// Locations and fee items on the demo's data, the way a clerk meets them
// after `./kelvos run`: a new subscriber saved from the desk goes on to its
// prefilled first location, its first fee item makes it active, and a demo
// subscriber's telephone package change is refused until the old package
// ends yesterday.
#include "desk/dij.h"
#include "desk/elofizeto.h"
#include "tests/desk/demo_desk_fixture.h"

#include <QComboBox>
#include <QRegularExpression>

using namespace kelvos;
using namespace kelvos::test;

namespace {

class DemoSzolg : public DemoDeskTest {
protected:
    void SetUp() override { openDeskOnDemo(150, 5); }

    static void itemForm(const QString &mode, std::function<void(QDialog &)> work)
    {
        onWindow("WDij", std::move(work));
        DIJFEL(mode);
        EXPECT_TRUE(scripted().modals.empty());
    }
    static QStringList shownMessages() { return scripted().log.filter(QRegularExpression("^msg:")); }
};

}  // namespace

TEST_F(DemoSzolg, NewSubscriberLocationFirstFeeItemAndATelephonePackageChange)
{
    const std::string city = text("SELECT name FROM cities ORDER BY id LIMIT 1");
    // The street register lists the public place's name without its kind: one that names a single street.
    const std::string streetPick = text("SELECT kozterulet_neve FROM streets GROUP BY kozterulet_neve "
                                        "HAVING COUNT(*) = 1 ORDER BY kozterulet_neve LIMIT 1");
    const std::string street = text("SELECT name FROM streets WHERE kozterulet_neve=" + sqlQuote(streetPick));
    onWindow("WElofiz", [&](QDialog &w) {
        box(w, "T_Nev")->setText("Próba");
        box(w, "T_Nev1")->setText("Péter");
        pickRow(w, "Bt_Telepulesek", QString::fromStdString(city));
        pickRow(w, "Bt_Utcak", QString::fromStdString(streetPick));
        box(w, "T_Hazszam")->setText("5");
        onWindow("WHely", [&](QDialog &h) {
            EXPECT_EQ(box(h, "T_Name")->text(), "Próba Péter");
            EXPECT_TRUE(box(h, "T_Varos")->text().endsWith(QString::fromStdString(city)));
            EXPECT_EQ(box(h, "T_Utca")->text(), QString::fromStdString(street));
            EXPECT_EQ(box(h, "T_Hsz")->text(), "5");
            click(h, "Bt_Mentem");
        });
        click(w, "Gomb_Ment");
    });
    click(*PULTABLAK(), "Bt_UjElofizeto");
    EXPECT_TRUE(scripted().modals.empty());
    const std::string id = NUMTEXT(number("SELECT max(id) FROM subs"));
    EXPECT_EQ(G.AKTPARTID, id);
    EXPECT_EQ(text("SELECT concat_ws('|', s.aktiv, count(p.id)) FROM subs s JOIN provlocations p ON p.sub_id = s.id "
                   "WHERE s.id=" + id + " GROUP BY s.id"),
              "U|1");

    // Its first fee item, a cable TV package of the demo, makes it active.
    scripted().clear();
    scripted().answers.push_back(true);
    itemForm("UJ", [](QDialog &w) {
        pickRow(w, "Bt_Ktv", "Alapcsomag", 2);
        click(w, "Bt_Mentes");
    });
    EXPECT_TRUE(scripted().answers.empty());
    EXPECT_EQ(text("SELECT aktiv FROM subs WHERE id=" + id), "A");
    EXPECT_EQ(number("SELECT count(*) FROM rates r JOIN provlocations p ON p.id = r.provlocation_id WHERE p.sub_id=" + id),
              1);

    // A demo subscriber with a telephone package in force and active numbers at its location.
    Result r = SQL("SELECT r.id AS rate, pl.id AS hely, pl.sub_id AS sub, p.Nev AS package FROM rates r "
                   "JOIN products p ON p.id = r.product_id JOIN provlocations pl ON pl.id = r.provlocation_id "
                   "WHERE p.ext_package LIKE 'NF\\_%' AND r.kezdete <= CURDATE() AND r.lej >= CURDATE() "
                   "AND EXISTS (SELECT 1 FROM phones ph WHERE ph.provlocation_id = pl.id AND ph.status = '1') "
                   "ORDER BY r.id LIMIT 1");
    ASSERT_EQ(r.LASTREC(), 1) << "the demo has no telephone package in force";
    Row found = r.GETROW(1);
    const long long old = (long long)found.num("rate"), hely = (long long)found.num("hely");
    const QString other = found.text("package") == "Netfone Korlátlan" ? "Netfone Alap" : "Netfone Korlátlan";
    PULTGOTOSUB(QString::number((long long)found.num("sub")));
    const auto newPackage = [&] {
        itemForm("UJ", [&](QDialog &w) {
            auto *place = control<QComboBox>(w, "T_Hely");
            place->setCurrentIndex(place->findData(hely));
            pickRow(w, "Bt_Tel", other, 2);
            click(w, "Bt_Mentes");
        });
    };
    scripted().clear();
    newPackage();
    ASSERT_EQ(shownMessages().size(), 1);
    EXPECT_TRUE(shownMessages().first().startsWith("msg:Hibakód: #1")) << shownMessages().first().toStdString();

    scripted().clear();
    itemForm(QString::number(old), [](QDialog &w) {
        click(w, "Bt_Tegnap");
        click(w, "Bt_Mentes");
    });
    const long long active = (long long)number("SELECT count(*) FROM phones WHERE status='1' AND provlocation_id="
                                               + std::to_string(hely));
    ASSERT_EQ(shownMessages().size(), 1);
    EXPECT_TRUE(shownMessages().first().startsWith("msg:Figyelem!:Aktív telefonok száma: " + QString::number(active)));
    EXPECT_EQ(number("SELECT lej = CURDATE() - INTERVAL 1 DAY FROM rates WHERE id=" + std::to_string(old)), 1);

    scripted().clear();
    newPackage();
    EXPECT_EQ(scripted().messages.size(), active);  // each active number sent again ("UPD: ..." here)
    EXPECT_EQ(number("SELECT count(*) FROM rates r JOIN products p ON p.id = r.product_id WHERE r.provlocation_id="
                     + std::to_string(hely) + " AND p.Nev=" + sqlQuote(other.toStdString())
                     + " AND r.lej >= CURDATE()"),
              1);
}
