// The alert check and the open-events window "WinEventsAlert".
#include "shell/wineventsalert.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "shell/start.h"

#include <QCheckBox>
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

// The order of these columns matches the header labels and widths in buildGrid and the list
// rowTexts returns; kColumns is the count (11), which sizes the grid, the widths array and the
// fill loop.
enum Column { kSysId, kSubId, kName, kAddress, kDate, kModul, kMsg, kUser, kType, kResolved, kResolver, kColumns };

// This is the open-alert condition used by EVENTS_ALERT, and GRIDFILL_EVENTS spells out the same
// conditions itself, so the two must change together. The trailing space lets the caller append
// "LIMIT 1".
const char *const kOpenAlerts = "type NOT IN ('default','hidden') AND resolved Is Null AND resolver Is Null ";

// "2024-05-06 07:08:09" in the program's date form "2024.05.06 07:08:09".
QString dateTimeText(const Value &v)
{
    QString s = QString::fromStdString(HU_WIN(v));
    // Only a text with dashes at positions 4 and 7 is changed. Shorter texts or texts in another
    // form pass through unchanged.
    if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
        s[4] = '.';
        s[7] = '.';
    }
    return s;
}

QStringList rowTexts(const Row &row)
{
    const QString subId = QString::fromStdString(row.text("SysSubId"));
    // The two name parts are joined with a space and passed through trim, so a missing second name
    // leaves no trailing space.
    const QString name = QString::fromStdString(trim(row.text("SubName") + " " + row.text("SubName2")));
    const QString city = QString::fromStdString(row.text("CityName"));
    // The address stays blank only when both city and name are empty, as for an event whose sub_id
    // matched no subscriber in the LEFT JOIN. Otherwise it reads "city, street hsz", for example
    // "Town, Main 3", and is trimmed below.
    const QString address = city.isEmpty() && name.isEmpty()
                                ? QString()
                                : city + ", " + QString::fromStdString(row.text("StreetName") + " " + row.text("SubHsz"));
    // GRIDFILL_EVENTS indexes this list for every column below kColumns, so it must hold exactly
    // 11 texts in Column order.
    return {QString::number(row.FIELDGET("SysId").integer()),
            subId,
            name,
            address.trimmed(),
            dateTimeText(row.FIELDGET("SysDate")),
            QString::fromStdString(row.text("SysModul")),
            QString::fromStdString(row.text("SysMsg")),
            QString::fromStdString(row.text("Sysuser")),
            QString::fromStdString(row.text("SysType")),
            dateTimeText(row.FIELDGET("SysResolved")),
            QString::fromStdString(row.text("SysResolver"))};
}

QTableWidget *eventsGrid(QDialog &win)
{
    // The grid is found by the object name buildGrid gives it. Every handler dereferences the
    // result, so they work only on a dialog built by WINEVENTSALERT.
    return win.findChild<QTableWidget *>("Grid_Events");
}

void GRIDFILL_EVENTS(QDialog &win)
{
    // When the checkbox is ticked, the list also shows resolved events; otherwise it shows only
    // open ones.
    const bool resolvedToo = win.findChild<QCheckBox *>("Check_Megoldottak")->isChecked();
    std::string statement =
        "SELECT sys.id AS SysId, sys.sub_id AS SysSubId, sys.date AS SysDate, sys.modul AS SysModul, sys.msg SysMsg, "
        "sys.user AS Sysuser, sys.type AS SysType, sys.resolver AS SysResolver, sys.resolved AS SysResolved, "
        " sub.name AS SubName, sub.name2 AS SubName2, city.name AS CityName, street.name AS StreetName, "
        "sub.hsz AS SubHsz "
        "FROM system_events AS sys LEFT JOIN subs AS sub ON sub.id=sys.sub_id "
        "LEFT JOIN cities AS city ON city.id=sub.city_id LEFT JOIN streets AS street ON street.id=sub.street_id "
        "WHERE type NOT IN ('default','hidden') ";
    if (!resolvedToo)
        statement += "AND resolved Is Null AND resolver Is Null ";
    // Newest first, so row 0, which gets selected below, is the latest event.
    statement += "ORDER BY sys.id DESC ";
    Result r = SQL(statement);
    QTableWidget &grid = *eventsGrid(win);
    // Dropping to zero rows first deletes every old item, so no text from a longer previous list
    // survives in the new rows.
    grid.setRowCount(0);
    grid.setRowCount(int(r.LASTREC()));
    // Result rows are numbered from 1 to LASTREC, while grid rows start at 0, hence i - 1.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const QStringList texts = rowTexts(r.GETROW(i));
        for (int c = 0; c < kColumns; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid.setItem(int(i - 1), c, item);
        }
    }
    // Setting the current cell on row 0 emits currentCellChanged, which runs ONCHANGE_GRID_EVENTS
    // for the message label and the resolve button.
    if (grid.rowCount() > 0) {
        grid.setCurrentCell(0, kSubId);
        grid.selectRow(0);
        grid.setFocus();
    } else {
        // An empty list puts out the main window's alert picture at once instead of waiting for
        // the next EVENTS_ALERT.
        ui::INDICATOR("image_alert", false);
    }
}

// The message of the selected row in the red label; the resolve button only for an open event.
void ONCHANGE_GRID_EVENTS(QDialog &win)
{
    QTableWidget &grid = *eventsGrid(win);
    const int row = grid.currentRow();
    // A current row without items in these columns, as while the grid is being refilled, counts as
    // no selection, so no item pointer is dereferenced.
    const bool selected = row >= 0 && grid.item(row, kMsg) && grid.item(row, kResolved) && grid.item(row, kResolver);
    win.findChild<QLabel *>("Label_Uzenet")->setText(selected ? grid.item(row, kMsg)->text() : QString());
    win.findChild<QPushButton *>("Bt_Megoldottam")
        ->setVisible(selected && grid.item(row, kResolved)->text().isEmpty() && grid.item(row, kResolver)->text().isEmpty());
}

void ONCLICK_MEGOLDOTTAM(QDialog &win)
{
    QTableWidget &grid = *eventsGrid(win);
    const int row = grid.currentRow();
    // The SysId cell is needed below for the UPDATE's id, so a missing row or item stops here with
    // a message.
    if (row < 0 || !grid.item(row, kSysId)) {
        ui::MSGBOX(QStringLiteral("Kérem válassza ki a megfelelő esemény tételt!"));
        return;
    }
    // If the user declines the question, the database is left untouched.
    if (!ui::QUESTION("Megoldottnak állítsam be a következő eseményt: \r\n\"" + grid.item(row, kMsg)->text()
                      + "\"\r\n (?)"))
        return;
    // The id comes from the SysId cell through toLongLong, so the statement always holds a plain
    // integer; resolver is G.AUSER.login, quoted by sqlQuote.
    SQL("UPDATE system_events SET resolved=NOW(), resolver=" + sqlQuote(G.AUSER.login)
        + " WHERE id=" + std::to_string(grid.item(row, kSysId)->text().toLongLong()));
    // After the refill a resolved event drops out while resolved ones are hidden. If it was the
    // last one, the grid is empty and the alert picture goes off.
    GRIDFILL_EVENTS(win);
}

void ONDBLCLICK_GRID_EVENTS(QDialog &win, int row)
{
    // Events without a subscriber have an empty SubId, and double-clicking them does nothing.
    const QString subId = eventsGrid(win)->item(row, kSubId)->text().trimmed();
    if (subId.isEmpty())
        return;
    PULT();  // the desk comes up, also when it was closed or behind the main window
    PULTGOTOSUB(subId);
    // The alerts window closes after the desk has moved to the subscriber.
    win.accept();
}

QTableWidget *buildGrid(QDialog &win)
{
    auto *grid = new QTableWidget(0, kColumns, &win);
    grid->setObjectName("Grid_Events");
    grid->setHorizontalHeaderLabels(
        {"SysId", "SubId", "Name", "Cím", "Dátum", "Modul", "Üzenet", "User", "Típus", "Megoldva", "Megoldó"});
    // The widths follow Column order. SysId gets only 5 pixels but stays in the grid, because
    // ONCLICK_MEGOLDOTTAM reads the id from it.
    const int widths[kColumns] = {5, 65, 100, 200, 140, 120, 270, 60, 100, 110, 80};
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

}  // namespace

// Only whether any open alert exists matters, hence LIMIT 1. On a network error the picture keeps
// its previous state rather than being put out.
void EVENTS_ALERT()
{
    std::string statement = "SELECT id FROM system_events WHERE ";
    statement += kOpenAlerts;
    statement += "LIMIT 1";
    Result r = SQL(statement);
    if (!r.NETERR())
        ui::INDICATOR("image_alert", r.LASTREC() > 0);
}

void WINEVENTSALERT()
{
    // The dialog lives on the stack and owns every widget below. Its lambdas capture &win, which
    // stays valid because ui::EXEC runs the dialog before the function returns.
    QDialog win(FOABLAK());
    win.setObjectName("WinEventsAlert");
    win.setWindowTitle(QStringLiteral("Események, amelyekkel foglalkozni kell"));
    win.resize(1356, 626);

    QTableWidget *grid = buildGrid(win);
    auto *message = new QLabel(&win);
    message->setObjectName("Label_Uzenet");
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); font-size: 16pt; font-weight: bold;"));
    auto *resolvedToo = new QCheckBox(QStringLiteral("Megoldottak is jelenjenek meg"), &win);
    resolvedToo->setObjectName("Check_Megoldottak");
    auto *resolve = new QPushButton(QStringLiteral("A kijelölt bejegyzést megoldottam"), &win);
    resolve->setObjectName("Bt_Megoldottam");
    // The resolve button stays hidden until ONCHANGE_GRID_EVENTS finds an open event selected.
    resolve->hide();
    auto *hint = new QLabel(QStringLiteral("A kijelölt tételen dupla klikkelés az előfizetőhöz ugrik."), &win);
    hint->setObjectName("Label_Hint");
    auto *close = new QPushButton(QStringLiteral("Bezár"), &win);
    close->setObjectName("Bt_Bezar");
    close->setDefault(true);

    // Passing &win as the context object ties each connection's lifetime to the dialog.
    QObject::connect(grid, &QTableWidget::currentCellChanged, &win, [&win] { ONCHANGE_GRID_EVENTS(win); });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &win,
                     [&win](int row, int) { ONDBLCLICK_GRID_EVENTS(win, row); });
    QObject::connect(resolvedToo, &QCheckBox::toggled, &win, [&win] { GRIDFILL_EVENTS(win); });
    QObject::connect(resolve, &QPushButton::clicked, &win, [&win] { ONCLICK_MEGOLDOTTAM(win); });
    QObject::connect(close, &QPushButton::clicked, &win, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(resolvedToo);
    bottom->addWidget(hint, 1);
    bottom->addWidget(resolve);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(grid, 1);
    layout->addWidget(message);
    layout->addLayout(bottom);

    // The grid is filled first and the label and button set after, so they reflect row 0, or stay
    // empty when there are no rows.
    GRIDFILL_EVENTS(win);
    ONCHANGE_GRID_EVENTS(win);
    ui::EXEC(win);
}

}  // namespace kelvos
