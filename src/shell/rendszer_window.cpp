// The settings register window "Rendszer" of one group and its edit form "WRend".
#include "data/eventlog.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "shell/dialogbutton.h"
#include "shell/rendszer.h"
#include "shell/start.h"
#include "shell/windowcolours.h"

#include <QDialog>
#include <QMainWindow>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// Column order of the grid: fillRows sets items at these indexes and selectedSetting reads them
// back, so it must match the five header labels set in RENDSZER.
enum Column { kId, kGroup, kKey, kValue, kDescription };

// One row of the register as the form edits it.
struct Setting {
    QString id;  // empty for a new row
    QString key, value, description;
};

// Finds the grid by the object name "Grid1" set in RENDSZER; callers dereference the result
// unchecked, so they work only on a window built there.
QTableWidget *registerGrid(QDialog &win)
{
    return win.findChild<QTableWidget *>("Grid1");
}

// Items are read-only so that every change goes through the form WRend and its save path rather
// than in-cell editing; the grid takes ownership on setItem.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Rebuilds the grid from the rows of one group in id order, reading results 1-based from 1 to
// LASTREC; returns whether the group had any row, which GRIDFILL_RENDSZER uses to decide on
// seeding group 1.
bool fillRows(QTableWidget &grid, int group)
{
    Result r = SQL("Select id, Csoport, Azonositonev, Ertek, Leiras from rendszer where Csoport="
                   + std::to_string(group) + " ORDER BY id");
    // Clearing first means a refill after a save or delete leaves no stale rows behind.
    grid.setRowCount(0);
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const QString key = QString::fromStdString(HU_WIN(row.FIELDGET("Azonositonev")));
        const QString value = QString::fromStdString(HU_WIN(row.FIELDGET("Ertek")));
        const int n = grid.rowCount();
        grid.insertRow(n);
        grid.setItem(n, kId, cell(QString::number(row.FIELDGET("id").integer())));
        grid.setItem(n, kGroup, cell(QString::number(row.FIELDGET("Csoport").integer())));
        grid.setItem(n, kKey, cell(key));
        // A secret is shown masked; the form edits the value itself.
        QTableWidgetItem *shown = cell(isSecretSetting(group, key) ? maskedSecret(value) : value);
        // The real value is kept in UserRole while the cell text may be masked, so selectedSetting
        // can hand the unmasked value to the form.
        shown->setData(Qt::UserRole, value);
        grid.setItem(n, kValue, shown);
        grid.setItem(n, kDescription, cell(QString::fromStdString(HU_WIN(row.FIELDGET("Leiras")))));
    }
    return r.LASTREC() > 0;
}

// Group 1 without rows gets the company and counter keys with empty values.
void GRIDFILL_RENDSZER(QDialog &win, int group)
{
    QTableWidget &grid = *registerGrid(win);
    // Returns when rows were found or the group is not 1, so only an empty group 1 is seeded; for
    // example group 2 without rows stays empty, while group 1 without rows gets the eight keys
    // below.
    if (fillRows(grid, group) || group != 1)
        return;
    // Each insert sets only the group and the key, leaving value and description to the table; the
    // early return above keeps these keys from being inserted into a group that already has rows.
    for (const char *key : {"CegNev", "CegCim", "CegAdoSzam", "CegBankSzla", "CegEmail", "CegTel", "SzamlaSzam",
                            "BizSzam"})
        SQL("INSERT INTO rendszer (Csoport, Azonositonev) VALUES (1, " + sqlQuote(key) + ") ");
    // Reads the group again so the freshly inserted rows appear in the grid.
    fillRows(grid, group);
}

// The selected row as a setting; nothing selected gives an empty id.
Setting selectedSetting(QDialog &win)
{
    QTableWidget &grid = *registerGrid(win);
    const int row = grid.currentRow();
    // Both a current row and a selection are required, since the current row can stay set after
    // the selection is cleared; either missing gives a default Setting whose empty id callers
    // treat as nothing selected.
    if (row < 0 || grid.selectedItems().isEmpty())
        return {};
    // The value comes from UserRole rather than the cell text, so a masked secret reaches the edit
    // form unmasked.
    return {grid.item(row, kId)->text(), grid.item(row, kKey)->text(),
            grid.item(row, kValue)->data(Qt::UserRole).toString(), grid.item(row, kDescription)->text()};
}

// Adds one labelled line edit, capped at 1000 characters; its object name is what ONCLICK_MENTEM
// looks it up by, so the names here and there must agree.
QLineEdit *formLine(QDialog &form, QFormLayout &fields, const QString &label, const char *name, const QString &text)
{
    auto *box = new QLineEdit(text, &form);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(1000);
    fields.addRow(label, box);
    return box;
}

// Inserts when the setting has no id, otherwise updates the row with that id; only the key is
// trimmed, value and description are stored as typed. Returns false after a message on any
// database error, which keeps the form open.
bool saveSetting(int group, const Setting &s)
{
    const std::string key = sqlQuote(s.key.trimmed().toStdString());
    const std::string value = sqlQuote(s.value.toStdString());
    const std::string description = sqlQuote(s.description.toStdString());
    Result r = s.id.isEmpty()
                   ? SQL("INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) VALUES ( " + std::to_string(group)
                         + ", " + key + ", " + value + ", " + description + ") ")
                   : SQL("UPDATE rendszer SET Azonositonev = " + key + ", Ertek=" + value + ", Leiras= " + description
                         + " WHERE Id = " + std::to_string(s.id.toLongLong()));
    // Each key exists once in a group (a unique key of the table): a second
    // "SzamlaSzam" would restart the numbering.
    constexpr unsigned kDuplicateKey = 1062;
    // The duplicate-key error is tested before the general one so that it gets its own message
    // instead of the server's error text.
    if (r.NETERR() && r.errorNumber() == kDuplicateKey) {
        ui::MSGBOX(QStringLiteral("Ez az azonosító ebben a csoportban már létezik!"), QStringLiteral("Hiba"),
                   ui::Icon::Error);
        return false;
    }
    if (r.NETERR()) {
        ui::MSGBOX("A mentés nem sikerült! " + QString::fromStdString(r.errorText()), QStringLiteral("Hiba"),
                   ui::Icon::Error);
        return false;
    }
    return true;
}

// Reads the three line edits by object name; a blank key or value shows a message and puts the
// focus on that field. Only a successful save accepts the form, which is what makes WREND return
// true.
void ONCLICK_MENTEM(QDialog &form, int group, const QString &id)
{
    auto *key = form.findChild<QLineEdit *>("Text_Azonosito");
    auto *value = form.findChild<QLineEdit *>("Text_Ertek");
    auto *description = form.findChild<QLineEdit *>("Text_Leiras");
    if (key->text().trimmed().isEmpty()) {
        ui::MSGBOX(QStringLiteral("Hiányzó azonosító!"), QStringLiteral("Hiba"));
        key->setFocus();
        return;
    }
    if (value->text().trimmed().isEmpty()) {
        ui::MSGBOX(QStringLiteral("Hiányzó érték!"), QStringLiteral("Hiba"));
        value->setFocus();
        return;
    }
    // The key is passed untrimmed because saveSetting trims it; the value goes as typed, so
    // leading spaces of a value are kept even though an all-blank value is refused above.
    if (saveSetting(group, {id, key->text(), value->text(), description->text()}))
        form.accept();
}

// The edit form "WRend": a new row when the setting has no id.
bool WREND(QDialog &owner, int group, const Setting &s)
{
    // The form lives on the stack and is destroyed when WREND returns, taking its child widgets
    // and connections with it.
    QDialog form(&owner);
    form.setObjectName("WRend");
    form.setWindowTitle(QStringLiteral("Rendszer"));
    form.resize(560, 200);
    auto *fields = new QFormLayout;
    QLineEdit *key = formLine(form, *fields, QStringLiteral("Azonosító neve"), "Text_Azonosito", s.key);
    QLineEdit *value = formLine(form, *fields, QStringLiteral("Azonosító értéke"), "Text_Ertek", s.value);
    formLine(form, *fields, QStringLiteral("Leírás"), "Text_Leiras", s.description);
    // A secret is edited without being shown, whichever key it is typed under.
    auto mask = [group, key, value] {
        value->setEchoMode(isSecretSetting(group, key->text()) ? QLineEdit::Password : QLineEdit::Normal);
    };
    mask();
    QObject::connect(key, &QLineEdit::textChanged, &form, mask);

    auto *save = new QPushButton(QStringLiteral("Mentem"), &form);
    save->setObjectName("Bt_Mentem");
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &form);
    cancel->setObjectName("Bt_Megsem");
    // The id is captured by value because the Setting may be a temporary, as the empty {} passed
    // by ONCLICK_UJ is.
    QObject::connect(save, &QPushButton::clicked, &form, [&form, group, id = s.id] { ONCLICK_MENTEM(form, group, id); });
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    // An auto-default button becomes the dialog's default while it has focus; turning that off
    // keeps Enter from pressing Mégsem.
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *status = new QStatusBar(&form);
    status->setObjectName("StatusBar");
    // The status text shows after five spaces and tells apart a new row (empty id) from an edit.
    status->showMessage(QString(5, ' ') + (s.id.isEmpty() ? QStringLiteral("Új felvitel") : QStringLiteral("Módosítás")));
    auto *layout = new QVBoxLayout(&form);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(status);
    DEFAULTBUTTON(form, save);  // Enter in "Leírás" saves
    // Accepted only through ONCLICK_MENTEM after a successful save; Mégsem or closing the window
    // gives false.
    return ui::EXEC(form) == QDialog::Accepted;
}

// The grid is refilled only when the form saved something.
void ONCLICK_UJ(QDialog &win, int group)
{
    if (WREND(win, group, {}))
        GRIDFILL_RENDSZER(win, group);
}

void ONCLICK_MODOSIT(QDialog &win, int group)
{
    const Setting s = selectedSetting(win);
    if (s.id.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válaszd ki a szerkesztendő sort!"), QStringLiteral("Hiba"));
        return;
    }
    if (WREND(win, group, s))
        GRIDFILL_RENDSZER(win, group);
}

// After confirmation deletes the selected row by id and refills the grid whatever the outcome of
// the DELETE.
void ONCLICK_TOROL(QDialog &win, int group)
{
    const Setting s = selectedSetting(win);
    if (s.id.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válaszd ki a törlendő sort!"), QStringLiteral("Hiba"));
        return;
    }
    if (!ui::QUESTION("Biztosan törli a [" + s.key + "] sort ?"))
        return;
    SQL("DELETE From rendszer WHERE id= " + std::to_string(s.id.toLongLong()));
    GRIDFILL_RENDSZER(win, group);
}

}  // namespace

// The opening is logged before the access check, so refused attempts are logged too; the window
// opens only after a sudo confirmation or for the login "admin". The group text is trimmed and
// parsed, and text that is not a number gives group 0.
void RENDSZER(const QString &groupText)
{
    ESEMENYNAPLO("Rendszer", "Rendszer adatok ablak betöltése");
    if (!G.LSUDO && G.AUSER.login != "admin")
        return;
    const int group = groupText.trimmed().toInt();

    // The button lambdas capture this dialog by reference, which holds because it lives until the
    // modal EXEC returns.
    QDialog win(FOABLAK());
    win.setObjectName("Rendszer");
    win.setWindowTitle(QStringLiteral("Rendszer paraméterek"));
    win.resize(961, 441);
    paintWindow(win, G.AHATTERSZIN);

    auto *grid = new QTableWidget(0, 5, &win);
    grid->setObjectName("Grid1");
    grid->setHorizontalHeaderLabels({"Id", "Csoport", "Azonosító Neve", "Értéke", "Leírás"});
    const int widths[] = {50, 75, 150, 300, 200};
    for (int c = 0; c < 5; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();

    QPushButton *add = dialogButton(win, QStringLiteral("Új"), "Bt_Uj");
    QPushButton *edit = dialogButton(win, QStringLiteral("Módosít"), "Bt_Modosit");
    QPushButton *remove = dialogButton(win, QStringLiteral("Töröl"), "Bt_Torol");
    QObject::connect(add, &QPushButton::clicked, &win, [&win, group] { ONCLICK_UJ(win, group); });
    QObject::connect(edit, &QPushButton::clicked, &win, [&win, group] { ONCLICK_MODOSIT(win, group); });
    // A double-click does the same as Módosít; row selection makes the clicked row the current one
    // that selectedSetting reads.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &win, [&win, group] { ONCLICK_MODOSIT(win, group); });
    QObject::connect(remove, &QPushButton::clicked, &win, [&win, group] { ONCLICK_TOROL(win, group); });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, edit, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    // Filled before the modal loop starts, so the window opens with the group's rows, or with the
    // seeded keys for an empty group 1.
    GRIDFILL_RENDSZER(win, group);
    ui::EXEC(win);
}

}  // namespace kelvos
