// The information data viewer "InfoCegAdatok": group 2 of the settings register.
#include "shell/infocegadatok.h"

#include "data/bproci.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "shell/rendszer.h"
#include "shell/start.h"

#include <QDialog>
#include <QMainWindow>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The column order of the grid; the header labels and the texts of each row follow it.
enum Column { kId, kDescription, kValue, kKey };

void GRIDFILL_INFOCEGADATOK(QTableWidget &grid)
{
    // Only group 2 of the register is read, sorted by description.
    Result r = SQL("SELECT id AS id, leiras AS leiras, ertek AS ertek, azonositonev AS azonosito FROM rendszer "
                   "WHERE csoport=2 ORDER BY leiras");
    // Result records are numbered from 1, so record i goes to grid row i-1.
    grid.setRowCount(int(r.LASTREC()));
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const QString key = QString::fromStdString(HU_WIN(row.FIELDGET("azonosito")));
        const QString value = QString::fromStdString(HU_WIN(row.FIELDGET("ertek")));
        // A secret setting of group 2, recognised by its key, shows only its masked form, so the
        // real value never reaches the grid.
        const QString texts[] = {QString::number(row.FIELDGET("id").integer()),
                                 QString::fromStdString(HU_WIN(row.FIELDGET("leiras"))),
                                 isSecretSetting(2, key) ? maskedSecret(value) : value, key};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // Every cell is read-only, so a double-click opens the message box instead of an
            // editor.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid.setItem(int(i - 1), c, item);
        }
    }
}

// Description and value to the clipboard and into a message box.
void ONDBLCLICK_GRID_INFOCEGADATOK(const QTableWidget &grid, int row)
{
    // The texts are read back from the grid, so a masked secret is copied and shown masked. Every
    // cell of a filled row has an item, so item() is not null here.
    const QString description = grid.item(row, kDescription)->text();
    const QString value = grid.item(row, kValue)->text();
    COPYTOCLIPBOARD(description + " " + value);
    ui::MSGBOX(description + "\r\n" + value);
}

}  // namespace

void INFOCEGADATOK()
{
    QDialog win(FOABLAK());
    win.setObjectName("InfoCegAdatok");
    win.setWindowTitle(QStringLiteral("Info panel - Cégadatok"));
    win.resize(903, 646);

    auto *grid = new QTableWidget(0, 4, &win);
    grid->setObjectName("Grid_InfoCegadatok");
    grid->setHorizontalHeaderLabels({"id", "Leírás", "Érték", "Azonosító"});
    // The id and key columns are only 5 pixels wide and nearly hidden, but their values stay in
    // each row.
    const int widths[] = {5, 400, 430, 5};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setFont(QFont(QStringLiteral("Arial"), 12));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    // The lambda holds the grid pointer. The grid is a child of win and the connection's context
    // is win, so they end together.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &win,
                     [grid](int row, int) { ONDBLCLICK_GRID_INFOCEGADATOK(*grid, row); });

    auto *hint = new QLabel(QStringLiteral("Dupla klikkelés felhozza MsgBox-ba a rekordot, valamint vágólapra másolja "
                                           "egyben a tételt. Az adatok módosítása az ADMIN menü/Információs adatok "
                                           "pontban tehető meg admin jogosultság birtokában természetesen."),
                            &win);
    hint->setObjectName("Label_Hint");
    hint->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("Bezár"), &win);
    close->setObjectName("Bt_Bezar");
    QObject::connect(close, &QPushButton::clicked, &win, &QDialog::accept);

    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(new QLabel(QStringLiteral("Rendszer:"), &win));
    layout->addWidget(grid, 1);
    layout->addWidget(hint);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The grid is filled once, before the window runs, and is not refreshed while the window is
    // open.
    GRIDFILL_INFOCEGADATOK(*grid);
    ui::EXEC(win);
}

}  // namespace kelvos
