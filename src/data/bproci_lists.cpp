// List pickers, array searches and grid helpers.
#include "data/bproci.h"

#include "platform/text.h"
#include "platform/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The picker window "Tv": one grid column "Megnevezés" over the list.
QTableWidget *pickerGrid(QDialog &dialog, const QStringList &list)
{
    dialog.setObjectName("Tv");
    dialog.setWindowTitle("Válassz");
    // The grid is parented to the dialog, so it is freed with the dialog. Row i holds list[i], and
    // both pickers rely on this when they map a row back to the list.
    auto *grid = new QTableWidget(int(list.size()), 1, &dialog);
    grid->setObjectName("Grid1");
    grid->setHorizontalHeaderLabels({"Megnevezés"});
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    // Selection is whole-row and single, so selectedRows in TOMBVAL yields at most one row.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing is off, so the shown texts stay equal to the list entries.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < list.size(); ++i)
        grid->setItem(i, 0, new QTableWidgetItem(list[i]));
    return grid;
}

QPushButton *button(QDialog &dialog, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, &dialog);
    b->setObjectName(name);
    b->setAutoDefault(false);  // Enter in the search box searches, it does not close the window
    return b;
}

void setAllChecked(QTableWidget *grid, bool checked)
{
    for (int i = 0; i < grid->rowCount(); ++i)
        grid->item(i, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void moveToFirstBeginning(QTableWidget *grid, const QString &text)
{
    for (int i = 0; i < grid->rowCount(); ++i) {
        // The match is case-sensitive and uses the search text untrimmed. Only the first matching
        // row becomes current, and when nothing matches the cursor stays where it was.
        if (grid->item(i, 0)->text().startsWith(text)) {
            grid->setCurrentCell(i, 0);
            grid->scrollToItem(grid->item(i, 0));
            return;
        }
    }
}

bool sameElement(const Value &a, const Value &b)
{
    // Numbers compare by value and texts ignore surrounding spaces. Any other pair falls back to
    // Value's own equality.
    if (a.isNumber() && b.isNumber())
        return a.num() == b.num();
    if (a.isText() && b.isText())
        return a.trimmed() == b.trimmed();
    return a == b;
}

}  // namespace

QString TOMBVAL(const QStringList &list, const QString &current)
{
    QDialog dialog;
    QTableWidget *grid = pickerGrid(dialog, list);
    // When `current` is not in the list, indexOf gives -1 and the first row is preselected. An
    // empty list selects nothing.
    if (!list.isEmpty())
        grid->selectRow(std::max(0, int(list.indexOf(current))));
    QPushButton *choose = button(dialog, "Valaszt", "Választ");
    QPushButton *cancel = button(dialog, "Megsem", "Mégsem");

    // This starts as `current`, so a cancelled or closed window returns the value it was given.
    QString chosen = current;
    const auto pick = [&] {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        if (rows.isEmpty()) {
            ui::MSGBOX("Válassz valamit!");
            return;
        }
        // The row index maps directly to the list because pickerGrid filled row i with list[i].
        chosen = list[rows.first().row()];
        dialog.accept();
    };
    QObject::connect(choose, &QPushButton::clicked, &dialog, pick);
    // A double click selects its row first, so pick finds that row even when the selection was
    // elsewhere.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, [&](int row, int) {
        grid->selectRow(row);
        pick();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    dialog.resize(360, 420);

    // Only pick calls accept, so only a real choice replaces `current`.
    return ui::EXEC(dialog) == QDialog::Accepted ? chosen : current;
}

QStringList FTOMBVAL(const QStringList &list)
{
    QDialog dialog;
    QTableWidget *grid = pickerGrid(dialog, list);
    // Only a double click changes a check mark.
    for (int i = 0; i < grid->rowCount(); ++i)
        grid->item(i, 0)->setFlags(grid->item(i, 0)->flags() & ~Qt::ItemIsUserCheckable);
    // Items start without a check state, so this also gives every row a visible, unchecked box.
    setAllChecked(grid, false);
    QPushButton *all = button(dialog, "Mind", "++");
    QPushButton *none = button(dialog, "Semmi", "--");
    auto *search = new QLineEdit(&dialog);
    search->setObjectName("Keresendo");
    // The search text is limited to six characters.
    search->setMaxLength(6);
    QPushButton *find = button(dialog, "Keres", "Keres");
    QPushButton *done = button(dialog, "Kesz", "Kész");

    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, [grid](int row, int) {
        QTableWidgetItem *item = grid->item(row, 0);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    QObject::connect(all, &QPushButton::clicked, &dialog, [grid] { setAllChecked(grid, true); });
    QObject::connect(none, &QPushButton::clicked, &dialog, [grid] { setAllChecked(grid, false); });
    const auto searchNow = [grid, search] { moveToFirstBeginning(grid, search->text()); };
    QObject::connect(find, &QPushButton::clicked, &dialog, searchNow);
    QObject::connect(search, &QLineEdit::returnPressed, &dialog, searchNow);
    // Only "Kész" accepts the dialog. Closing the window in any other way rejects it, and the
    // result is then an empty list.
    QObject::connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto *tools = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(all), static_cast<QWidget *>(none), static_cast<QWidget *>(search),
                       static_cast<QWidget *>(find), static_cast<QWidget *>(done)})
        tools->addWidget(w);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    layout->addLayout(tools);
    dialog.resize(420, 480);

    QStringList chosen;
    if (ui::EXEC(dialog) != QDialog::Accepted)
        return chosen;
    // Checked rows are collected in row order, which is the list's order.
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, 0)->checkState() == Qt::Checked)
            chosen << list[i];
    return chosen;
}

int TOMBKER(const std::vector<Value> &list, const Value &value)
{
    // The search walks backwards, so the last equal element wins. Positions count from 1, which
    // leaves 0 free to mean not found.
    for (size_t i = list.size(); i > 0; --i)
        if (sameElement(list[i - 1], value))
            return int(i);
    return 0;
}

int ZS_ASCAN(const QStringList &list, const QString &text)
{
    // Only the search text is trimmed, and list elements are compared as they stand. An empty text
    // matches the first element and gives 1.
    const QString t = text.trimmed();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].startsWith(t))
            return i + 1;
    return -1;
}

QString GETCOLVALUE(const QTableWidget *grid, int column)
{
    // A null grid, or a grid with no current row, gives the empty text.
    if (!grid || grid->currentRow() < 0)
        return {};
    // `column` is 1-based. A column outside the grid, or a cell without an item, yields a null
    // item and so the empty text.
    const QTableWidgetItem *item = grid->item(grid->currentRow(), column - 1);
    return item ? item->text() : QString();
}

int GRIDOSZLOPSZAM(const QTableWidget *grid)
{
    // A null grid counts as having 0 columns.
    return grid ? grid->columnCount() : 0;
}

void COPYTOCLIPBOARD(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

}  // namespace kelvos
