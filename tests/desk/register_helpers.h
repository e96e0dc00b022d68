#pragma once
// Driving register windows in tests: controls by name, clicks, Enter, grid rows.

#include "data/sqlfunc.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelvos::test {

template <class T>
T *control(QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        ADD_FAILURE() << "no control " << name.toStdString() << " in " << window.objectName().toStdString();
    return found;
}

inline QTableWidget *grid(QWidget &window, const QString &name = QStringLiteral("Grid1"))
{
    return control<QTableWidget>(window, name);
}

inline void click(QWidget &window, const QString &button)
{
    control<QPushButton>(window, button)->click();
}

inline void pressEnter(QWidget *box)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
}

// The trimmed texts of one grid column.
inline QStringList column(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, column) ? grid->item(r, column)->text().trimmed() : QString());
    return texts;
}

inline void selectRow(QTableWidget *grid, int row)
{
    grid->setCurrentCell(row, 0);
    grid->selectRow(row);
}

// Selects the row whose column holds the text; false when none does.
inline bool selectRowWith(QTableWidget *grid, int col, const QString &text)
{
    const int row = int(column(grid, col).indexOf(text));
    if (row >= 0)
        selectRow(grid, row);
    return row >= 0;
}

inline double number(const std::string &select)
{
    return SQL(select).GETROW(1).FIELDGET(1).num();
}

inline std::string text(const std::string &select)
{
    return SQL(select).GETROW(1).FIELDGET(1).trimmed();
}

// Per-user preferences go to a folder of the test's own.
struct PrivatePreferences {
    QTemporaryDir dir;
    PrivatePreferences() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path()); }
};

}  // namespace kelvos::test
