// "NAV Lekérd." of the desk's account page: the tax authority status of the
// invoice selected in the invoice grid.
#include "desk/elofizeto.h"

#include "desk/pult.h"
#include "platform/ui.h"
#include "taxauthority/checkinvoices.h"

#include <QTableWidget>

namespace kelvos {

namespace {

// Columns of Grid_Szamla (from 0): "Szlasz." and "NAV kell".
constexpr int kNumberColumn = 1;
constexpr int kMustReportColumn = 6;

QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

}  // namespace

void PULT_CHECKINVOICESSTATUSFROMNAV()
{
    QWidget *desk = PULTABLAK();
    const QTableWidget *grid = desk ? desk->findChild<QTableWidget *>("Grid_Szamla") : nullptr;
    const int row = grid ? grid->currentRow() : -1;
    if (row < 0 || cell(grid, row, kNumberColumn).isEmpty()) {
        ui::MSGBOX(QStringLiteral("Kérem válassza ki az ellenőrizni kívánt számlát\nvagy a számlaszám vizsgálat "
                                  "nélküli esetben a NAPI MUNKA/Számlák NAV-os állapota menüpontot hívja meg!"));
        return;
    }
    if (cell(grid, row, kMustReportColumn) != QStringLiteral("Igen")) {
        ui::MSGBOX(QStringLiteral("Ezt a számlát nem kellett beküldeni a NAV-nak!"));
        return;
    }
    CHECKINVOICESFROMNAV(cell(grid, row, kNumberColumn));
}

}  // namespace kelvos
