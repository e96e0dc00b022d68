// The current subscriber: what a new selection in GridPart and a page change of Tab_2 refresh.
#include "desk/pult.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqllog.h"
#include "desk/adatlap.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult_controls.h"
#include "platform/ui.h"

#include <QLabel>
#include <QTabWidget>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTimer>

#include <exception>

namespace kelvos {

void pultLogError(const QString &where, const QString &error)
{
    SQLLOG((where + " - " + error).toStdString(), "sql_func.log");
}

namespace {

// With no row selected there is no current subscriber: nothing of the last
// one may stay on the pages for an action to pick up.
void clearCurrentSubscriber(PultControls &d)
{
    G.AKTPARTID.clear();
    d.history->stop();
    d.payerCode->clear();
    ADATLAP_FILL();
    for (QTableWidget *grid : {d.Grid_SystemEvents, d.Grid_UserEvents, d.GridTickets, d.Grid_ScannedPages})
        grid->setRowCount(0);
    d.Tree1->clear();
    d.Label_Warning->clear();
    for (const char *name : {"Grid_Befiz", "Grid_Szamla"})
        accountControl<QTableWidget>(QString::fromLatin1(name))->setRowCount(0);
    fillZozEradoLocations();
    updatePultRowCounter();
}

}  // namespace

int PULTSELECTEDROW()
{
    PultControls *d = pultControls();
    if (!d)
        return -1;
    const int row = d->GridPart->currentRow();
    return row >= 0 && d->GridPart->selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

bool PULTHASSUBSCRIBER()
{
    if (PULTSELECTEDROW() >= 0 && !G.AKTPARTID.empty())
        return true;
    ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
    return false;
}

void ONCHANGE_GRIDPART()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    const int row = PULTSELECTEDROW();
    const QTableWidgetItem *code = row >= 0 ? d->GridPart->item(row, 1) : nullptr;
    const std::string id = code ? code->text().trimmed().toStdString() : std::string();
    if (id == G.AKTPARTID)
        return updatePultRowCounter();
    PULTGRID_CHANGED();
}

void PULTGRID_CHANGED()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    const int row = PULTSELECTEDROW();
    const QTableWidgetItem *code = row >= 0 ? d->GridPart->item(row, 1) : nullptr;
    if (!code || code->text().trimmed().isEmpty())
        return clearCurrentSubscriber(*d);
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
    // The data sheet is refreshed whatever page is visible; the tree and the
    // account only on their page.
    ADATLAP_FILL();
    switch (d->Tab_2->currentIndex() + 1) {
    // Without a subscriber the tree and the account were emptied with the selection.
    case Szolgaltatasok: if (!G.AKTPARTID.empty()) TREETOLT(); break;
    case Folyoszamla: if (!G.AKTPARTID.empty()) FOLYOSZLA(); break;
    case Esemenynaplo: SYSTEMEVENTS(); break;
    case Hibajegyek: USEREVENTS(); break;
    case Dokumentumok: GRIDFILL_SCANNEDPAGES(); break;
    default: break;
    }
}

}  // namespace kelvos
