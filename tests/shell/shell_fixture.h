#pragma once
// Shared by the shell's window tests: a private working folder whose server
// list leads to the test database, users with a given password age, and
// small helpers to drive windows by their controls' names.

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shell/szerverek_tabla.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace kelvos::test {

template <class T>
T *find(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name << " in " << window.objectName().toStdString();
    return found;
}

inline void click(QWidget &window, const char *button)
{
    if (auto *b = find<QPushButton>(window, button))
        b->click();
}

inline void type(QWidget &window, const char *box, const QString &text)
{
    if (auto *line = find<QLineEdit>(window, box))
        line->setText(text);
}

// The texts of one grid column.
inline QStringList gridColumn(const QTableWidget &grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid.rowCount(); ++r)
        texts << (grid.item(r, column) ? grid.item(r, column)->text() : QString());
    return texts;
}

inline std::string joined(const QStringList &list)
{
    return list.join(" | ").toStdString();
}

// The first value of a statement's first row, as text.
inline std::string sqlText(const std::string &statement)
{
    return trim(AUTOCONVERT(SQL(statement).GETROW(1).FIELDGET(1)));
}

// A fresh database and a working folder of its own, whose server list holds
// one entry "Teszt" that leads to the database. The test server listens on a
// socket whose path is too long for the list's host field, so the entry names
// a short link to it.
struct ShellTest : ::testing::Test {
    QTemporaryDir home;
    QString previousHome = homeDir();
    FreshDatabase db;
    std::string socketLink = "/tmp/k" + std::to_string(getpid());

    ShellTest()
    {
        setHomeDir(home.path());
        G.CSALT = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
        QFile::remove(QString::fromStdString(socketLink));
        QFile::link(QString::fromStdString(serverSocket()), QString::fromStdString(socketLink));
    }
    ~ShellTest() override
    {
        QFile::remove(QString::fromStdString(socketLink));
        setHomeDir(previousHome);
    }

    // Writes the server list with only the test database's entry.
    void serverListOfTheTestDatabase()
    {
        ASSERT_TRUE(ensureServerTable());
        ASSERT_EQ(saveServerEntry({0, {}, "Teszt", socketLink, db.name(), "root", ""}), "");
        ASSERT_TRUE(deleteServerEntry(1));  // the "Localhost" entry of a first start
    }

    // A user whose password was changed `age` days ago (never when nothing); returns the id.
    static long long addUser(const std::string &login, const std::string &password, std::optional<int> age = 10,
                             int admin = 0, int enabled = 1, const std::string &rights = "00110021")
    {
        const std::string changed = age ? "DATE_SUB(CURDATE(), INTERVAL " + std::to_string(*age) + " DAY)" : "NULL";
        Result r = SQL("INSERT INTO users (usernev, jelszo, teljesnev, gepnev, jog, enabled, admin, pw_update) VALUES ("
                       + sqlQuote(login) + ", " + sqlQuote(SHA512SALT(password)) + ", " + sqlQuote(login + " teljes")
                       + ", 'GEP1', " + sqlQuote(rights) + ", " + std::to_string(enabled) + ", "
                       + std::to_string(admin) + ", " + changed + ")");
        EXPECT_FALSE(r.NETERR()) << r.errorText();
        return (long long)r.insertId();
    }

    // Makes `login` the current user, as a successful login does.
    static void loggedIn(const std::string &login)
    {
        Result r = SQL("SELECT * FROM users WHERE usernev=" + sqlQuote(login));
        const Row row = r.GETROW(1);
        G.AUSER = {row.num("id"), row.text("usernev"), row.text("jelszo"), row.text("gepnev"), row.text("jog"),
                   int(row.num("admin"))};
    }
};

}  // namespace kelvos::test
