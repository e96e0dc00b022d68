// The deposit window "CsopBefizNew": its three tabs, the subscriber mode, the
// busy flag and closing with manual work.
#include "banking/csopbefiz.h"

#include "banking/csopbefiz_feldolgozas.h"
#include "banking/mandates.h"
#include "desk/pult.h"
#include "desk/pult_controls.h"
#include "platform/ui.h"
#include "shell/start.h"

#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The window's dialog: closing goes through the window's own rule.
class CsopBefizDialog : public QDialog {
public:
    CsopBefizDialog(CsopBefiz &state, QWidget *parent) : QDialog(parent), state_(state) {}
    // Both Escape and the window's close button come here; returning without QDialog::reject()
    // keeps the dialog open.
    void reject() override
    {
        if (mayClose(state_))
            QDialog::reject();
    }

private:
    static bool mayClose(CsopBefiz &w)
    {
        if (refuseCloseWhileBusy(w))
            return false;
        const int manual = w.countRows ? w.countRows("manual") : 0;
        const int payin = w.countRows ? w.countRows("already_payed_but_payin") : 0;
        // Either answer closes the window; only YES saves, and NO discards the manual settings.
        if ((manual || payin)
            && ui::QUESTION("Kézzel beazonosított sorok száma=" + QString::number(manual) + " és mégis befizetendo="
                                + QString::number(payin)
                                + "! Ha IGEN-re kattintasz, akkor most megtörténik a csoportos BEFIZETÉS rögzítése. "
                                  "Ha NEM-re, akkor elvesznek a kézi beállítások.",
                            QStringLiteral("Bezárod az ablakot?"))
            && w.saveDeposits)
            w.saveDeposits();
        return true;
    }
    CsopBefiz &state_;
};

// "Befizetés keresése adott intervallumban": the two pickers of the subscriber mode.
QGroupBox *dateFrame(CsopBefiz &w, QWidget *parent)
{
    auto *frame = new QGroupBox(QStringLiteral("Befizetés keresése adott intervallumban"), parent);
    frame->setObjectName("Frame_Parameters");
    auto *row = new QHBoxLayout(frame);
    row->addWidget(new QLabel(QStringLiteral("Banki befizetés:"), frame));
    const QDate today = QDate::currentDate();
    // The period defaults to one month back through today.
    w.dateFrom = new QDateEdit(today.addMonths(-1), frame);
    w.dateTo = new QDateEdit(today, frame);
    w.dateFrom->setObjectName("DatePicker_From");
    w.dateTo->setObjectName("DatePicker_To");
    for (QDateEdit *picker : {w.dateFrom, w.dateTo}) {
        picker->setDisplayFormat("yyyy.MM.dd");
        picker->setCalendarPopup(true);
        row->addWidget(picker);
        // Every change of either date reloads the deposits for the new period.
        QObject::connect(picker, &QDateEdit::dateChanged, frame, [&w] {
            if (w.reloadDeposits)
                w.reloadDeposits();
        });
    }
    row->addStretch();
    // The date frame is shown only in subscriber mode.
    frame->setVisible(w.subscriberMode());
    return frame;
}

void build(CsopBefiz &w, QDialog &dialog)
{
    dialog.setObjectName("CsopBefizNew");
    dialog.setWindowTitle(QStringLiteral("Banki befizetések automatikus beolvasása, feldolgozása"));
    dialog.resize(1280, 760);
    auto *outer = new QVBoxLayout(&dialog);
    outer->addWidget(dateFrame(w, &dialog));
    w.tabs = new QTabWidget(&dialog);
    w.tabs->setObjectName("Tab_Main");
    w.tabs->addTab(buildImportTab(w), QStringLiteral("Importálás"));
    w.tabs->addTab(buildFeldolgozasTab(w), QStringLiteral("Feldolgozás"));
    w.tabs->addTab(buildArchiveTab(w), QStringLiteral("Archívum"));
    outer->addWidget(w.tabs);
    if (w.subscriberMode()) {
        // Only the parked deposits of the period are worked on: the other tabs are struck through.
        QFont struck = w.tabs->tabBar()->font();
        struck.setStrikeOut(true);
        w.tabs->tabBar()->setFont(struck);
        // A disabled tab bar keeps the clerk on the tab chosen at opening.
        w.tabs->tabBar()->setEnabled(false);
    }
}

}  // namespace

QDate CsopBefiz::from() const
{
    return dateFrom ? dateFrom->date() : QDate();
}

QDate CsopBefiz::to() const
{
    return dateTo ? dateTo->date() : QDate();
}

bool refuseSaveWhileBusy(const CsopBefiz &w)
{
    if (!w.busy)
        return false;
    ui::MSGBOX(QStringLiteral("Háttér folyamat futása alatt nem indítható befizetés feldolgozása! Kérem várjon."));
    return true;
}

bool refuseCloseWhileBusy(const CsopBefiz &w)
{
    if (!w.busy)
        return false;
    ui::MSGBOX(QStringLiteral("Háttér folyamat futása alatt nem léphet ki! Kérem várjon."));
    return true;
}

void CSOPBEFIZNEW(long long subscriber)
{
    UGIROUGYFELNEW();  // waiting mandate notifications come first
    CsopBefiz w;
    w.subscriber = subscriber;
    // w is declared before the dialog, so the dialog and its widgets are destroyed first and no
    // lambda holding &w outlives it.
    CsopBefizDialog dialog(w, FOABLAK());
    w.window = &dialog;
    build(w, dialog);
    if (w.reloadDeposits)
        w.reloadDeposits();
    // The file list is filled after the deposits, and its count picks the opening tab.
    const int waiting = FILLFILELISTGRID(w);
    // Waiting files open the import tab, except in subscriber mode, which always opens processing.
    w.tabs->setCurrentIndex(waiting > 0 && !w.subscriberMode() ? kTabImport : kTabProcessing);
    ui::EXEC(dialog);
}

void ONCLICK_CSOPBEFIZNEW()
{
    PultControls *d = pultControls();
    const int row = PULTSELECTEDROW();
    // The subscriber id is read from column 1 of the desk grid's selected row.
    const QTableWidgetItem *code = d && row >= 0 ? d->GridPart->item(row, 1) : nullptr;
    bool ok = false;
    const long long id = code ? code->text().trimmed().toLongLong(&ok) : 0;
    // A non-numeric or non-positive id stops here, so the window always opens with a subscriber.
    if (!ok || id <= 0) {
        ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
        return;
    }
    CSOPBEFIZNEW(id);
}

}  // namespace kelvos
