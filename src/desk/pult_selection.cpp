// The current subscriber: what a new selection in GridPart and a page change of Tab_2 refresh.
#include "desk/pult.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqllog.h"
#include "desk/pult_controls.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <exception>

namespace kelvos {

void pultLogError(const QString &where, const QString &error)
{
    SQLLOG((where + " - " + error).toStdString(), "sql_func.log");
}

void PULTGRID_CHANGED()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    const int row = d->GridPart->currentRow();
    const QTableWidgetItem *code = row >= 0 ? d->GridPart->item(row, 1) : nullptr;
    if (!code)
        return;
    try {
        G.AKTPARTID = code->text().trimmed().toStdString();
        d->history->start();  // the recent list records a subscriber the clerk stays on
        d->payerCode->setText(QString::fromStdString(SUBID2LUHN(code->text().trimmed().toLongLong())));
        PULTTAB_CHANGED();
        GRIDFILL_TICKETS();
        fillZozEradoLocations();
        updatePultRowCounter();
    } catch (const std::exception &e) {
        pultLogError(QStringLiteral("Pult.PultGrid_Changed()"), QString::fromUtf8(e.what()));
    }
}

void PULTTAB_CHANGED()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // The data sheet, the services tree and the running account (pages 1 to 3) are
    // refreshed by their own fill functions, which come with those pages.
    switch (d->Tab_2->currentIndex() + 1) {
    case Esemenynaplo: SYSTEMEVENTS(); break;
    case Hibajegyek: USEREVENTS(); break;
    case Dokumentumok: GRIDFILL_SCANNEDPAGES(); break;
    default: break;
    }
}

}  // namespace kelvos
