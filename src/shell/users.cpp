// The user administration window "Form_Users".
#include "shell/users.h"

#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlbrowse.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "shell/start.h"
#include "shell/sudo.h"
#include "shell/windowcolours.h"

#include <QDialog>
#include <QMainWindow>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The order is both the grid's column order and the order of the texts in setRow; kColumns sizes
// the per-column arrays.
enum Column { kId, kLogin, kPassword, kFullName, kModified, kDelete, kExpired, kAdmin, kLastLogin, kChanged, kColumns };

QTableWidget *usersGrid(QDialog &win)
{
    // Finds the grid by the object name set in buildGrid; callers dereference the result, so the
    // grid must already be built.
    return win.findChild<QTableWidget *>("Grid_Users");
}

QString orDash(const std::string &text)
{
    return text.empty() ? QStringLiteral("-") : QString::fromStdString(text);
}

// ">90 napja": the password is older than the login list admits (200 days), or was never changed.
QString expiredMark(const Value &passwordChanged)
{
    // A NULL pw_update gives an invalid date, which counts as expired.
    const QDate changed = passwordChanged.date();
    return !changed.isValid() || changed.daysTo(QDate::currentDate()) > 200 ? QStringLiteral("X") : QStringLiteral("-");
}

void setRow(QTableWidget &grid, int n, const Row &row)
{
    const std::string login = row.text("usernev");
    // The password column always shows "-" and the delete column always shows "X" as the click
    // target; a login whose enabled value is not 1 gets the " (tiltott)" suffix.
    const QString texts[kColumns] = {
        QString::fromStdString(row.text("userid")),
        QString::fromStdString(login) + (row.num("enabled") != 1 ? QStringLiteral(" (tiltott)") : QString()),
        QStringLiteral("-"),
        QString::fromStdString(row.text("teljesnev")),
        orDash(row.text("modositva")),
        QStringLiteral("X"),
        expiredMark(row.FIELDGET("pw_update")),
        row.num("admin") == 1 ? QStringLiteral("admin") : QStringLiteral("-"),
        orDash(row.text("last_login")),
        orDash(HU_WIN(row.FIELDGET("pw_update"))),
    };
    for (int c = 0; c < kColumns; ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setForeground(c == kAdmin ? colour(G.SZIN_PIROS) : colour(G.SZIN_KEK));
        grid.setItem(n, c, item);
    }
    // The bare login goes into UserRole because the shown text may carry the suffix; deleteUser
    // reads it from there.
    grid.item(n, kLogin)->setData(Qt::UserRole, QString::fromStdString(login));
}

// Refills the grid and selects the row of `id` (the first row when it is not there).
void GRIDFILL_USERS(QDialog &win, const QString &id = QString())
{
    // The result's rows are numbered from 1, hence `i - 1` for grid rows.
    Result r = SQL("Select CAST(id AS CHAR) as userid, usernev, jelszo, teljesnev, telefonmellek, emailcim, gepnev, "
                   "jog, modositva, enabled, pw_update, admin, enabled, last_login FROM users  Order By usernev");
    QTableWidget &grid = *usersGrid(win);
    grid.setRowCount(int(r.LASTREC()));
    int selected = 0;
    for (long i = 1; i <= r.LASTREC(); ++i) {
        setRow(grid, int(i - 1), r.GETROW(i));
        // With the default empty id no row matches, so the first row stays selected.
        if (grid.item(int(i - 1), kId)->text() == id)
            selected = int(i - 1);
    }
    // An empty grid has no cell to make current.
    if (grid.rowCount() > 0)
        grid.setCurrentCell(selected, kLogin);
}

void deleteUser(QDialog &win, int row)
{
    QTableWidget &grid = *usersGrid(win);
    const QString login = grid.item(row, kLogin)->data(Qt::UserRole).toString();
    // The trimmed login is compared, so "admin" with surrounding blanks is refused too.
    if (login.trimmed() == "admin") {
        ui::MSGBOX(QStringLiteral("Admin nem törölhető!"));
        return;
    }
    const QString id = grid.item(row, kId)->text();
    // The clicked row is made current first, because SQLDELETE_RECORD gets the window and grid
    // name rather than the row.
    grid.setCurrentCell(row, kDelete);
    SQLDELETE_RECORD("users", &win, "Grid_Users", kLogin + 1, "id");
    // The event is logged only when the id is no longer found, so a delete that did not happen
    // logs nothing.
    if (!SQLKERES("users", "id=" + std::to_string(id.toLongLong())))
        ESEMENYNAPLO("Felhasználók", ("Felhasználó törlés! Neve: " + login).toStdString());
}

void ONDBLCLICK_GRID_USERS(QDialog &win, int row, int column)
{
    QTableWidget &grid = *usersGrid(win);
    // Ignores a double click outside the rows or on a cell without an item.
    if (row < 0 || !grid.item(row, kId))
        return;
    if (column == kDelete) {
        deleteUser(win, row);
        return;
    }
    const QString id = grid.item(row, kId)->text();
    // USERFORM's result is ignored; the grid is refilled either way and the edited row is
    // reselected by its id.
    USERFORM(id, grid.item(row, kExpired)->text());
    GRIDFILL_USERS(win, id);
}

void ONCLICK_UJFELHASZNALO(QDialog &win)
{
    // The grid is refilled only when the new user was saved, and the first row is then selected.
    if (USERFORM(QString()))
        GRIDFILL_USERS(win);
}

QTableWidget *buildGrid(QDialog &win)
{
    auto *grid = new QTableWidget(0, kColumns, &win);
    grid->setObjectName("Grid_Users");
    grid->setHorizontalHeaderLabels({"Id", "Usernév", "Jelszó", "Teljes név", "Módosítva", "Töröl", ">90 napja",
                                     "Admin", "Belépett", "Jelszó csere"});
    const int widths[kColumns] = {40, 100, 1, 180, 140, 55, 100, 80, 140, 100};
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->horizontalHeader()->setMinimumSectionSize(1);  // the password column stays 1 pixel wide
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

}  // namespace

void USERS()
{
    // A user with admin 1 must confirm through GETPASSWDFORSUDO, or the function returns without
    // logging. Any other user is logged, then only the login "admin" continues, without
    // confirmation.
    const bool confirmed = G.AUSER.admin == 1 && GETPASSWDFORSUDO();
    if (G.AUSER.admin == 1 && !confirmed)
        return;
    ESEMENYNAPLO("Users", "Felhasználók karbantartása ablak betöltése");
    if (!confirmed && G.AUSER.login != "admin")
        return;

    // The dialog lives on this stack frame and owns every widget; the lambdas capture `win` by
    // reference, which is valid while EXEC runs.
    QDialog win(FOABLAK());
    win.setObjectName("Form_Users");
    win.setWindowTitle(QStringLiteral("Felhasználók"));
    win.resize(1000, 500);
    paintWindow(win, G.CHATTER, Qt::white);

    auto *add = new QPushButton(QStringLiteral("Új felhasználó"), &win);
    add->setObjectName("Bt_UjFelhasznalo");
    auto *close = new QPushButton(QStringLiteral("ESC Kilép"), &win);
    close->setObjectName("Bt_Kilep");
    QTableWidget *grid = buildGrid(win);
    auto *hint = new QLabel(QStringLiteral("Dupla kattintás: JAVÍT! • Töröl oszlopban az X-re kattintás, törlés! "), &win);
    hint->setObjectName("Label_Hint");
    QObject::connect(add, &QPushButton::clicked, &win, [&win] { ONCLICK_UJFELHASZNALO(win); });
    QObject::connect(close, &QPushButton::clicked, &win, &QDialog::reject);
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &win,
                     [&win](int row, int column) { ONDBLCLICK_GRID_USERS(win, row, column); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(&win);
    layout->addLayout(buttons);
    layout->addWidget(grid, 1);
    layout->addWidget(hint);
    // The grid is filled before the dialog opens.
    GRIDFILL_USERS(win);
    ui::EXEC(win);
}

}  // namespace kelvos
