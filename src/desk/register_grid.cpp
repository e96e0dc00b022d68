/*
 * Builds and reads the register grids. makeGrid makes a read-only table with single whole-row
 * selection and one column per GridColumn. cellOf turns a database Value into cell text according
 * to its Shown mode, and addGridRow appends such texts, aligned by the same column list. gridText,
 * selectedRow, selectGridRow and selectRowWith read and move the selection by row index counted
 * from 0.
 */
#include "desk/register_grid.h"

#include "data/money.h"
#include "data/sqlfunc.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kelvos {

QTableWidget *makeGrid(QWidget *parent, const QString &name, const std::vector<GridColumn> &columns)
{
    // The grid starts with no rows; addGridRow appends them one at a time.
    auto *grid = new QTableWidget(0, int(columns.size()), parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    for (int c = 0; c < int(columns.size()); ++c) {
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[size_t(c)].title));
        grid->setColumnWidth(c, columns[size_t(c)].width);
    }
    return grid;
}

QString cellOf(const Value &value, Shown shown)
{
    // A non-numeric value ignores the column's Shown mode: text goes through UTF8 and anything
    // else through AUTOCONVERT.
    if (!value.isNumber())
        return QString::fromStdString(value.isText() ? UTF8(value.str()) : AUTOCONVERT(value));
    switch (shown) {
    // Padded on the left to 11 characters: 42 becomes nine spaces and "42"; longer text is kept
    // whole.
    case Shown::Field11: return QString::fromStdString(NUMTEXT(value.num())).rightJustified(11);
    case Shown::Money: return moneyText(value.num());
    // Text and Number give the same text; they differ only in the alignment addGridRow chooses.
    case Shown::Text:
    case Shown::Number: break;
    }
    return QString::fromStdString(NUMTEXT(value.num()));
}

void addGridRow(QTableWidget *grid, const QStringList &cells, const std::vector<GridColumn> &columns)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    // Cells beyond the grid's columns are dropped; missing cells leave no item, which gridText
    // reads as "".
    for (int c = 0; c < grid->columnCount() && c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        // Alignment follows the column only; a column beyond the list is left-aligned.
        const bool number = c < int(columns.size()) && columns[size_t(c)].shown != Shown::Text;
        item->setTextAlignment(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
        grid->setItem(row, c, item);
    }
}

QString gridText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid && row >= 0 ? grid->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

int selectedRow(const QTableWidget *grid)
{
    if (!grid || grid->selectedItems().isEmpty())
        return -1;
    // The current row comes first; the first selected item's row is the fallback.
    return grid->currentRow() >= 0 ? grid->currentRow() : grid->selectedItems().first()->row();
}

void selectGridRow(QTableWidget *grid, int row)
{
    // Out-of-range rows, -1 included, are ignored, so selecting the result of selectedRow on an
    // empty grid does nothing.
    if (row < 0 || row >= grid->rowCount())
        return;
    grid->setCurrentCell(row, 0);
    grid->selectRow(row);
    grid->scrollToItem(grid->item(row, 0));
}

bool selectRowWith(QTableWidget *grid, int column, const QString &text)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        // Both texts are trimmed, and only the first matching row is selected.
        if (gridText(grid, r, column).trimmed() == text.trimmed()) {
            selectGridRow(grid, r);
            return true;
        }
    }
    return false;
}

}  // namespace kelvos
