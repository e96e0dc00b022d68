// The recent subscribers list: written by the desk's 7.5 s timer on a clock
// the test moves, read back in order, chosen from the drop-down.
#include "tests/desk/pult_fixture.h"

using namespace kelvos;
using namespace kelvos::test;

namespace {

// What the 7.5 s timer does when it fires.
void timerFires()
{
    // Calls the timer's timeout signal directly, so the test does not wait 7.5 s.
    QMetaObject::invokeMethod(PULTABLAK()->findChild<QTimer *>("history"), "timeout");
}

// Item texts of the history drop-down, top first.
QStringList entries()
{
    auto *combo = PULTABLAK()->findChild<QComboBox *>("Combo_history");
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QString entry(long long id, const QString &rest)
{
    return QStringLiteral("%1").arg(id, 5) + " - " + rest;
}

}  // namespace

TEST_F(PultTest, StayingOnASubscriberMovesItToTheTopOfTheRecentList)
{
    const long long c = city("Mohács"), s = street("Kossuth utca");
    const long long kovacs = sub("Kovács Anna", c, s, "12");
    const long long nagy = sub("Nagy Béla", c, s, "3");
    QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
    // `now` is captured by reference, so moving `now` moves the desk's clock.
    setPultClock([&now] { return now; });
    openDesk();
    EXPECT_TRUE(entries().isEmpty());
    // The timer is running, but the list stays empty until the timer fires.
    EXPECT_TRUE(ctl<QTimer>("history")->isActive());  // the first subscriber became current

    // 8 s is more than the 7.5 s interval.
    now = now.addSecs(8);
    timerFires();
    EXPECT_EQ(entries(), QStringList({entry(kovacs, "Kovács Anna; Mohács, Kossuth utca 12")}));

    // Grid row 1 is Nagy.
    selectRow(gridPart(), 1);
    now = now.addSecs(8);
    timerFires();
    EXPECT_EQ(entries(), QStringList({entry(nagy, "Nagy Béla; Mohács, Kossuth utca 3"),
                                      entry(kovacs, "Kovács Anna; Mohács, Kossuth utca 12")}));

    // Staying on the first entry writes nothing.
    now = now.addSecs(8);
    timerFires();
    // The latest searched time is still from the previous firing (10:00:16).
    EXPECT_EQ(text("SELECT MAX(searched) FROM subs_searchhistories"), "2024-05-06 10:00:16");

    // Coming back updates the subscriber's row instead of adding one.
    selectRow(gridPart(), 0);
    now = now.addSecs(8);
    timerFires();
    EXPECT_EQ(entries().first(), entry(kovacs, "Kovács Anna; Mohács, Kossuth utca 12"));
    EXPECT_EQ(number("SELECT COUNT(*) FROM subs_searchhistories"), 2);
    // Coming back keeps the created time (10:00:08) and updates only searched, to 10:00:32.
    EXPECT_EQ(text("SELECT CONCAT(created, ' / ', searched) FROM subs_searchhistories WHERE sub_id="
                   + std::to_string(kovacs)),
              "2024-05-06 10:00:08 / 2024-05-06 10:00:32");
    // The name column holds the desk user's login.
    EXPECT_EQ(text("SELECT DISTINCT name FROM subs_searchhistories"), "pultos");
}

TEST_F(PultTest, RecentListShowsTheUsersLastFifteenAndBringsOneUp)
{
    const long long c = city("Bóly"), s = street("Petőfi tér");
    // A six-digit id, used to show that entry() padding does not cut wider ids.
    const long long wide = insert("INSERT INTO subs (id, name, city_id, street_id, hsz, aktiv) VALUES (123456, "
                                  "'Hatjegyű Huba', " + std::to_string(c) + ", " + std::to_string(s) + ", '1', 'A')");
    std::vector<long long> subs;
    for (int i = 0; i < 20; ++i)
        subs.push_back(sub("Előfizető " + std::to_string(i), c, s, std::to_string(i)));
    // Subscriber i was searched at 08:00:i, so subscriber 19 is the newest of these twenty.
    for (int i = 0; i < 20; ++i)
        insert("INSERT INTO subs_searchhistories (name, sub_id, created, searched) VALUES ('pultos', "
               + std::to_string(subs[size_t(i)]) + ", '2024-01-01', '2024-01-01 08:00:" + (i < 10 ? "0" : "")
               + std::to_string(i) + "')");
    // 123456 is dated the next day, so it comes first. The 'masik' row belongs to another user and
    // is never listed.
    insert("INSERT INTO subs_searchhistories (name, sub_id, created, searched) VALUES ('pultos', 123456, "
           "'2024-01-01', '2024-01-02'), ('masik', " + std::to_string(subs[0]) + ", '2024-02-01', '2024-02-01')");
    openDesk();

    const QStringList list = entries();
    // The user's fifteen newest: 123456, then subscribers 19 down to 6.
    ASSERT_EQ(list.size(), 15);
    EXPECT_EQ(list[0], "123456 - Hatjegyű Huba; Bóly, Petőfi tér 1");
    EXPECT_EQ(list[1], entry(subs[19], "Előfizető 19; Bóly, Petőfi tér 19"));
    EXPECT_EQ(list[14], entry(subs[6], "Előfizető 6; Bóly, Petőfi tér 6"));
    EXPECT_EQ(ctl<QComboBox>("Combo_history")->currentIndex(), 0);

    // Choosing an entry: its id searched alone, the first row selected.
    type("sName", "Előfizető");
    type("sHsz", "1");
    // Entry 2 is subscriber 18, after 123456 and 19.
    emit ctl<QComboBox>("Combo_history")->activated(2);
    EXPECT_EQ(ctl("sId")->text(), QString::number(subs[18]));
    EXPECT_EQ(ctl("sName")->text(), "");
    EXPECT_EQ(ctl("sHsz")->text(), "");
    EXPECT_EQ(ids(), QStringList({QString::number(subs[18])}));
    EXPECT_EQ(G.AKTPARTID, std::to_string(subs[18]));
    (void)wide;
}
