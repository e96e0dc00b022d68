// The event log: the alert light, the open-events window and the printed log of a user.
#include "data/eventlog.h"
#include "platform/print_printers.h"
#include "shell/naplo.h"
#include "shell/wineventsalert.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/print_readback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Both users exist, and kati is logged in, so events written through ESEMENYNAPLO carry kati as
// their user.
struct Events : ShellTest {
    Events()
    {
        addUser("admin", "Admin-2024a");
        addUser("kati", "Kati-2024a");
        loggedIn("kati");
    }
    static void event(const std::string &date, const std::string &user, const std::string &modul,
                      const std::string &msg, const std::string &subId = "")
    {
        // This inserts the row directly in SQL with an explicit date, so tests can place events on
        // fixed days. The sub_id is empty unless one is given.
        SQL("INSERT INTO system_events (`date`, modul, msg, `user`, sub_id) VALUES (" + sqlQuote(date) + ", "
            + sqlQuote(modul) + ", " + sqlQuote(msg) + ", " + sqlQuote(user) + ", " + sqlQuote(subId) + ")");
    }
};

// These are the column indexes of Grid_Events in the order the grid shows them, and the tests read
// cells by them.
enum Column { kSysId, kSubId, kName, kAddress, kDate, kModul, kMsg, kUser, kType, kResolved, kResolver };

bool alertLit()
{
    // This is true while the scripted UI has the "image_alert" indicator on.
    return scripted().indicators["image_alert"];
}

// The newest PDF the pseudo-printer wrote.
QString newestPdf(const QString &folder)
{
    // The list is sorted by QDir::Time, newest first, so first() is the newest file. An empty
    // string means no PDF was written.
    const QStringList files = QDir(folder).entryList({"*.pdf"}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

}  // namespace

TEST_F(Events, AlertLightsForUnresolvedWarningsUntilResolved)
{
    ESEMENYNAPLO("Teszt", "típus nélkül");
    ESEMENYNAPLO("Teszt", "rejtett", "", "hidden");
    EVENTS_ALERT();
    EXPECT_FALSE(alertLit());
    // An event logged without a type is stored with the type "default".
    EXPECT_EQ(sqlText("SELECT type FROM system_events WHERE msg='típus nélkül'"), "default");

    // A city, a street and subscriber 42 are created so the warning row can show a name and an
    // address.
    SQL("INSERT INTO cities (name) VALUES ('Mohács')");
    SQL("INSERT INTO streets (name) VALUES ('Fő utca')");
    SQL("INSERT INTO subs (id, name, name2, city_id, street_id, hsz) VALUES (42, 'Kiss', 'Anna', "
        "(SELECT MAX(id) FROM cities), (SELECT MAX(id) FROM streets), '12/A')");
    ESEMENYNAPLO("DijMent", "Nem sikerült az engedélyezés", "42", "warning");
    EVENTS_ALERT();
    EXPECT_TRUE(alertLit());

    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "WinEventsAlert");
        QTableWidget &grid = *find<QTableWidget>(w, "Grid_Events");
        if (grid.rowCount() != 1) {
            ADD_FAILURE() << "rows: " << grid.rowCount();
            return 0;
        }
        EXPECT_EQ(grid.item(0, kSubId)->text(), "42");
        EXPECT_EQ(grid.item(0, kName)->text(), "Kiss Anna");
        EXPECT_EQ(grid.item(0, kAddress)->text(), "Mohács, Fő utca 12/A");
        EXPECT_EQ(grid.item(0, kUser)->text(), "kati");
        EXPECT_EQ(grid.item(0, kType)->text(), "warning");
        EXPECT_EQ(grid.currentRow(), 0);
        EXPECT_EQ(find<QLabel>(w, "Label_Uzenet")->text(), "Nem sikerült az engedélyezés");
        auto *resolve = find<QPushButton>(w, "Bt_Megoldottam");
        EXPECT_FALSE(resolve->isHidden());

        // The first question is declined, so the row stays. The second is accepted, so the event
        // is resolved.
        scripted().answers = {false, true};
        resolve->click();
        EXPECT_EQ(grid.rowCount(), 1) << "declined";
        resolve->click();
        EXPECT_EQ(scripted().log.filter("ask:").last(),
                  "ask:Megoldottnak állítsam be a következő eseményt: \r\n\"Nem sikerült az engedélyezés\"\r\n (?)");
        EXPECT_EQ(grid.rowCount(), 0);
        EXPECT_FALSE(alertLit()) << "an empty list puts the light out";

        // Ticking this box lists resolved events, which brings the event just resolved back into
        // the grid.
        find<QCheckBox>(w, "Check_Megoldottak")->setChecked(true);
        if (grid.rowCount() != 1) {
            ADD_FAILURE() << "rows: " << grid.rowCount();
            return 0;
        }
        EXPECT_EQ(grid.item(0, kResolver)->text(), "kati");
        EXPECT_TRUE(grid.item(0, kResolved)->text().startsWith(QDate::currentDate().toString("yyyy.MM.dd")));
        EXPECT_TRUE(resolve->isHidden()) << "a resolved event cannot be resolved again";
        return 0;
    });
    WINEVENTSALERT();
    // The comparison yields 1 when the event was resolved within the last 60 seconds, giving
    // "kati/1".
    EXPECT_EQ(sqlText("SELECT CONCAT(resolver, '/', TIMESTAMPDIFF(SECOND, resolved, NOW()) < 60) FROM system_events "
                      "WHERE type='warning'"),
              "kati/1");
    EVENTS_ALERT();
    EXPECT_FALSE(alertLit());

    // An empty type is an alert too; a double-click on it (no subscriber) stays in the window.
    SQL("INSERT INTO system_events (modul, msg, `user`, type) VALUES ('csopbefiz', 'üres típus', 'kati', '')");
    EVENTS_ALERT();
    EXPECT_TRUE(alertLit());
    scripted().modals.push_back([](QDialog &w) {
        QTableWidget &grid = *find<QTableWidget>(w, "Grid_Events");
        // Double-clicking a row without a subscriber must not close the window, so the result
        // stays 0.
        emit grid.cellDoubleClicked(0, kMsg);
        EXPECT_EQ(w.result(), 0);
        return 0;
    });
    WINEVENTSALERT();
}

TEST_F(Events, PrintedLogOfOneUserOverADateRange)
{
    QTemporaryDir pdfs;
    // PDFs go to the temporary folder. The folder is reset at the end so later tests print
    // elsewhere.
    print::setPdfFolder(pdfs.path());
    // Only three of these six events belong to kati in March. The event at 2024-04-01 00:00:01
    // falls outside the range, and the admin's and the empty user's events are filtered out.
    event("2024-03-01 08:00:00", "kati", "Login", "Bejelentkezés");
    event("2024-03-15 10:20:30", "kati", "DijMent", "Díjtétel mentve", "42");
    event("2024-03-31 23:59:00", "kati", "", "Modul nélkül");
    event("2024-04-01 00:00:01", "kati", "Login", "Áprilisi belépés");
    event("2024-03-10 09:00:00", "admin", "Users", "Másik felhasználó");
    event("2024-03-10 09:00:00", "", "csopbefiz", "Senkié");

    loggedIn("admin");
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "DatumbeNaplo");
        EXPECT_EQ(w.windowTitle(), "Szűrőfeltétel megadása");
        auto *users = find<QComboBox>(w, "Combo_Felhasznalo");
        EXPECT_EQ(users->currentText(), "admin");  // the first login name
        users->setCurrentText("kati");
        EXPECT_EQ(find<QDateEdit>(w, "Date_Mettol")->text().trimmed(), "");  // empty at start
        find<QDateEdit>(w, "Date_Mettol")->setDate(QDate(2024, 3, 1));
        find<QDateEdit>(w, "Date_Meddig")->setDate(QDate(2024, 3, 31));
        find<QComboBox>(w, "Nyomtato")->setCurrentText(print::kPdfPrinter);
        click(w, "Bt_Start");
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
        return w.result();
    });
    NAPLO();
    const QString pdf = newestPdf(pdfs.path());
    ASSERT_FALSE(pdf.isEmpty());
    // The one message names the path of the PDF that was written.
    EXPECT_EQ(scripted().messages, QStringList{"A fájl elkészült: " + pdf});
    const QString text = pdfText(pdf);
    for (const char *expected : {"Dox Kelvos 4.1", "Lap: 1", "Eseménynapló Időszak: 2024.03.01-2024.03.31", "Dátum",
                                 "Ügyfél Id", "Üzenet", "2024.03.01 08:00:00", "Bejelentkezés", "Díjtétel mentve",
                                 "DijMent", "ISMERETLEN", "Modul nélkül", "Összesen:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    for (const char *absent : {"Áprilisi", "Másik felhasználó", "Senkié"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // The total counts the three March events of kati.
    EXPECT_TRUE(text.contains(QRegularExpression("Összesen:\\s+3"))) << text.toStdString();
    // The subscriber id 42 is printed in front of the module name.
    EXPECT_TRUE(text.contains(QRegularExpression("\\s42\\s+DijMent"))) << text.toStdString();
    EXPECT_EQ(pdfPages(pdf), 1);
    print::setPdfFolder({});
}

TEST_F(Events, NoEventsInTheRangeIsSaidAndNothingPrinted)
{
    QTemporaryDir pdfs;
    print::setPdfFolder(pdfs.path());
    event("2024-03-01 08:00:00", "kati", "Login", "Bejelentkezés");
    loggedIn("admin");
    scripted().modals.push_back([](QDialog &w) {
        find<QComboBox>(w, "Combo_Felhasznalo")->setCurrentText("kati");
        find<QDateEdit>(w, "Date_Mettol")->setDate(QDate(2024, 4, 1));
        find<QDateEdit>(w, "Date_Meddig")->setDate(QDate(2024, 4, 30));
        find<QComboBox>(w, "Nyomtato")->setCurrentText(print::kPdfPrinter);
        click(w, "Bt_Start");
        // Without matching events, the dialog stays open and is not accepted.
        EXPECT_NE(w.result(), int(QDialog::Accepted));  // open for other dates
        return 0;
    });
    NAPLO();
    print::setPdfFolder({});
    EXPECT_EQ(scripted().messages, QStringList{"Nincs a feltételeknek megfelelő adat."});
    // Nothing was printed, so the folder stays empty.
    EXPECT_TRUE(QDir(pdfs.path()).isEmpty());
}

TEST_F(Events, PrintedLogWithoutEventsAndOverSeveralPages)
{
    QTemporaryDir pdfs;
    print::setPdfFolder(pdfs.path());
    // NAPLOLISTA is called directly, without the filter dialog, for a month that has no events.
    const print::Document none = NAPLOLISTA(QDate(2024, 1, 1), QDate(2024, 1, 31), "kati");
    const print::PrintResult printed = print::printDocument(none, print::kPdfPrinter);
    ASSERT_TRUE(printed.ok) << printed.error.toStdString();
    const QString text = pdfText(printed.pdfPath);
    EXPECT_TRUE(text.contains("Eseménynapló Időszak: 2024.01.01-2024.01.31"));
    EXPECT_TRUE(text.contains(QRegularExpression("Összesen:\\s+0"))) << text.toStdString();

    // 47 lines fit a page (from 40 mm to 270 mm); the 48th, below 270 mm, starts a new page.
    for (int i = 1; i <= 96; ++i)
        event("2024-02-01 08:00:00", "kati", "Login", "Sor " + std::to_string(i));
    struct Case {
        int last;
        int pages;
    };
    for (const Case c : {Case{96, 3}, Case{48, 2}, Case{47, 1}}) {
        // "Sor " is four characters long, so SUBSTRING from position 5 is the line number. The
        // cases run 96, 48, 47, so each delete shrinks the rows left by the previous case: 96
        // lines make 3 pages, 48 make 2 and 47 make 1.
        SQL("DELETE FROM system_events WHERE CAST(SUBSTRING(msg, 5) AS UNSIGNED) > " + std::to_string(c.last));
        int heard = 0;
        const print::Document doc =
            NAPLOLISTA(QDate(2024, 2, 1), QDate(2024, 2, 1), "kati", [&heard](int done, int) { heard = done; });
        EXPECT_EQ(doc.pageCount(), c.pages) << c.last;
        EXPECT_EQ(heard, c.last);
    }
    print::setPdfFolder({});
}
