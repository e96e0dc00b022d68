/*
 * Runs the register of street types stored in koztertip: a grid filtered by name as the search box
 * changes, with its own button row above it. A double click on the first column returns that row
 * as the choice. A double click on the last column deletes the row after a reference check and a
 * confirmation, and on any other column it opens the edit form. "Új tétel" opens the same form for
 * a new row. After a save the grid is refilled and the saved row, or the last row for a new one,
 * is selected. KOZT_TIPUS fills a Register, builds it with REGISTER_WINDOW and returns the result
 * of REGISTER_EXEC.
 */
#include "desk/kozt_tipus.h"

#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace kelvos {

namespace {

// Must match the order of reg.columns and of the four texts reg.cells returns.
enum Column { Valaszt, Id, Megnevezes, Torol };

// An empty search lists every row. There is no ORDER BY, so the rows come in the order the
// database gives.
std::string GRIDFILL_KOZT_TIPUS(const QString &search)
{
    std::string sql = "Select CAST(ktid AS CHAR) as Id, ktnev from koztertip ";
    if (!search.isEmpty())
        sql += "where ktnev LIKE " + likeContains(search);
    return sql;
}

// The fixed texts drawn in red and blue, the row of `id` (or the last one) selected.
void afterFill(QTableWidget *grid, const QString &id)
{
    // Every cell is coloured: the first column red, all other columns blue, ids and names
    // included.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->item(r, c)->setForeground(c == Valaszt ? Qt::red : Qt::blue);
    // An empty id, as after a new row, or an id not in the grid selects the last row.
    if (id.isEmpty() || !selectRowWith(grid, Id, id))
        selectGridRow(grid, grid->rowCount() - 1);
}

// A row whose id cell is not a number is ignored. REFERENCED checks the register's references and
// returns a reason when the type is in use. On success only that grid row is removed, with no
// refill.
void ONCLICK_TOROL_KOZT_TIPUS(Register &reg, int row)
{
    double id = 0;
    if (!numberIn(gridText(reg.grid, row, Id), id))
        return;
    const QString name = gridText(reg.grid, row, Megnevezes).trimmed();
    const QString why = REFERENCED(reg.references, id, name.toStdString());
    if (!why.isEmpty()) {
        ui::MSGBOX(why);
        return;
    }
    if (!ui::QUESTION("Törlöd: " + name))
        return;
    if (SQL("DELETE FROM koztertip WHERE ktid = " + NUMTEXT(id)).NETERR())
        return;
    reg.grid->removeRow(row);
    // Selects the row above the deleted one, or row 0 when the first row was deleted.
    selectGridRow(reg.grid, std::max(0, row - 1));
}

// Returns the id to select after the save ("" for the last row), or nothing when not saved.
std::optional<QString> KOZT_TIPUS_FORM(int row, const QTableWidget *grid)
{
    double id = 0;
    // No row, or an id cell that is not a number, opens the form for a new row.
    const bool isNew = row < 0 || !numberIn(gridText(grid, row, Id), id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "T1", isNew ? QString() : QString::fromStdString(NUMTEXT(id)));
    QLineEdit *name = formLine(form, "Megnevezés", "T2", 20);
    if (!isNew)
        name->setText(QString::fromStdString(
            SQL("Select CAST(ktid AS CHAR) as Id, ktnev from koztertip WHERE ktid = " + NUMTEXT(id)).GETROW(1).text("ktnev")));
    formRequire(form, name, "A név nem lehet üres!");
    chainEnter({name}, {name});

    // Set only by the Ok handler. Closing the form any other way gives nullopt and no refill.
    bool saved = false;
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        saved = saveRow("koztertip", {{"ktnev", trimmedText(name)}}, isNew ? std::string() : "ktid= " + NUMTEXT(id));
        if (saved)
            window.accept();
    });
    execForm(form, name);
    if (!saved)
        return std::nullopt;
    // A new row gives an empty id, so afterFill then selects the last row.
    return isNew ? QString() : QString::fromStdString(NUMTEXT(id));
}

}  // namespace

QStringList KOZT_TIPUS()
{
    // Declared before `reg`, so it is still alive whenever afterFill or edit runs.
    QString selectId;  // the row to select after a fill; outlives the window
    Register reg;
    reg.windowName = "Form_TCsop";
    reg.title = "Közterület típusok";
    reg.table = "koztertip";
    reg.columns = {{"Választ", 60}, {"Id", 60}, {"Megnevezés", 150}, {"Töröl", 60}};
    reg.searchCaption = "Névre keres:";
    reg.searchOnChange = true;
    reg.buttons = false;
    reg.rowLimit = 0;
    // Read by REFERENCED when a row is deleted.
    reg.references = {{"streets", "kozterulet_tipusa", "utca", "", true}};
    reg.query = [&reg] { return GRIDFILL_KOZT_TIPUS(reg.search->text()); };
    reg.cells = [](Row &row) {
        return QStringList{"Választ", QString::fromStdString(row.text("Id")), QString::fromStdString(row.text("ktnev")),
                           "Töröl"};
    };
    reg.afterFill = [&reg, &selectId] { afterFill(reg.grid, selectId); };
    reg.edit = [&reg, &selectId](int row) {
        if (const auto saved = KOZT_TIPUS_FORM(row, reg.grid)) {
            selectId = *saved;
            GRIDFILL(reg);
        }
    };
    REGISTER_WINDOW(reg);
    reg.grid->setSelectionBehavior(QAbstractItemView::SelectItems);

    QDialog *w = reg.window.get();
    auto *top = new QHBoxLayout;
    QPushButton *add = makeButton(w, "Bt_Uj", "Új tétel");
    QPushButton *quit = makeButton(w, "Bt_Kilep", "ESC Kilép");
    top->addWidget(add);
    top->addWidget(quit);
    top->addStretch();
    // Puts the button row above everything REGISTER_WINDOW laid out, and the hint below it.
    auto *layout = qobject_cast<QVBoxLayout *>(w->layout());
    layout->insertLayout(0, top);
    layout->addWidget(new QLabel("Dupla kattintás: JAVÍT!", w));

    QObject::connect(add, &QPushButton::clicked, w, [&reg] { reg.edit(-1); });
    QObject::connect(quit, &QPushButton::clicked, w, &QDialog::reject);
    // The action depends on the column clicked: the first column chooses, the last deletes, any
    // other edits.
    QObject::connect(reg.grid, &QTableWidget::cellDoubleClicked, w, [&reg](int row, int column) {
        if (column == Valaszt) {
            reg.result = {gridText(reg.grid, row, Id).trimmed(), gridText(reg.grid, row, Megnevezes).trimmed()};
            reg.window->accept();
        } else if (column == Torol) {
            ONCLICK_TOROL_KOZT_TIPUS(reg, row);
        } else {
            reg.edit(row);
        }
    });
    return REGISTER_EXEC(reg);
}

}  // namespace kelvos
