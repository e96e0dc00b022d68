/*
 * Builds and runs a generic record-list dialog described by a Register. REGISTER_WINDOW creates
 * the dialog, its grid, a search box and, if asked, two rows of standard buttons. REGISTER_EXEC
 * fills the grid from the register's query and runs the dialog, returning reg.result. The signal
 * lambdas capture the Register by reference, and the Register owns the dialog through reg.window.
 * Deletion is refused while REFERENCED counts rows pointing at the record, and Kiválaszt copies
 * cells of the chosen row into reg.result before accepting.
 */
#include "desk/register.h"

#include "data/gridprint.h"
#include "data/sqlbrowse.h"
#include "data/sqlfunc.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvos {

namespace {

QStringList cellsInOrder(Row &row, const std::vector<GridColumn> &columns)
{
    QStringList cells;
    // Fields are read by 1-based number in column order, so field c + 1 fills grid column c, each
    // formatted by cellOf with that column's shown setting.
    for (int c = 0; c < int(columns.size()); ++c)
        cells << cellOf(row.FIELDGET(c + 1), columns[size_t(c)].shown);
    return cells;
}

int gridWidth(const std::vector<GridColumn> &columns)
{
    int width = 0;
    // Summing the column widths gives the grid's natural width, which REGISTER_WINDOW uses to size
    // the dialog.
    for (const GridColumn &c : columns)
        width += c.width;
    return width;
}

std::string likeEscaped(const QString &text)
{
    std::string out;
    // Backslash, % and _ get a backslash in front so they match literally in LIKE: "50%_x" becomes
    // "50\%\_x". The text is scanned byte by byte as UTF-8, and multi-byte characters pass
    // unchanged because none of their bytes equal these ASCII codes.
    for (char c : text.toStdString()) {
        if (c == '\\' || c == '%' || c == '_')
            out += '\\';
        out += c;
    }
    return out;
}

void addStandardButtons(Register &reg)
{
    reg.buttonRow1 = new QHBoxLayout;
    reg.buttonRow2 = new QHBoxLayout;
    QDialog *w = reg.window.get();
    const auto add = [w](QHBoxLayout *row, const char *name, const QString &caption) {
        QPushButton *b = makeButton(w, name, caption);
        row->addWidget(b);
        return b;
    };
    // Új calls edit with row -1, while Szerkeszt and a double click pass the selected row.
    QObject::connect(add(reg.buttonRow1, "Bt_1", "Új"), &QPushButton::clicked, w, [&reg] { reg.edit(-1); });
    QObject::connect(add(reg.buttonRow1, "Bt_2", "Szerkeszt"), &QPushButton::clicked, w,
                     [&reg] { ONCLICK_SZERKESZT(reg); });
    QObject::connect(add(reg.buttonRow1, "Bt_3", "Töröl"), &QPushButton::clicked, w, [&reg] { ONCLICK_TOROL(reg); });
    // Bezár rejects the dialog without touching reg.result, so REGISTER_EXEC returns it as it was.
    QObject::connect(add(reg.buttonRow1, "Bt_4", "Bezár"), &QPushButton::clicked, w, &QDialog::reject);
    QObject::connect(add(reg.buttonRow2, "Bt_5", "Excelbe"), &QPushButton::clicked, w,
                     [&reg] { GRID_TOEXCEL(reg.window.get(), reg.grid->objectName(), reg.window->windowTitle()); });
    QObject::connect(add(reg.buttonRow2, "Bt_6", "OpenOffice-ba"), &QPushButton::clicked, w,
                     [&reg] { GRID_TOOPENOFFICE(reg.window.get(), reg.grid->objectName()); });
    QObject::connect(add(reg.buttonRow2, "Bt_7", "Nyomtat"), &QPushButton::clicked, w,
                     [&reg] { GRID_NYOMTAT(reg.window->windowTitle(), reg.window.get(), reg.grid->objectName()); });
    QObject::connect(add(reg.buttonRow2, "Bt_8", "Kiválaszt"), &QPushButton::clicked, w,
                     [&reg] { ONCLICK_KIVALASZT(reg); });
}

}  // namespace

void REGISTER_WINDOW(Register &reg)
{
    // A new dialog replaces any earlier one held in reg.window.
    reg.window = std::make_unique<QDialog>();
    QDialog *w = reg.window.get();
    w->setObjectName(reg.windowName);
    w->setWindowTitle(reg.title);
    auto *layout = new QVBoxLayout(w);

    reg.grid = makeGrid(w, QStringLiteral("Grid1"), reg.columns);
    layout->addWidget(reg.grid, 1);

    reg.searchRow = new QHBoxLayout;
    reg.search = new QLineEdit(w);
    reg.search->setObjectName(QStringLiteral("cSearch"));
    reg.search->setMaxLength(40);
    reg.searchRow->addWidget(new QLabel(reg.searchCaption, w));
    reg.searchRow->addWidget(reg.search);
    reg.searchRow->addStretch();
    layout->addLayout(reg.searchRow);
    // searchOnChange decides whether the grid refills on every keystroke or only on Enter.
    if (reg.searchOnChange)
        QObject::connect(reg.search, &QLineEdit::textChanged, w, [&reg] { GRIDFILL(reg); });
    else
        QObject::connect(reg.search, &QLineEdit::returnPressed, w, [&reg] { GRIDFILL(reg); });

    if (reg.buttons) {
        addStandardButtons(reg);
        layout->addLayout(reg.buttonRow1);
        layout->addLayout(reg.buttonRow2);
        // A double click edits the clicked row, and only when the standard buttons exist.
        QObject::connect(reg.grid, &QTableWidget::cellDoubleClicked, w, [&reg](int row, int) { reg.edit(row); });
    }
    // The width is the column sum plus 40, but at least 500: widths 200, 300 and 100 give a
    // 640×520 dialog.
    w->resize(std::max(500, 40 + gridWidth(reg.columns)), 520);
}

QPushButton *REGISTER_BUTTON(Register &reg, QHBoxLayout *row, int position, const QString &name,
                             const QString &caption)
{
    QPushButton *button = makeButton(reg.window.get(), name, caption);
    // insertWidget places the button at that position among the row's existing buttons.
    row->insertWidget(position, button);
    return button;
}

QStringList REGISTER_EXEC(Register &reg)
{
    // The grid is filled before the dialog opens; EXEC returns when the dialog closes.
    GRIDFILL(reg);
    ui::EXEC(*reg.window);
    return reg.result;
}

void GRIDFILL(Register &reg)
{
    Result r = SQL(reg.query());
    reg.grid->setRowCount(0);
    // A positive rowLimit caps the rows shown, so a limit of 100 with 250 results shows 100; zero
    // or less shows them all. When set, reg.cells replaces the default column-order conversion.
    const long rows = reg.rowLimit > 0 ? std::min<long>(r.LASTREC(), reg.rowLimit) : r.LASTREC();
    for (long n = 1; n <= rows; ++n) {
        Row row = r.GETROW(n);
        addGridRow(reg.grid, reg.cells ? reg.cells(row) : cellsInOrder(row, reg.columns), reg.columns);
    }
    // When set, afterFill replaces the default of focusing the search box.
    if (reg.afterFill)
        reg.afterFill();
    else
        reg.search->setFocus();
}

void ONCLICK_SZERKESZT(Register &reg)
{
    const int row = selectedRow(reg.grid);
    if (row < 0) {
        ui::MSGBOX(QStringLiteral("Válassz sort"));
        return;
    }
    reg.edit(row);
}

void ONCLICK_TOROL(Register &reg)
{
    const int row = selectedRow(reg.grid);
    double id = 0;
    // rowId reads column 0 as a number, so a row without a numeric first cell is treated as no
    // selection.
    if (row < 0 || !rowId(reg.grid, row, id)) {
        ui::MSGBOX(QStringLiteral("Válassz tételt!"));
        return;
    }
    // nameColumn counts from 1, hence the - 1 for gridText; DELETE_RECORD receives it unchanged.
    const QString why = REFERENCED(reg.references, id, gridText(reg.grid, row, reg.nameColumn - 1).toStdString());
    if (!why.isEmpty()) {
        ui::MSGBOX(why);
        return;
    }
    DELETE_RECORD(reg.table, reg.window.get(), reg.grid->objectName(), reg.nameColumn);
}

void ONCLICK_KIVALASZT(Register &reg)
{
    const int row = selectedRow(reg.grid);
    if (row < 0) {
        // An empty pickMissing makes a missing selection silent.
        if (!reg.pickMissing.isEmpty())
            ui::MSGBOX(reg.pickMissing);
        return;
    }
    // mayPick, when set, can refuse the row before anything is picked.
    if (reg.mayPick && !reg.mayPick(row))
        return;
    QStringList picked;
    // Without pickColumns, the first reg.result.size() columns are taken, so the size of
    // reg.result before the click decides the count. A result preset with two entries picks
    // columns 0 and 1; an empty one picks nothing.
    if (reg.pickColumns.empty()) {
        for (int c = 0; c < reg.result.size(); ++c)
            picked << gridText(reg.grid, row, c).trimmed();
    } else {
        for (int c : reg.pickColumns)
            picked << gridText(reg.grid, row, c).trimmed();
    }
    reg.result = picked;
    // Accepting closes the dialog, and REGISTER_EXEC then returns the picked cells.
    reg.window->accept();
}

QString REFERENCED(const std::vector<Reference> &references, double id, const std::string &name)
{
    QStringList counts;
    for (const Reference &ref : references) {
        // byName compares the column with the quoted name, otherwise with the id as NUMTEXT;
        // ref.also is appended as written after the comparison.
        const std::string key = ref.byName ? sqlQuote(name) : NUMTEXT(id);
        Result r = SQL("SELECT COUNT(*) FROM " + ref.table + " WHERE " + ref.column + " = " + key + ref.also);
        // If any count fails, deletion is refused rather than allowed.
        if (r.NETERR())
            return QStringLiteral("Nem törölhető: a hivatkozások nem ellenőrizhetők.");
        const double count = r.GETROW(1).FIELDGET(1).num();
        if (count > 0)
            counts << QString::fromStdString(NUMTEXT(count)) + ' ' + ref.noun;
    }
    // An empty string means nothing refers to the record. Otherwise two references counting 3 and
    // 1 give "Nem törölhető: 3 <noun>, 1 <noun> hivatkozik rá."
    if (counts.isEmpty())
        return {};
    return QStringLiteral("Nem törölhető: ") + counts.join(QStringLiteral(", ")) + QStringLiteral(" hivatkozik rá.");
}

bool rowId(const QTableWidget *grid, int row, double &id)
{
    return numberIn(gridText(grid, row, 0), id);
}

std::string likePrefix(const QString &text)
{
    // The escaped text followed by %, quoted by sqlQuote, matches values that begin with the text.
    return sqlQuote(likeEscaped(text) + "%");
}

std::string likeContains(const QString &text)
{
    // With % on both sides the pattern matches the text anywhere in the value.
    return sqlQuote("%" + likeEscaped(text) + "%");
}

}  // namespace kelvos
