#pragma once
// The design every register shares: a list window with the grid, the search
// row and two rows of buttons ("Új", "Szerkeszt", "Töröl", "Bezár";
// "Excelbe", "OpenOffice-ba", "Nyomtat", "Kiválaszt"), opened modally from
// the menu to maintain a table or from a form to pick a row.
//
// A register fills in what it is (window, table, columns, references, the
// empty result) and what it does (its statement, its edit form), then
// REGISTER_WINDOW builds the window and REGISTER_EXEC runs it.

#include "data/result.h"
#include "desk/register_grid.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvos {

// Rows of another table that keep a register row from being deleted.
struct Reference {
    Reference(std::string table, std::string column, QString noun, std::string also = {}, bool byName = false)
        : table(std::move(table)), column(std::move(column)), noun(std::move(noun)), also(std::move(also)),
          byName(byName) {}
    std::string table;
    std::string column;  // holds the row's id (its name with byName)
    QString noun;        // what refers to it, for the message ("előfizető")
    std::string also;    // a further condition, e.g. " AND provlocation_id <> 0"
    bool byName;
};

struct Register {
    // What the register is
    QString windowName, title;
    std::string table;  // the rows "Töröl" deletes
    std::vector<GridColumn> columns;
    QString searchCaption = QStringLiteral("Névre keres: ");
    bool searchOnChange = false;  // refill on every change of the search box, else on Enter
    bool buttons = true;          // the two standard button rows
    int rowLimit = 1000;          // 0: every row
    int nameColumn = 2;           // the column (from 1) the deletion question names
    std::vector<Reference> references;
    QString pickMissing;          // said by "Kiválaszt" with no row selected ("" says nothing)
    QStringList result;           // the empty result until a row is picked
    std::vector<int> pickColumns; // the grid columns (from 0) a pick returns; empty: as many as the empty result has

    // What the register does
    std::function<std::string()> query;       // the statement of the current filters
    std::function<QStringList(Row &)> cells;  // a result row as grid cells (default: columns in order)
    std::function<void(int row)> edit;        // the edit form; row -1 for a new row
    std::function<bool(int row)> mayPick;     // a further check before a row is picked
    std::function<void()> afterFill;          // default: the focus back to the search box

    // The window, built by REGISTER_WINDOW
    std::unique_ptr<QDialog> window;
    QTableWidget *grid = nullptr;
    QLineEdit *search = nullptr;
    QHBoxLayout *searchRow = nullptr;  // registers put their further filters here
    QHBoxLayout *buttonRow1 = nullptr, *buttonRow2 = nullptr;
};

// Builds the window: grid, search row, button rows, and wires the handlers.
void REGISTER_WINDOW(Register &reg);
// Inserts a further button into a button row at a position (from 0).
QPushButton *REGISTER_BUTTON(Register &reg, QHBoxLayout *row, int position, const QString &name,
                             const QString &caption);
// Fills the grid and runs the window; the result when it closes.
QStringList REGISTER_EXEC(Register &reg);

// The handlers of the standard buttons.
void GRIDFILL(Register &reg);
void ONCLICK_SZERKESZT(Register &reg);
void ONCLICK_TOROL(Register &reg);
void ONCLICK_KIVALASZT(Register &reg);

// Why a row may not be deleted: "Nem törölhető: 12 előfizető hivatkozik rá.",
// or "" when nothing refers to it.
QString REFERENCED(const std::vector<Reference> &references, double id, const std::string &name);

// The id in the first cell of a grid row; false when the row holds none.
bool rowId(const QTableWidget *grid, int row, double &id);

// LIKE patterns that match the text literally (quote, %, _ and backslash
// included), quoted for the statement: the text as prefix, or anywhere.
std::string likePrefix(const QString &text);
std::string likeContains(const QString &text);

}  // namespace kelvos
