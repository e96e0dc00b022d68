#pragma once
// The controls of the desk's account page ("Folyószámla") read and filled by
// name: the payments grid Grid_Befiz, the invoices grid Grid_Szamla, the
// archive box "Archiv", the balance labels and the "Hátralékos" button. The
// payment and printing functions reach the page only through here; a control
// the page does not hold counts as nothing selected and is left alone.

#include <QString>

class QWidget;

namespace kelvos {

// Columns of Grid_Befiz (from 0).
enum BefizColumn { BefizDatum = 0, BefizBiz, BefizOsszeg, BefizMegj, BefizRontott, BefizCreated, BefizId };

// A control of the open desk by its object name; nullptr when there is no
// desk or no such control of that kind.
QWidget *accountWidget(const QString &name);
template <class T>
T *accountControl(const QString &name)
{
    return qobject_cast<T *>(accountWidget(name));
}

// The trimmed text of a column of the grid's selected row; "" without a
// grid, without a selected row or without that cell.
QString accountSelectedCell(const QString &grid, int column);
// True when that cell is ticked (checked, or holding any mark).
bool accountSelectedTicked(const QString &grid, int column);
// Selects the grid's row whose column holds `text` (the first row when `text`
// is empty or not found) and gives the grid the focus.
void accountSelectRow(const QString &grid, int column, const QString &text = {});
// True when the archive box "Archiv" is there and ticked.
bool accountArchiveTicked();
// True while the page shows its debt-recovery look (the "Hátralékos" button shown).
bool accountInRecovery();

// Refreshes the account page of the current subscriber: the recovery look,
// both grids and the balance labels (defined with the page, in folyoszla.cpp).
void FOLYOSZLA();

}  // namespace kelvos
