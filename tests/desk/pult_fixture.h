#pragma once
// The desk on a fresh database: a few subscribers, the side connections
// pointed at the test server (with a ticketing database of the test's own),
// and helpers to drive the desk's controls.

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "platform/office.h"
#include "platform/os.h"
#include "tests/desk/register_helpers.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelvos::test {

// Every document or web page the desk hands to the desktop, in order.
inline QStringList &openedLinks()
{
    static QStringList links;
    return links;
}

class PultTest : public ::testing::Test {
public:
    // ---- Data
    static long long insert(const std::string &statement)
    {
        Result r = SQL(statement);
        EXPECT_FALSE(r.NETERR()) << statement << ": " << r.errorText();
        return static_cast<long long>(r.insertId());
    }
    static long long city(const std::string &name)
    {
        return insert("INSERT INTO cities (name, irsz) VALUES (" + sqlQuote(name) + ", '7700')");
    }
    static long long street(const std::string &name)
    {
        return insert("INSERT INTO streets (name) VALUES (" + sqlQuote(name) + ")");
    }
    static long long sub(const std::string &name, long long cityId, long long streetId, const std::string &hsz,
                         const std::string &aktiv = "A", const std::string &cycle = "Havi")
    {
        return insert("INSERT INTO subs (name, city_id, street_id, hsz, aktiv, billing_cycle, fizmod, "
                      "szla_kezbesites) VALUES (" + sqlQuote(name) + ", " + std::to_string(cityId) + ", "
                      + std::to_string(streetId) + ", " + sqlQuote(hsz) + ", " + sqlQuote(aktiv) + ", "
                      + sqlQuote(cycle) + ", 'CSEKK', 'Posta')");
    }
    // Sets a key of the settings register.
    static void setting(const std::string &key, const std::string &value)
    {
        SQL("UPDATE rendszer SET Ertek=" + sqlQuote(value) + " WHERE Azonositonev=" + sqlQuote(key));
    }

protected:
    FreshDatabase db;
    std::string ticketDb = db.name() + "_ticketing";
    QTemporaryDir drive;  // the root of the drive: the desk's folders and the subscribers' documents

    void SetUp() override
    {
        G.AUSER.id = 7;
        G.AUSER.login = "pultos";
        G.AUSER.machine = computerName();
        G.AUSER.rights = "00110011";  // invoicing and subscriber editing allowed
        G.LDEV = true;
        qputenv("KELVOS_DRIVE_ROOT", drive.path().toLocal8Bit());
        createTicketingDatabase();
        pointSideConnectionsHere();
        openedLinks().clear();
        office::setOpener([](const QString &path) {
            openedLinks() << path;
            return true;
        });
    }

    void TearDown() override
    {
        delete PULTABLAK();
        qunsetenv("KELVOS_DRIVE_ROOT");
        office::setOpener(nullptr);
        setPultClock(nullptr);
        SQL("DROP DATABASE IF EXISTS `" + ticketDb + "`");
    }

    // ---- The desk
    QWidget *openDesk()
    {
        PULT();
        QApplication::processEvents();
        return PULTABLAK();
    }
    template <class T = QLineEdit>
    T *ctl(const char *name)
    {
        return control<T>(*PULTABLAK(), name);
    }
    QTableWidget *gridPart() { return grid(*PULTABLAK(), "GridPart"); }
    // Types a whole text into a search box (one change, one search).
    void type(const char *box, const QString &text) { ctl(box)->setText(text); }
    void filter(int position) { ctl<QComboBox>("combo_szur")->setCurrentIndex(position - 1); }
    QStringList ids() { return column(gridPart(), 1); }
    void page(int number) { ctl<QTabWidget>("Tab_2")->setCurrentIndex(number - 1); }

private:
    void createTicketingDatabase()
    {
        SQL("CREATE DATABASE `" + ticketDb + "`");
        for (const char *table : {"tickets", "tickets_services", "services", "ticket_states", "queues", "users",
                                  "phonebooks"})
            SQL("CREATE TABLE `" + ticketDb + "`." + table + " LIKE ticketing_dev." + table);
    }
    void pointSideConnectionsHere()
    {
        for (const char *key : {"ExtLoginServer", "TicketingTestServer", "TicketingServer"})
            setting(key, serverSocket());
        for (const char *key : {"ExtLoginUser", "TicketingTestLoginUser", "TicketingLoginUser"})
            setting(key, "root");
        for (const char *key : {"ExtLoginPassword", "TicketingTestLoginPassword", "TicketingLoginPassword"})
            setting(key, "");
        setting("TicketingTestDatabase", ticketDb);
        setting("TicketingDatabase", ticketDb);
    }
};

}  // namespace kelvos::test
