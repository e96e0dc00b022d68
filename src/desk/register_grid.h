#pragma once
// The grid of every register window: columns with titles and widths, cells
// shown the way the registers show database values, and the selected row.

#include "data/value.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QTableWidget;
class QWidget;

namespace kelvos {

// How a column shows a database value.
enum class Shown {
    Text,     // text trimmed, numbers as trimmed decimal text, left-aligned
    Number,   // numbers as trimmed decimal text, right-aligned
    Field11,  // numbers right-aligned in a field of 11 characters
    Money,    // amounts in whole forints, thousands separated ("-105 313"), right-aligned
};

struct GridColumn {
    GridColumn(QString title, int width, Shown shown = Shown::Text)
        : title(std::move(title)), width(width), shown(shown) {}
    QString title;
    int width;
    Shown shown;
};

// A read-only grid of whole rows, one selectable at a time.
QTableWidget *makeGrid(QWidget *parent, const QString &name, const std::vector<GridColumn> &columns);

// The text a cell shows for a value.
QString cellOf(const Value &value, Shown shown);

// Appends a row of cell texts; numbers (and number columns) are right-aligned.
void addGridRow(QTableWidget *grid, const QStringList &cells, const std::vector<GridColumn> &columns);

// Text of a cell (row and column from 0), "" outside the grid.
QString gridText(const QTableWidget *grid, int row, int column);

// The selected row, -1 when no row is selected.
int selectedRow(const QTableWidget *grid);
void selectGridRow(QTableWidget *grid, int row);
// Selects the first row whose column holds the text (trimmed); false when none does.
bool selectRowWith(QTableWidget *grid, int column, const QString &text);

}  // namespace kelvos
