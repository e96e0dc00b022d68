// Fee items: the form's dates and products, the checks of saving, the
// telephone package rule, the new subscriber's activation, the digital
// package calls and deleting an item from the desk tree.
#include "desk/dij.h"
#include "tests/desk/szolg_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

#include <optional>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Refusal text shared by the #1, #1b and #2 messages below.
const QString kOtherPackage =
    "Nem menthető!!! OKA: Eltérő érvényben lévő Netfone-os díjcsomag van beállítva. Kérem ellenőrizze a meglévő "
    "díjcsomagokat. (Díjcsomag váltáshoz járassa le a régi dátumát minimum a tegnapi nappal és akkor felvehet újat)!";

// Adds six products to the base fixture's subscriber kovacs and location hely. The telephone ones
// carry NF_ package codes, which the telephone package rule compares.
class Dij : public SzolgTest {
protected:
    long long ktv = 0, huseg = 0, akcio = 0, netA = 0, netB = 0, digi = 0;

    void SetUp() override
    {
        // The base setup runs first, so the products go into its database.
        SzolgTest::SetUp();
        ktv = product("Alap csomag", 1, "61.10");
        huseg = product("Hűség csomag", 1, "64.20");
        akcio = product("Akciós csomag", 8, "");
        netA = product("Netfone A", 4, "64.20.16", "NF_A");
        netB = product("Netfone B", 4, "64.20.16", "NF_B");
        digi = product("HBO", 9, "", "HBO_PKG");
    }

    // Product pickers are searched in column 2.
    static void pickProduct(QDialog &w, const char *button, const QString &name) { pickRow(w, button, name, 2); }

    // Opens the form (new or the item's id) with `work` run on it.
    static void form(const QString &mode, std::function<void(QDialog &)> work)
    {
        // The handler is registered before DIJFEL opens the form. The empty queue afterwards
        // proves the form was shown.
        onWindow("WDij", std::move(work));
        DIJFEL(mode);
        EXPECT_TRUE(scripted().modals.empty());
    }
    static void newItem(const char *button, const QString &name)
    {
        // Captures by value: the button pointer and the name are copied into the script.
        form("UJ", [=](QDialog &w) {
            pickProduct(w, button, name);
            click(w, "Bt_Mentes");
        });
    }

    // db|eft|kezdete|lej|huseg_lej|comment of a stored item.
    static std::string stored(long long id)
    {
        // ifnull turns missing values into the text NULL, so an unset loyalty end or comment can
        // be compared.
        return text("SELECT concat_ws('|', db, round(eft), kezdete, lej, ifnull(huseg_lej, 'NULL'), "
                    "ifnull(comment, 'NULL')) FROM rates WHERE id=" + std::to_string(id));
    }
    static long long lastRate() { return (long long)number("SELECT max(id) FROM rates"); }
    static long long ratesOf(long long productId)
    {
        return (long long)number("SELECT count(*) FROM rates WHERE product_id=" + std::to_string(productId));
    }
    // Only the shown messages from the scripted log, in the order they appeared.
    static QStringList shownMessages() { return scripted().log.filter(QRegularExpression("^msg:")); }
};

}  // namespace

TEST_F(Dij, NewItemTakesTheDatesOfItsProduct)
{
    const struct {
        const char *button;
        QStringList picks;  // products chosen in turn; the last one is saved
        bool loyalty;
        // The desk's today in this fixture is 2025.03.15, as the form's prefilled start date
        // shows.
        std::string saved;  // db|eft|kezdete|lej|huseg_lej|comment
    } cases[] = {
        {"Bt_Mind", {"Hűség csomag"}, true, "2|1500|2025-03-15|2050-01-01|2026-03-31|Ügyfél kérte"},
        {"Bt_Ktv", {"Hűség csomag", "Alap csomag"}, false, "2|1500|2025-03-15|2050-01-02|NULL|Ügyfél kérte"},
        {"Bt_Akc", {"Akciós csomag"}, false, "2|1500|2025-03-15|2050-01-02|NULL|Ügyfél kérte"},
    };
    // Only the loyalty product stores a loyalty end (2026-03-31) and the end 2050-01-01. The
    // others keep 2050-01-02 and NULL. The comment is stored trimmed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picks.join(" -> ").toStdString());
        scripted().clear();
        onWindow("WDij", [&](QDialog &w) {
            EXPECT_EQ(w.windowTitle(), "Díjtételek");
            EXPECT_EQ(control<QLabel>(w, "StatusBar")->text(), "     Új felvitel");
            EXPECT_EQ(control<QComboBox>(w, "T_Hely")->currentText(), "Mohács, Kossuth utca 12");
            EXPECT_EQ(box(w, "T_DijDb")->text(), "1");
            EXPECT_EQ(box(w, "T_DijFt")->text(), "0");
            EXPECT_EQ(shownDate(w, "T_DijKezd"), "2025.03.15");
            EXPECT_EQ(shownDate(w, "T_DijLejar"), "2050.01.02");
            EXPECT_TRUE(control<QPushButton>(w, "Bt_Tegnap")->isHidden());
            EXPECT_TRUE(dateBox(w, "T_DijHuseg")->isHidden());
            for (const QString &name : c.picks)
                pickProduct(w, c.picks.size() > 1 && name == c.picks.front() ? "Bt_Mind" : c.button, name);
            EXPECT_EQ(box(w, "T_Dij")->text(), c.picks.back());
            // The loyalty date, its label and Bt_Plusz1 show only for a loyalty product, and
            // Bt_2050 only for the others.
            EXPECT_EQ(dateBox(w, "T_DijHuseg")->isHidden(), !c.loyalty);
            EXPECT_EQ(control<QLabel>(w, "Label_Huseg")->isHidden(), !c.loyalty);
            EXPECT_EQ(control<QPushButton>(w, "Bt_Plusz1")->isHidden(), !c.loyalty);
            EXPECT_EQ(control<QPushButton>(w, "Bt_2050")->isHidden(), c.loyalty);
            box(w, "T_DijDb")->setText("2");
            box(w, "T_DijFt")->setText("1500");
            box(w, "T_DijMegjegyzes")->setText(" Ügyfél kérte ");
            click(w, "Bt_Mentes");
        });
        click(*PULTABLAK(), "Bt_UjDijcsomag");
        EXPECT_TRUE(scripted().modals.empty());
        EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('|').toStdString();
        EXPECT_EQ(stored(lastRate()), c.saved);
        // The item is bound to the chosen location and to that location's subscriber.
        EXPECT_EQ(text("SELECT concat(provlocation_id, '|', sub_id) FROM rates WHERE id=" + std::to_string(lastRate())),
                  std::to_string(hely) + "|" + std::to_string(kovacs));
    }
}

TEST_F(Dij, EditWritesTheLoyaltyEndOnlyForLoyaltyProducts)
{
    const long long loyal = rate(hely, huseg, "2024.04.01", "2050.01.01");
    const long long promo = rate(hely, akcio, "2024.04.01", "2050.01.02");
    // Both items get a loyalty end and a comment, so the test can see which ones a save rewrites.
    SQL("UPDATE rates SET huseg_lej='2025.03.31', comment='régi' WHERE id IN (" + std::to_string(loyal) + ", "
        + std::to_string(promo) + ")");

    form(QString::number(loyal), [](QDialog &w) {
        EXPECT_EQ(control<QLabel>(w, "StatusBar")->text(), "     Módosítás");
        // Editing locks the location and all product buttons; only dates, amounts and comment
        // change.
        EXPECT_FALSE(control<QComboBox>(w, "T_Hely")->isEnabled());
        for (const char *b : {"Bt_Dijtetelek", "Bt_Ktv", "Bt_Int", "Bt_Tel", "Bt_Akc", "Bt_Digi", "Bt_Mind"})
            EXPECT_FALSE(control<QPushButton>(w, b)->isEnabled()) << b;
        EXPECT_FALSE(control<QPushButton>(w, "Bt_Tegnap")->isHidden());
        EXPECT_FALSE(dateBox(w, "T_DijHuseg")->isHidden());  // a loyalty product outside group 8
        EXPECT_EQ(shownDate(w, "T_DijHuseg"), "2025.03.31");
        EXPECT_EQ(box(w, "T_DijMegjegyzes")->text(), "régi");
        // Bt_Plusz1 gives the month end one year after the desk's today: 2025.03.15 becomes
        // 2026.03.31. The cleared comment is stored as NULL.
        click(w, "Bt_Plusz1");
        box(w, "T_DijMegjegyzes")->clear();
        click(w, "Bt_Mentes");
    });
    EXPECT_EQ(stored(loyal), "1|0|2024-04-01|2050-01-01|2026-03-31|NULL");

    form(QString::number(promo), [](QDialog &w) {
        EXPECT_TRUE(dateBox(w, "T_DijHuseg")->isHidden());
        box(w, "T_DijDb")->setText("3");
        click(w, "Bt_Mentes");
    });
    // Not a loyalty product: the stored loyalty end stays as it was.
    EXPECT_EQ(stored(promo), "3|0|2024-04-01|2050-01-02|2025-03-31|régi");
    // Neither save showed any message.
    EXPECT_TRUE(scripted().messages.isEmpty()) << scripted().messages.join('|').toStdString();
}

TEST_F(Dij, DateButtonsCountFromTheDesksToday)
{
    const long long loyal = rate(hely, huseg, "2024.01.01", "2050.01.01");
    const struct {
        QDate today;
        const char *monthEnd, *nextMonthEnd, *yesterday, *plusOne, *plusTwo;
    } cases[] = {
        {QDate(2024, 1, 31), "2024.01.31", "2024.02.29", "2024.01.30", "2025.01.31", "2026.01.31"},
        {QDate(2024, 12, 31), "2024.12.31", "2025.01.31", "2024.12.30", "2025.12.31", "2026.12.31"},
        {QDate(2024, 2, 10), "2024.02.29", "2024.03.31", "2024.02.09", "2025.02.28", "2026.02.28"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.today.toString("yyyy.MM.dd").toStdString());
        // Sets the desk's today for the date buttons.
        today(c.today);
        form(QString::number(loyal), [&](QDialog &w) {
            const auto after = [&w](const char *button, const char *field) {
                click(w, button);
                return shownDate(w, field);
            };
            // Month end and next month end follow leap years: today 2024.01.31 gives next month
            // end 2024.02.29.
            EXPECT_EQ(after("Bt_Hovege", "T_DijLejar"), c.monthEnd);
            EXPECT_EQ(after("Bt_KovHovege", "T_DijLejar"), c.nextMonthEnd);
            EXPECT_EQ(after("Bt_Tegnap", "T_DijLejar"), c.yesterday);
            EXPECT_EQ(after("Bt_2050", "T_DijLejar"), "2050.01.01");
            // One year ahead at month end: 2024.02.10 gives 2025.02.28, because 2025 is not a leap
            // year.
            EXPECT_EQ(after("Bt_Plusz1", "T_DijHuseg"), c.plusOne);
            EXPECT_EQ(after("Bt_Plusz2", "T_DijHuseg"), c.plusTwo);
        });
    }
    // 12 months after 2025-03-15, at month end, is 2026-03-31.
    EXPECT_EQ(monthEndAhead(QDate(2025, 3, 15), 12), QDate(2026, 3, 31));
}

TEST_F(Dij, RefusalsCampaignWarningAndTheNewSubscribersActivation)
{
    form("UJ", [](QDialog &w) {
        const struct {
            std::function<void()> change;
            QString shown;
        } refusals[] = {
            {[] {}, "msg:!:Válassz szolgáltatást!"},
            {[&w] { pickProduct(w, "Bt_Ktv", "Alap csomag"); box(w, "T_DijDb")->clear(); },
             "msg:!:A mennyiség nem lehet 0!"},
            {[&w] { box(w, "T_DijDb")->setText("0"); }, "msg:!:A mennyiség nem lehet 0!"},
        };
        for (const auto &r : refusals) {
            scripted().log.clear();
            r.change();
            click(w, "Bt_Mentes");
            EXPECT_EQ(shownMessages(), QStringList{r.shown});
            // A refused save leaves the form open with result 0.
            EXPECT_EQ(w.result(), 0);
        }
    });
    EXPECT_EQ(number("SELECT count(*) FROM rates"), 0);

    // A new subscriber without a location, waiting in a renewal campaign.
    const long long uj = sub("Új Elek", mohacs, kossuth, "4", "U");
    // An unprocessed campaign entry is what triggers the campaign warning.
    insert("INSERT INTO campaigns (sub_id, korlevel_tipus, processed) VALUES (" + std::to_string(uj) + ", 'KtvNelkul', 0)");
    PULTGOTOSUB(QString::number(uj));
    scripted().clear();
    form("UJ", [](QDialog &w) {
        // Without a location the combo is empty. The campaign warning comes first, then the
        // refusal for the missing location.
        EXPECT_EQ(control<QComboBox>(w, "T_Hely")->count(), 0);
        pickProduct(w, "Bt_Ktv", "Alap csomag");
        click(w, "Bt_Mentes");
    });
    EXPECT_EQ(shownMessages(), (QStringList{"msg:Figyelem!!!:Az előfizető szerepel a kapmánytáblában és szkenneléssel "
                                            "lesznek feldolgozva a tételei.\nKérem ne rögzítsen szolgáltatási "
                                            "díjtételt illetve csak indokolt esetben.",
                                            "msg:!:Válassz szolgáltatási helyet!"}));

    // Its first fee item offers to make it active.
    location(uj);
    // The item is stored on both answers; only a yes changes the status from U to A.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        scripted().clear();
        scripted().answers.push_back(yes);
        newItem("Bt_Ktv", "Alap csomag");
        EXPECT_TRUE(scripted().answers.empty());
        EXPECT_TRUE(scripted().log.contains("ask:Az előfizető most UJ státuszban van!\n"
                                            "Szeretné most átállítani a státuszát Újról -> AKTÍV-ra?"));
        EXPECT_EQ(text("SELECT aktiv FROM subs WHERE id=" + std::to_string(uj)), yes ? "A" : "U");
    }
    // One Alap item per answer: refusing the activation still saves the item.
    EXPECT_EQ(ratesOf(ktv), 2);
}

TEST_F(Dij, TelephonePackageChangeIsRefusedUntilTheOldOneEndsYesterday)
{
    const long long old = rate(hely, netA, "2025.01.01", "2050.01.02");
    phone(hely, "69111111");
    phone(hely, "69222222");
    // Released with status 0: it is neither sent again nor counted.
    phone(hely, "69333333", "0");  // released: not re-sent, not counted

    newItem("Bt_Tel", "Netfone B");
    // One other telephone package in force at the location gives #1b, and nothing is stored.
    EXPECT_EQ(shownMessages(), QStringList{"msg:Hibakód: #1b:" + kOtherPackage});
    EXPECT_EQ(ratesOf(netB), 0);

    // The old package ends yesterday; the numbers stay active and the clerk is told.
    scripted().clear();
    // Yesterday from 2025.03.15 is 2025-03-14, so the old package no longer blocks a new one.
    form(QString::number(old), [](QDialog &w) {
        click(w, "Bt_Tegnap");
        click(w, "Bt_Mentes");
    });
    // The count of 2 leaves out the released number.
    EXPECT_EQ(shownMessages(),
              QStringList{"msg:Figyelem!:Aktív telefonok száma: 2\nÖn egy telefonos díjcsomagot járatott le! Kérem "
                          "ügyeljen arra, hogy az aktív telefonszámokhoz tartozzon aktív, érvényes telefon díjcsomag!"});
    EXPECT_EQ(stored(old), "1|0|2025-01-01|2025-03-14|NULL|NULL");

    // Now the new package is taken, and the location's active numbers are sent
    // again (the test environment only shows them).
    scripted().clear();
    newItem("Bt_Tel", "Netfone B");
    EXPECT_EQ(ratesOf(netB), 1);
    // One UPD per active number, in the order the numbers were added.
    EXPECT_EQ(scripted().messages, (QStringList{"UPD: 69111111", "UPD: 69222222"}));
    EXPECT_TRUE(events("DijCsomag").isEmpty());  // nothing was written for the provider

    // Two different packages in force at a location refuse any new one.
    const long long other = location(kovacs, "8");
    rate(other, netA, "2025.01.01", "2050.01.02");
    rate(other, netB, "2025.01.01", "2050.01.02");
    scripted().clear();
    form("UJ", [&](QDialog &w) {
        auto *hely = control<QComboBox>(w, "T_Hely");
        hely->setCurrentIndex(hely->findData(other));
        pickProduct(w, "Bt_Tel", "Netfone A");
        click(w, "Bt_Mentes");
        EXPECT_EQ(w.result(), 0);
    });
    EXPECT_EQ(shownMessages(), QStringList{"msg:Hibakód: #1:" + kOtherPackage});
    // Still only the old item and the one at the second location.
    EXPECT_EQ(ratesOf(netA), 2);
}

TEST_F(Dij, ItemStoppedAfterItWasStoredIsChangedByTheNextSave)
{
    // Meanwhile another workstation gives an old package at the location a
    // code of its own: the new item makes two packages in force.
    const long long legacy = product("Régi netfone", 4, "64.20.16", "XX");
    rate(hely, legacy, "2025.01.01", "2050.01.02");
    // Fires after the new item is inserted and turns the legacy product into NF_X. The check made
    // after storing therefore sees two codes in force.
    SQL("CREATE TRIGGER rates_meanwhile AFTER INSERT ON rates FOR EACH ROW UPDATE products SET ext_package='NF_X' "
        "WHERE id=" + std::to_string(legacy));

    form("UJ", [](QDialog &w) {
        pickProduct(w, "Bt_Tel", "Netfone A");
        click(w, "Bt_Mentes");
        // The stored item stays, and the form switches to editing it.
        EXPECT_EQ(w.result(), 0);  // stopped, the form stays
        EXPECT_EQ(control<QLabel>(w, "StatusBar")->text(), "     Módosítás");
        EXPECT_FALSE(control<QComboBox>(w, "T_Hely")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(w, "Bt_Tel")->isEnabled());
        box(w, "T_DijMegjegyzes")->setText("javítva");
        // The second save updates that same row, which is why only one netA item exists
        // afterwards.
        click(w, "Bt_Mentes");
        EXPECT_EQ(w.result(), 1);
    });
    EXPECT_EQ(shownMessages(), QStringList{"msg:Hibakód: #2:" + kOtherPackage});
    EXPECT_EQ(ratesOf(netA), 1);
    EXPECT_EQ(text("SELECT comment FROM rates WHERE product_id=" + std::to_string(netA)), "javítva");
    // The event names the subscriber as ID00 followed by its id.
    EXPECT_EQ(events("DijMent"),
              QStringList{"error|(duplicated netfone package) Nem történt frissítés a netfone felé! Oka: Netfone-os "
                          "díjcsomag duplikáció! Kérem nézze át a telefon díjtételeket a(z) ID00"
                          + QString::number(kovacs) + " ügyfélnél! Díjcsomag váltáskor kérem futtassa a "
                          "Deaktiválás/Aktiválás funkciót a szolgáltatási hely összes telefonjához egyesével!"});
    // No number is sent while the codes clash.
    EXPECT_TRUE(scripted().messages.filter("UPD:").isEmpty());
}

TEST_F(Dij, ExtendingATelephoneItemMustAgreeWithThePackageInForce)
{
    // netA ended yesterday and netB is in force from today. Extending netA to 2050 must agree with
    // the package in force.
    const long long ended = rate(hely, netA, "2024.01.01", "2025.03.14");
    phone(hely, "69111111");
    const long long netC = product("Netfone C", 4, "64.20.16", "NF_C");
    rate(hely, netB, "2025.03.15", "2050.01.02");
    // The cases change the same database in turn: netC stays for the second case, and the third
    // deletes every item but the ended one.
    const struct {
        const char *why;
        std::function<void()> before;
        QStringList shown;
        std::string lej;
    } cases[] = {
        {"another code in force", [] {}, {"msg:#4:NEM MENTHETŐ! Oka: a visszadátumozni kívánt telefonos díjtétel "
                                          "NETFONE-s id-je nem egyezik meg a már meglévő díjtétel(ek) NETFONE-s "
                                          "id-jével! (ext_package)"},
         "2025-03-14"},
        {"two codes in force", [&] { rate(hely, netC, "2025.03.01", "2050.01.02"); },
         {"msg:#3:NEM MENTHETŐ! Oka: a meglévő telefonos díjcsomagok között több, eltérő NETFONE-s díjcsomag is "
          "szerepel. Mentés előtt kérem, hogy javítsa őket. Javítás után DEAKTIVÁLJA majd AKTIVÁLJA a "
          "telefonszámokat!!!"},
         "2025-03-14"},
        {"none in force", [&] { SQL("DELETE FROM rates WHERE id!=" + std::to_string(ended)); },
         {"msg::UPD: 69111111"}, "2050-01-01"},
    };
    // An NF_A against NF_B gives #4, two codes in force give #3, and with none in force the
    // extension is saved and the number sent again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        scripted().clear();
        c.before();
        form(QString::number(ended), [](QDialog &w) {
            click(w, "Bt_2050");
            click(w, "Bt_Mentes");
        });
        EXPECT_EQ(shownMessages(), c.shown);
        // concat gives the date as text, e.g. 2025-03-14.
        EXPECT_EQ(text("SELECT concat(lej) FROM rates WHERE id=" + std::to_string(ended)), c.lej);
    }
}

TEST_F(Dij, DigitalPackageCallsTakeTheirFailurePathUntilTheServiceIsBuilt)
{
    // A node, a device and a package state of '1' at the location, so the digital calls have their
    // data.
    insert("INSERT INTO digit_nodes (provlocation_id, sub_id, nodehash) VALUES (" + std::to_string(hely) + ", "
           + std::to_string(kovacs) + ", 'NODE-1')");
    insert("INSERT INTO digits (digit_type_id, serial, provlocation_id, sub_id) VALUES (5, 'SC-0001', "
           + std::to_string(hely) + ", " + std::to_string(kovacs) + ")");
    insert("INSERT INTO digit_states (provlocation_id, product_id, state) VALUES (" + std::to_string(hely) + ", "
           + std::to_string(digi) + ", '1')");

    newItem("Bt_Digi", "HBO");
    // Saving shows the ACJOGOSIT call's message, and the item is still stored.
    EXPECT_EQ(scripted().messages, QStringList{"A funkció fejlesztés alatt áll: ACJOGOSIT"});
    const long long item = lastRate();
    const std::string sid = std::to_string(item);

    // Ending it asks the service to withdraw the package; the failure is an error and the state stays.
    scripted().clear();
    form(QString::number(item), [](QDialog &w) {
        click(w, "Bt_Tegnap");
        click(w, "Bt_Mentes");
    });
    EXPECT_EQ(scripted().messages, QStringList{"A funkció fejlesztés alatt áll: SOAPFUNC"});
    const QStringList failed = events("DijMent(" + sid + ")");
    ASSERT_EQ(failed.size(), 1);
    // The failure is logged under DijMent with the item id, and the state row stays at '1'.
    EXPECT_TRUE(failed[0].startsWith(QString::fromStdString("error|deauthorizeNode - ERROR - Par:" + sid
                                                            + " SoapFunc Ret.:HFC-ERROR:")));
    // The event ends with the item's dates: ended yesterday from today 2025.03.15.
    EXPECT_TRUE(failed[0].endsWith(" | kezdete:2025.03.15, lej:2025.03.14")) << failed[0].toStdString();
    EXPECT_EQ(text("SELECT state FROM digit_states"), "1");

    scripted().clear();
    // Deletes the same item from the desk tree after a yes.
    selectTreeLine(itemLine(item));
    scripted().answers.push_back(true);
    click(*PULTABLAK(), "Bt_DijtetelTorles");
    EXPECT_EQ(scripted().messages, QStringList{"A funkció fejlesztés alatt áll: SOAPFUNC"});
    const QStringList soap = events("SoapFunc");
    ASSERT_EQ(soap.size(), 1);
    // The SoapFunc event names the node hash and the product's package code.
    EXPECT_TRUE(soap[0].startsWith("error|deauthorizeNode - nodehash: NODE-1; acid: HBO_PKG SoapFuncRet: HFC-ERROR:"));
    EXPECT_EQ(text("SELECT state FROM digit_states"), "1");
    // The item is deleted although the withdrawal failed.
    EXPECT_EQ(number("SELECT count(*) FROM rates WHERE id=" + sid), 0);
}

TEST_F(Dij, DeletingAFeeItemFromTheTree)
{
    const long long package = rate(hely, netA, "2025.01.01", "2050.01.02");
    phone(hely, "69111111");
    phone(hely, "69222222");
    const struct {
        const char *why;
        QString line;
        // Empty when no question is expected, so nothing is queued.
        std::optional<bool> answer;
        QStringList shown;
        bool deleted;
    } cases[] = {
        {"a location line", locationLine(hely), {}, {"msg::Válassszon díjcsomagot!"}, false},
        {"answered no", itemLine(package), false, {}, false},
        {"answered yes", itemLine(package), true,
         {"msg:Figyelem!:Aktív telefonok száma: 2\nÖn egy telefonos díjcsomagot törölt! Kérem ügyeljen arra, hogy az "
          "aktív telefonszámokhoz tartozzon aktív, érvényes telefon díjcsomag!\n-----------\nHa a törlés a cél, akkor "
          "kérem, hogy DEAKTIVÁLJA a telefonszámo(ka)t!"},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        scripted().clear();
        selectTreeLine(c.line);
        if (c.answer)
            scripted().answers.push_back(*c.answer);
        click(*PULTABLAK(), "Bt_DijtetelTorles");
        if (c.answer)
            EXPECT_EQ(scripted().log.value(0), "ask:Biztosan törli a [" + c.line + "] díjtételt ?");
        EXPECT_EQ(shownMessages(), c.shown);
        EXPECT_EQ(number("SELECT count(*) FROM rates WHERE id=" + std::to_string(package)), c.deleted ? 0 : 1);
    }
    const QString id = QString::number(package);
    // Only the answered-yes case logged a deletion.
    EXPECT_EQ(events("DijTorol(fg)"), QStringList{"hidden|" + id + " díjkód törlése"});
    EXPECT_EQ(events("SoapFunc"), QStringList{"hidden|deauthorizeNode - nodehash - NEM FUTOTT LE!!"});

    // An item deleted meanwhile (its line still selected on a tree not yet rebuilt) is reported in the event log.
    scripted().clear();
    // The item is already gone, but its line is still selected.
    selectTreeLine(itemLine(package));
    scripted().answers.push_back(true);
    click(*PULTABLAK(), "Bt_DijtetelTorles");
    // The failed deletion is appended to the event log as a hidden entry.
    EXPECT_EQ(events("DijTorol(fg)").last(),
              "hidden|Sikertelen díjkód törlése. Az SQL 0 sor eredményt hozott... Szólj a programozónak!");
}
