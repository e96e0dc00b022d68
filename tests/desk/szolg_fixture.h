#pragma once
// The desk with one subscriber, its location, and the products the location
// and fee item forms work with; the desk's clock fixed; helpers that drive
// the forms and put lines into the services tree.

#include "desk/pult_controls.h"
#include "tests/desk/pult_fixture.h"

#include <QDateEdit>
#include <QTreeWidget>

#include <functional>

namespace kelvos::test {

class SzolgTest : public PultTest {
protected:
    PrivatePreferences prefs;  // the product register remembers its filters here
    long long mohacs = 0, kossuth = 0, kovacs = 0, hely = 0;

    void SetUp() override
    {
        PultTest::SetUp();
        mohacs = insert("INSERT INTO cities (name, irsz, delivery) VALUES ('Mohács', '7700', 'Posta')");
        kossuth = insert("INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) VALUES ('Kossuth utca', "
                         "'Kossuth', 'utca')");
        kovacs = sub("Kovács Anna", mohacs, kossuth, "12");
        hely = location(kovacs);
        openDesk();
        PULTGOTOSUB(QString::number(kovacs));
        today(QDate(2025, 3, 15));
    }

    static long long location(long long subId, const std::string &hsz = "12")
    {
        return insert("INSERT INTO provlocations (sub_id, provname, city_id, street_id, hsz) SELECT id, name, city_id, "
                      "street_id, " + sqlQuote(hsz) + " FROM subs WHERE id=" + std::to_string(subId));
    }
    static long long product(const std::string &name, int group, const std::string &itj, const std::string &package = "")
    {
        return insert("INSERT INTO products (Csoport, Nev, Itj, Ft, ext_package) VALUES (" + std::to_string(group) + ", "
                      + sqlQuote(name) + ", " + sqlQuote(itj) + ", 1000, " + sqlQuote(package) + ")");
    }
    static long long rate(long long locationId, long long productId, const std::string &kezdete, const std::string &lej)
    {
        return insert("INSERT INTO rates (provlocation_id, product_id, sub_id, kezdete, lej) SELECT id, "
                      + std::to_string(productId) + ", sub_id, " + sqlQuote(kezdete) + ", " + sqlQuote(lej)
                      + " FROM provlocations WHERE id=" + std::to_string(locationId));
    }
    static long long phone(long long locationId, const std::string &telszam, const std::string &status = "1")
    {
        return insert("INSERT INTO phones (telszam, sub_id, provlocation_id, status, ftlimit) SELECT "
                      + sqlQuote(telszam) + ", sub_id, id, " + sqlQuote(status) + ", 5000 FROM provlocations WHERE id="
                      + std::to_string(locationId));
    }

    // The desk's clock stands at ten o'clock of the day.
    static void today(const QDate &day)
    {
        setPultClock([day] { return QDateTime(day, QTime(10, 0)); });
    }

    // Selects a line of the services tree, as the clerk clicks it.
    static void selectTreeLine(const QString &line)
    {
        QTreeWidget *tree = pultControls()->Tree1;
        auto *item = new QTreeWidgetItem(tree, QStringList{line});
        tree->setCurrentItem(item);
    }
    static QString locationLine(long long id) { return QString("H %1 Cím: Kovács Anna; Mohács, Kossuth utca 12").arg(id, -10); }
    static QString itemLine(long long id) { return QString("C %1 Csomag").arg(id, -10); }

    // Runs `work` on the next modal window, which must be `name`.
    static void onWindow(const char *name, std::function<void(QDialog &)> work)
    {
        scripted().modals.push_back([name = QString(name), work](QDialog &w) {
            EXPECT_EQ(w.objectName(), name);
            if (w.objectName() == name)
                work(w);
            return w.result();
        });
    }
    // Chooses the row holding `text` in a register or list window opened by `button`.
    static void pickRow(QDialog &w, const char *button, const QString &text, int col = 1)
    {
        scripted().modals.push_back([text, col](QDialog &list) {
            EXPECT_TRUE(selectRowWith(list.findChild<QTableWidget *>(), col, text)) << text.toStdString();
            click(list, "Bt_8");
            return 1;
        });
        click(w, button);
    }
    static QLineEdit *box(QDialog &w, const char *name) { return control<QLineEdit>(w, name); }
    static QDateEdit *dateBox(QDialog &w, const char *name) { return control<QDateEdit>(w, name); }
    static QString shownDate(QDialog &w, const char *name) { return dateBox(w, name)->date().toString("yyyy.MM.dd"); }

    static QStringList events(const std::string &module)
    {
        QStringList found;
        Result r = SQL("SELECT type, msg FROM system_events WHERE modul=" + sqlQuote(module) + " ORDER BY id");
        for (long i = 1; i <= r.LASTREC(); ++i)
            found << QString::fromStdString(r.GETROW(i).text("type") + "|" + r.GETROW(i).text("msg"));
        return found;
    }
};

}  // namespace kelvos::test
