/*
 * Provides a generic modal table editor and deletes the selected grid row from its table.
 * SQL_BROWSE loads up to kMaxRows rows into "Grid_Data". Each edited cell is written back at once
 * with one UPDATE keyed by the first cell as Id. Secret columns show a mask, keep their real value
 * in Qt::UserRole, and are edited through SecretDelegate. DELETE_RECORD and SQLDELETE_RECORD ask
 * for confirmation, issue a DELETE through deleteWhere, and remove the row from the grid with
 * dropRow only when the DELETE succeeded.
 */
#include "data/sqlbrowse.h"

#include "data/sqlfunc.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvos {

namespace {

QTableWidget *findGrid(QWidget *window, const QString &grid)
{
    return window ? window->findChild<QTableWidget *>(grid) : nullptr;
}

QString cellText(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    // UserRole is read first, so a masked secret cell yields its stored value, not the mask. A
    // missing item yields an empty string.
    return item ? item->data(Qt::UserRole).isValid() ? item->data(Qt::UserRole).toString() : item->text() : QString();
}

// Removes the row from the grid and selects the one now at its place.
void dropRow(QTableWidget *grid, int row)
{
    grid->removeRow(row);
    if (grid->rowCount() > 0) {
        // Example: removing index 4 from 5 rows leaves 4 rows, so min(4, 3) selects the new last
        // row.
        const int next = std::min(row, grid->rowCount() - 1);
        grid->setCurrentCell(next, 0);
        grid->selectRow(next);
    }
    grid->setFocus();
}

bool deleteWhere(const std::string &table, const std::string &condition)
{
    // The condition is appended as given. On failure the error is shown and false keeps the row in
    // the grid.
    Result r = SQL("DELETE FROM " + table + " WHERE " + condition);
    if (r.NETERR()) {
        ui::MSGBOX(QString::fromStdString("Törlési hiba: " + r.errorText()), "Hiba", ui::Icon::Error);
        return false;
    }
    return true;
}

constexpr int kMaxRows = 5000;
const QColor kEditing(255, 255, 200);
const QString kMask = QStringLiteral("••••••");

// Shows secrets masked and edits them in a password field.
class SecretDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // An editor that is not a QLineEdit is returned unchanged, with no password echo.
        auto *edit = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
        if (edit)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setText(index.data(Qt::UserRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            model->setData(index, edit->text(), Qt::UserRole);
    }
};

struct BrowseColumn {
    QString name;
    char kind;
};

// The statement that stores an edited cell; an emptied date or number becomes NULL.
std::string updateStatement(const std::string &table, const BrowseColumn &col, const QString &value,
                            const QString &id)
{
    std::string literal;
    const std::string v = trim(value.toStdString());
    // An emptied N or D cell becomes NULL. A number typed as " 1,5" is trimmed and its comma
    // turned into a point, giving 1.5. Other kinds are quoted untrimmed.
    if ((col.kind == 'N' || col.kind == 'D') && v.empty())
        literal = "NULL";
    else if (col.kind == 'N')
        literal = sqlQuote(NUMTEXT(QString::fromStdString(v).replace(',', '.').toDouble()));
    else
        literal = sqlQuote(value.toStdString());
    // The row's first cell is turned into a number for the Id.
    return "UPDATE " + table + " SET " + col.name.toStdString() + " = " + literal + " WHERE Id = "
           + NUMTEXT(id.toDouble());
}

}  // namespace

bool isSecretColumn(const QString &name)
{
    const QString n = name.toLower();
    // The check is a lowercase substring match, so "UserPassword" and "SIGNKEY_2" count as secret.
    return n.contains("jelszo") || n.contains("password") || n.contains("passwd") || n.contains("signkey");
}

void DELETE_RECORD(const std::string &table, QWidget *window, const QString &gridName, int column)
{
    QTableWidget *grid = findGrid(window, gridName);
    const int row = grid ? grid->currentRow() : -1;
    // Unlike SQLDELETE_RECORD, this also requires a selected item, not just a current row.
    if (!grid || row < 0 || grid->selectedItems().isEmpty()) {
        ui::MSGBOX("Válassz tételt!");
        return;
    }
    const QString id = cellText(grid, row, 0);
    bool numeric = false;
    // A blank or non-numeric Id leaves numeric false. That is only checked after the user has
    // confirmed.
    const double idNumber = trim(id.toStdString()).empty() ? 0 : id.trimmed().toDouble(&numeric);
    if (!ui::QUESTION("Törlöd: " + id + "  " + cellText(grid, row, column - 1) + "???"))
        return;
    if (!numeric) {
        ui::MSGBOX("Válassz tételt!");
        return;
    }
    // The Id is rewritten through NUMTEXT, so padding around it does not reach the statement.
    if (deleteWhere(table, "Id = " + NUMTEXT(idNumber)))
        dropRow(grid, row);
}

void SQLDELETE_RECORD(const std::string &table, QWidget *window, const QString &gridName, int column,
                      const std::string &keyColumn)
{
    QTableWidget *grid = findGrid(window, gridName);
    const int row = grid ? grid->currentRow() : -1;
    if (!grid || row < 0) {
        ui::MSGBOX("Válassz tételt!");
        return;
    }
    const QString key = cellText(grid, row, 0);
    if (!ui::QUESTION("Törlöd: " + key + "  " + cellText(grid, row, column - 1) + "?"))
        return;
    // The key is trimmed and quoted as text, and matched against the column named by the caller.
    if (deleteWhere(table, keyColumn + " = " + sqlQuote(trim(key.toStdString()))))
        dropRow(grid, row);
}

void SQL_BROWSE(const std::string &table)
{
    QDialog win;
    win.setObjectName("Win_1");
    win.setWindowTitle("Szerkeszt");
    win.resize(1000, 600);
    auto *layout = new QVBoxLayout(&win);
    auto *frame = new QGroupBox("Adatok", &win);
    auto *frameLayout = new QVBoxLayout(frame);
    auto *grid = new QTableWidget(frame);
    grid->setObjectName("Grid_Data");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked);
    frameLayout->addWidget(grid);
    auto *deleteButton = new QPushButton("Sort töröl", &win);
    deleteButton->setObjectName("Bt_Torol");
    auto *status = new QStatusBar(&win);
    auto *statement = new QLabel(status);
    statement->setObjectName("Status_1");
    auto *records = new QLabel(status);
    records->setObjectName("Status_2");
    records->setFixedWidth(200);
    status->addWidget(statement, 1);
    status->addPermanentWidget(records);
    layout->addWidget(frame, 1);
    layout->addWidget(deleteButton);
    layout->addWidget(status);

    // The query is limited to the first kMaxRows rows.
    const std::string select = "select * from " + table + " limit 0," + std::to_string(kMaxRows);
    statement->setText(QString::fromStdString(select));
    Result r = SQL(select);

    std::vector<BrowseColumn> columns;
    grid->setColumnCount(r.FCOUNT());
    for (int i = 1; i <= r.FCOUNT(); ++i) {
        const QString name = QString::fromStdString(r.FIELDNAME(i));
        columns.push_back({name, r.FIELDTYPE(i)});
        grid->setHorizontalHeaderItem(i - 1, new QTableWidgetItem(name));
        // Columns get 6 px per character of the wider of FIELDLEN and the name, capped at 250.
        // FIELDLEN 10 gives 60 px; FIELDLEN 100 gives 250 px.
        grid->setColumnWidth(i - 1, std::min(250, 6 * std::max(r.FIELDLEN(i), int(name.size()))));
        if (isSecretColumn(name))
            grid->setItemDelegateForColumn(i - 1, new SecretDelegate(grid));
    }
    for (long n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        // Rows with a blank first field are skipped, so every shown row has a first cell to use as
        // the Id.
        if (trim(AUTOCONVERT(row.FIELDGET(1))).empty())
            continue;
        const int at = grid->rowCount();
        grid->insertRow(at);
        for (int c = 1; c <= r.FCOUNT(); ++c) {
            const QString text = QString::fromStdString(AUTOCONVERT(row.FIELDGET(c)));
            auto *item = new QTableWidgetItem;
            if (isSecretColumn(columns[size_t(c - 1)].name)) {
                item->setData(Qt::UserRole, text.trimmed());
                // The mask appears only for a non-empty secret, so an empty one shows blank.
                item->setText(text.trimmed().isEmpty() ? QString() : kMask);
            } else {
                item->setText(text);
            }
            const char kind = columns[size_t(c - 1)].kind;
            // C and M columns align left; every other kind aligns right.
            item->setTextAlignment(Qt::AlignVCenter | (kind == 'C' || kind == 'M' ? Qt::AlignLeft : Qt::AlignRight));
            // The first column and any column named id are read-only, since the first cell keys
            // every UPDATE and DELETE.
            if (c == 1 || columns[size_t(c - 1)].name.compare("id", Qt::CaseInsensitive) == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(at, c - 1, item);
        }
    }
    records->setText(QString("Rekord: %1").arg(grid->rowCount()));

    // While a cell is current, the label shows its 1-based row in place of the row total.
    QObject::connect(grid, &QTableWidget::currentCellChanged, [records](int row, int, int, int) {
        records->setText(QString(" Rekord: %1").arg(row + 1));
    });
    QObject::connect(grid, &QTableWidget::itemDoubleClicked, [](QTableWidgetItem *item) {
        item->setBackground(kEditing);
    });
    // The lambda captures locals by reference. This holds because the grid and its connections
    // live only while EXEC runs inside this function.
    QObject::connect(grid, &QTableWidget::itemChanged, [&](QTableWidgetItem *item) {
        // Column 0 holds the key and is never updated.
        if (item->column() == 0)
            return;
        // columns was filled in grid column order, so the grid column indexes it directly.
        const BrowseColumn &col = columns[size_t(item->column())];
        const bool secret = isSecretColumn(col.name);
        const QString value = secret ? item->data(Qt::UserRole).toString() : item->text();
        if (secret && item->text() != kMask && !value.isEmpty()) {
            // The masked text was replaced by the edit: keep the value aside, show the mask again.
            QSignalBlocker block(grid);
            item->setText(kMask);
        }
        const std::string update = updateStatement(table, col, value, cellText(grid, item->row(), 0));
        Result u = SQL(update);
        // For secret columns, the status line shows the update with the value masked, not the
        // statement with the literal.
        statement->setText(secret ? QStringLiteral("UPDATE %1 SET %2 = ••••••").arg(QString::fromStdString(table), col.name)
                                  : QString::fromStdString(update));
        // A failed update is only reported. The grid keeps the edited text.
        if (u.NETERR())
            ui::MSGBOX(QString::fromStdString("SQL hiba: " + u.errorText()), "Hiba", ui::Icon::Error);
        // The blocker keeps the background reset from firing itemChanged again and sending a
        // second UPDATE.
        QSignalBlocker block(grid);
        item->setBackground(QBrush());
    });
    // The confirmation shows the fifth column, index 4, next to the Id taken from the first cell.
    QObject::connect(deleteButton, &QPushButton::clicked, [&] { DELETE_RECORD(table, &win, "Grid_Data", 5); });
    ui::EXEC(win);
}

}  // namespace kelvos
