#pragma once
// Deleting grid rows from their table, and the generic table editor.

#include <QString>
#include <string>

class QWidget;

namespace kelvos {

// Deletes the selected row of the grid from `table` by its first cell as Id,
// after asking "Törlöd: <id>  <cell of column>???". Column counts from 1.
void DELETE_RECORD(const std::string &table, QWidget *window, const QString &grid, int column);

// The same for grids with cell navigation: the focused row, keyed by `keyColumn`.
void SQLDELETE_RECORD(const std::string &table, QWidget *window, const QString &grid, int column,
                      const std::string &keyColumn);

// Modal editor "Win_1" over the first 5000 rows of a table.
void SQL_BROWSE(const std::string &table);

// True for columns whose values are secrets and are shown masked.
bool isSecretColumn(const QString &name);

}  // namespace kelvos
