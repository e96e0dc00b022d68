/*
 * Reaches the desk's account-page controls by object name under PULTABLAK. A missing desk,
 * control, selected row or cell turns into nullptr, an empty string, false or no action, never an
 * error.
 */
#include "desk/befiz_accountpage.h"

#include "data/globals.h"
#include "desk/pult.h"
#include "invoicing/egyenleg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>

namespace kelvos {

namespace {

// nullptr when there is no such grid, no current row, or no item in that cell.
QTableWidgetItem *selectedItem(const QString &grid, int column)
{
    const QTableWidget *table = accountControl<QTableWidget>(grid);
    const int row = table ? table->currentRow() : -1;
    return row >= 0 ? table->item(row, column) : nullptr;
}

}  // namespace

QWidget *accountWidget(const QString &name)
{
    QWidget *desk = PULTABLAK();
    return desk ? desk->findChild<QWidget *>(name) : nullptr;
}

QString accountSelectedCell(const QString &grid, int column)
{
    const QTableWidgetItem *item = selectedItem(grid, column);
    return item ? item->text().trimmed() : QString();
}

bool accountSelectedTicked(const QString &grid, int column)
{
    const QTableWidgetItem *item = selectedItem(grid, column);
    // Counts as ticked either when the item is checked or when it holds any non-blank text.
    return item && (item->checkState() == Qt::Checked || !item->text().trimmed().isEmpty());
}

void accountSelectRow(const QString &grid, int column, const QString &text)
{
    QTableWidget *table = accountControl<QTableWidget>(grid);
    if (!table || table->rowCount() == 0)
        return;
    // Falls back to row 0; the loop does not run at all when `text` is empty.
    int row = 0;
    for (int r = 0; !text.isEmpty() && r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, column);
        if (item && item->text().trimmed() == text) {
            row = r;
            break;
        }
    }
    // Moves the current cell to column 0 of the found row, as well as selecting the whole row.
    table->setCurrentCell(row, 0);
    table->selectRow(row);
    table->setFocus();
}

bool accountArchiveTicked()
{
    const QCheckBox *box = accountControl<QCheckBox>(QStringLiteral("Archiv"));
    return box && box->isChecked();
}

bool accountInRecovery()
{
    const QPushButton *button = accountControl<QPushButton>(QStringLiteral("Bt_Hatralekos"));
    // The recovery look is detected only by whether the "Bt_Hatralekos" button is hidden.
    return button && !button->isHidden();
}

}  // namespace kelvos
