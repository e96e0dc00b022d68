// The desk's search: the boxes under the subscriber grid, the payer code,
// the grid fill with its colours and the row counter.
#include "desk/pult.h"

#include "data/money.h"
#include "data/sqlfunc.h"
#include "desk/pult_controls.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "shell/login.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include <iterator>
#include <optional>

namespace kelvos {

namespace {

// Row backgrounds for the two billing cycles other than monthly, as RGB: pale green for periodic
// billing, pale pink for manual billing.
constexpr RowColour kPeriodicBilling{220, 255, 220};
constexpr RowColour kManualBilling{255, 220, 255};

QString cellText(const Value &value)
{
    return QString::fromStdString(trim(AUTOCONVERT(value)));
}

// Empties boxes without running a search for each of them.
void emptyQuietly(std::initializer_list<QLineEdit *> boxes)
{
    for (QLineEdit *box : boxes) {
        // The blocker is released at the end of each pass, so clear() emits no change signal and
        // starts no search.
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

// A payer code searches alone: the filter goes back to "Összes", the other boxes are emptied.
void clearForPayerCode(PultControls &d)
{
    {
        const QSignalBlocker quiet(d.combo_szur);
        d.combo_szur->setCurrentIndex(0);
    }
    emptyQuietly({d.sState, d.sName, d.sVaros, d.sUtca, d.sHsz, d.sKieg});
}

// The id comes in separately because a payer code replaces the typed text with the subscriber id
// taken from it. The filter is the combo index plus one, so "Összes" is filter 1 and the balance
// filter is 9.
PultSearch searchOf(const PultControls &d, const QString &id)
{
    PultSearch s;
    s.state = d.sState->text();
    s.id = id;
    s.name = d.sName->text();
    s.varos = d.sVaros->text();
    s.utca = d.sUtca->text();
    s.hsz = d.sHsz->text();
    s.kieg = d.sKieg->text();
    s.filter = d.combo_szur->currentIndex() + 1;
    s.limit = d.Tb_Limit->value();
    s.payModes = d.fizModok->isChecked();
    return s;
}

QString nameWithCycle(Row &row)
{
    // Any cycle other than "Havi" is appended. For example, "Kézi" gives "Name (Kézi számlázás)",
    // which cycleBackground later recognises.
    QString name = cellText(row.FIELDGET("Nev"));
    const std::string cycle = row.text("billing_cycle");
    if (!sameText(cycle, "Havi"))
        name += " (" + QString::fromStdString(cycle) + " számlázás)";
    return name;
}

// The row's background by its billing cycle; nothing for the monthly cycle.
std::optional<QBrush> cycleBackground(const QString &name)
{
    const auto brush = [](RowColour c) { return QBrush(QColor(c.r, c.g, c.b)); };
    if (name.contains("(Időszakos számlázás)"))
        return brush(kPeriodicBilling);
    if (name.contains("(Kézi számlázás)"))
        return brush(kManualBilling);
    return std::nullopt;
}

// Under the balance filter the extra column is an amount: shown as money,
// whole forints with thousands apart.
QString extraCell(const Value &value, int filter)
{
    // The same numbering as searchOf: the combo index plus one.
    constexpr int kBalanceFilter = 9;
    if (filter == kBalanceFilter && value.isNumber())
        return moneyText(value.num());
    return cellText(value);
}

void fillGrid(PultControls &d, Result &r)
{
    const int filter = d.combo_szur->currentIndex() + 1;
    QTableWidget *grid = d.GridPart;
    // Without the blocker, each inserted row could fire the grid's selection handlers.
    const QSignalBlocker quiet(grid);
    // One layout and repaint for the whole fill instead of one per cell.
    grid->setUpdatesEnabled(false);
    // With sorting on, setItem can reorder rows mid-fill and later cells would land in the wrong
    // rows. The previous setting is put back after the loop.
    const bool sorting = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    // Dropping to zero first discards the old items before the grid is sized to the new result.
    grid->setRowCount(0);
    grid->setRowCount(int(r.LASTREC()));
    // Result rows start at 1 and grid rows at 0, hence n - 1 below.
    for (long n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        const QString name = nameWithCycle(row);
        const QString cells[] = {cellText(row.FIELDGET("Status")), cellText(row.FIELDGET("Pkod")), name,
                                 cellText(row.FIELDGET("Varos")),  cellText(row.FIELDGET("Utca")),
                                 cellText(row.FIELDGET("Hsz")),    extraCell(row.FIELDGET("kieg"), filter)};
        const std::optional<QBrush> background = cycleBackground(name);
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (background)
                item->setBackground(*background);
            grid->setItem(int(n - 1), c, item);
        }
    }
    grid->setSortingEnabled(sorting);
    grid->setUpdatesEnabled(true);
}

}  // namespace

void updatePultRowCounter()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // currentRow() is -1 when there is no current row, so the label reads "0 / N sor".
    const int selected = d->GridPart->currentRow() + 1;
    d->label_GridpartRecords->setText(QString::number(selected) + " / " + QString::number(d->GridPart->rowCount())
                                      + " sor");
}

void PULTGRID_FILL()
{
    PultControls *d = pultControls();
    // A limit of 0 leaves the grid as it is.
    if (!d || d->Tb_Limit->value() == 0)
        return;

    QString id = d->sId->text();
    const QString code = id.trimmed().toUpper();
    // The test runs on the trimmed, upper-cased text, so " ids…" also counts as a payer code.
    const bool payerCode = code.startsWith("IDS");
    if (payerCode) {
        clearForPayerCode(*d);
        // "IDS" + the payer id "1" + six digits of the subscriber id + the check digit.
        if (code.size() != 11)
            return;
        // This skips "IDS" and the payer digit and leaves out the check digit. For example,
        // "IDS10012347" gives "001234".
        id = code.mid(4, 6);
    }

    // Empty when the search cannot be built, for example a non-numeric id. The grid then keeps its
    // previous rows.
    std::optional<Result> found = PULTGRID_SELECT(searchOf(*d, id));
    if (!found)
        return;
    Result &r = *found;
    // A network error shows the message and ends the session through LOGOUT.
    if (r.NETERR()) {
        ui::MSGBOX("PultGrid_fill SQL SELECT hiba: " + QString::fromStdString(r.ERROR()));
        LOGOUT();
        return;
    }
    fillGrid(*d, r);
    // The first row is taken when a lone row came from a search without an id, or for any
    // non-empty payer-code result, even one of several rows.
    const bool selectFirst = r.LASTREC() > 0 && ((r.LASTREC() == 1 && id.trimmed().isEmpty()) || payerCode);
    if (selectFirst) {
        d->GridPart->selectRow(0);
        d->GridPart->setFocus();
    }
    updatePultRowCounter();
}

void ONACTION_CLEARTHESEARCHFIELDS()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // Unlike clearForPayerCode, this also empties the id box.
    emptyQuietly({d->sState, d->sId, d->sName, d->sVaros, d->sUtca, d->sHsz, d->sKieg});
    {
        const QSignalBlocker quiet(d->combo_szur);
        d->combo_szur->setCurrentIndex(0);
    }
    // This is the single search for the emptied boxes; their own signals were blocked.
    PULTGRID_FILL();
}

void PULTGOTOSUB(const QString &subId)
{
    PultControls *d = pultControls();
    if (!d)
        return;
    // The other boxes are emptied so that only the id restricts the search.
    emptyQuietly({d->sState, d->sName, d->sVaros, d->sUtca, d->sHsz, d->sKieg});
    {
        const QSignalBlocker quiet(d->sId);
        d->sId->setText(subId.trimmed());
    }
    PULTGRID_FILL();
    // PULTGRID_FILL skips the selection when an id was typed, so the first row is selected here.
    if (d->GridPart->rowCount() > 0) {
        d->GridPart->selectRow(0);
        d->GridPart->setFocus();
    }
    updatePultRowCounter();
}

}  // namespace kelvos
