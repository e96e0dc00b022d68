// The server list editor "Form_Szerver" and its entry window "Szerver adatok".
#include "shell/szerverek.h"
#include "shell/dialogbutton.h"

#include "data/globals.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "shell/login.h"
#include "shell/rendszer.h"
#include "shell/start.h"
#include "shell/szerverek_tabla.h"
#include "shell/windowcolours.h"

#include <QDialog>
#include <QMainWindow>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace kelvos {

namespace {

// kColumns is the column count; it sizes the text array and the loops as well as the grid.
enum Column { kId, kName, kHost, kDatabase, kUser, kPassword, kColumns };

QTableWidget *serverGrid(QDialog &win)
{
    return win.findChild<QTableWidget *>("GridSzerver");
}

// Rereads the whole server table on each call and rebuilds the grid from it. The password column
// shows masked text, and the entry's record number is stored on the Id cell so a selection can be
// traced back to its entry.
void SZERVERGRIDFRISSIT(QDialog &win)
{
    QTableWidget &grid = *serverGrid(win);
    const std::vector<ServerEntry> entries = readServerTable();
    grid.setRowCount(0);
    grid.setRowCount(int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const ServerEntry &e = entries[i];
        const std::string texts[kColumns] = {e.id, e.name, e.host, e.database, e.user, e.password};
        for (int c = 0; c < kColumns; ++c) {
            const QString text = QString::fromStdString(texts[c]);
            auto *item = new QTableWidgetItem(c == kPassword ? maskedSecret(text) : text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid.setItem(int(i), c, item);
        }
        grid.item(int(i), kId)->setData(Qt::UserRole, e.record);
    }
}

// Looks the selection up by its record number in a fresh read of the table rather than trusting
// the grid's texts, so the entry returned reflects the file's current content; nullopt when
// nothing is selected or that record is gone.
std::optional<ServerEntry> selectedEntry(QDialog &win)
{
    QTableWidget &grid = *serverGrid(win);
    const int row = grid.currentRow();
    if (row < 0 || grid.selectedItems().isEmpty())
        return std::nullopt;
    const int record = grid.item(row, kId)->data(Qt::UserRole).toInt();
    for (const ServerEntry &e : readServerTable())
        if (e.record == record)
            return e;
    return std::nullopt;
}

// One line of the entry window; value is a pointer to the ServerEntry field it edits, so
// entryWindow and typedEntry loop over the same table to fill and to read the form.
struct EntryField {
    const char *prompt, *name, *hint;
    int width;
    std::string ServerEntry::*value;
};

const EntryField kEntryFields[] = {
    {"Szerver neve:", "Text_SzerverNev", "15 karakter", 15, &ServerEntry::name},
    {"Szerver Ip címe:", "Text_SzerverIp", "15 karakter", 15, &ServerEntry::host},
    {"Adatbázis neve:", "Text_Adatbazis", "20 karakter", 20, &ServerEntry::database},
    {"User:", "Text_User", "20 karakter", 20, &ServerEntry::user},
    {"Jelszava", "Text_Jelszo", "20 karakter", 20, &ServerEntry::password},
};

// Works on a copy, keeping id and record of the original while the five typed fields replace the
// rest; each lookup by object name relies on entryWindow having created that box.
ServerEntry typedEntry(QDialog &form, ServerEntry entry)
{
    for (const EntryField &f : kEntryFields)
        entry.*f.value = form.findChild<QLineEdit *>(QString::fromLatin1(f.name))->text().toStdString();
    return entry;
}

// saveServerEntry returns an empty text on success; any other text is shown and the form stays
// open for correction.
void ONCLICK_OK(QDialog &form, const ServerEntry &entry)
{
    const QString problem = saveServerEntry(typedEntry(form, entry));
    if (!problem.isEmpty()) {
        ui::MSGBOX(problem, QStringLiteral("Hiba"), ui::Icon::Warning);
        return;
    }
    form.accept();
}

// The five-field window "Szerver adatok"; true when the entry was saved.
bool entryWindow(QDialog &owner, const ServerEntry &entry)
{
    QDialog form(&owner);
    form.setObjectName("SzerverAdatok");
    form.setWindowTitle(QStringLiteral("Szerver adatok"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Each field gets its label, a line edit limited to the field's width and a hint, in the order
    // of kEntryFields.
    for (const EntryField &f : kEntryFields) {
        auto *box = new QLineEdit(QString::fromStdString(entry.*f.value), &form);
        box->setObjectName(QString::fromLatin1(f.name));
        box->setMaxLength(f.width);
        if (f.value == &ServerEntry::password)
            box->setEchoMode(QLineEdit::Password);
        grid->addWidget(new QLabel(QString::fromUtf8(f.prompt), &form), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(f.hint), &form), row, 2);
        ++row;
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName("Bt_Ok");
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &form);
    cancel->setObjectName("Bt_Megsem");
    // The entry is captured by reference, which holds because the form is modal and finishes
    // before the caller's entry goes out of scope.
    QObject::connect(ok, &QPushButton::clicked, &form, [&form, &entry] { ONCLICK_OK(form, entry); });
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&form);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    DEFAULTBUTTON(form, ok);
    // Cancelling shows "Megszakítva" and returns false, so the caller skips the refresh.
    if (ui::EXEC(form) == QDialog::Accepted)
        return true;
    ui::MSGBOX(QStringLiteral("Megszakítva"), QStringLiteral("Üzenet"));
    return false;
}

void refreshAll(QDialog &win)
{
    // Both refreshes run after each save and each delete attempt, so the grid and
    // SZERVERLISTAFRISSIT follow the file together.
    SZERVERGRIDFRISSIT(win);
    SZERVERLISTAFRISSIT();
}

// "UJ" for a new entry, anything else edits the selected one.
void SZERVER_FEL(QDialog &win, const QString &mode)
{
    // A default-constructed entry stands for a new server; any mode other than "UJ" starts from
    // the selected one.
    ServerEntry entry;
    if (mode != "UJ") {
        const std::optional<ServerEntry> selected = selectedEntry(win);
        if (!selected) {
            ui::MSGBOX(QStringLiteral("Válasszon szervert!"));
            return;
        }
        entry = *selected;
    }
    if (entryWindow(win, entry))
        refreshAll(win);
}

void SZERVER_DEL(QDialog &win)
{
    const std::optional<ServerEntry> selected = selectedEntry(win);
    if (!selected) {
        ui::MSGBOX(QStringLiteral("Válasszon szervert!"));
        return;
    }
    if (!ui::QUESTION("Biztosan törli: " + QString::fromStdString(selected->name) + " ?"))
        return;
    // A failed delete only warns; the refresh below runs either way and shows the table as it is.
    if (!deleteServerEntry(selected->record))
        ui::MSGBOX(QStringLiteral("A szerver listát nem sikerült zárolni, a törlés nem történt meg!"),
                   QStringLiteral("Hiba"), ui::Icon::Warning);
    refreshAll(win);
}

// Asks for the password with masked input; cancelling, an empty configured master password or a
// mismatch all give the same error and false, so with an empty master password nothing typed is
// accepted.
bool masterPasswordGiven()
{
    const QString master = serverListMasterPassword();
    const std::optional<QString> typed =
        ui::INPUTBOX(QStringLiteral("Kérem a jelszót:"), QStringLiteral("Jelszó kontroll"), QString(), true);
    if (typed && !master.isEmpty() && *typed == master)
        return true;
    ui::MSGBOX(QStringLiteral("Hibás a jelszó!"));
    return false;
}

const QString kMasterPasswordKey = QStringLiteral("serverlist/master_password");

}  // namespace

QString serverListMasterPassword()
{
    return installSetting(kMasterPasswordKey, QStringLiteral("szerverlista"));
}

void setServerListMasterPassword(const QString &password)
{
    setInstallSetting(kMasterPasswordKey, password);
}

void SZERVEREK()
{
    // The password is checked before ensureServerTable, so a wrong password leaves the server
    // table untouched.
    if (!masterPasswordGiven())
        return;
    ensureServerTable();
    QDialog win(FOABLAK());
    win.setObjectName("Form_Szerver");
    win.setWindowTitle(QStringLiteral("Adatbázis szerver adatok"));
    win.resize(820, 360);
    paintWindow(win, G.CHATTER);

    auto *grid = new QTableWidget(0, kColumns, &win);
    grid->setObjectName("GridSzerver");
    grid->setHorizontalHeaderLabels({"Id", "Szervernév", "IP / Név", "Adatbázis", "User", "Jelszó"});
    const int widths[kColumns] = {45, 160, 120, 150, 150, 160};
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();

    QPushButton *add = dialogButton(win, QStringLiteral("Új"), "Bt_Uj");
    QPushButton *edit = dialogButton(win, QStringLiteral("Javít"), "Bt_Javit");
    QPushButton *remove = dialogButton(win, QStringLiteral("Törlés"), "Bt_Torles");
    QObject::connect(add, &QPushButton::clicked, &win, [&win] { SZERVER_FEL(win, QStringLiteral("UJ")); });
    QObject::connect(edit, &QPushButton::clicked, &win, [&win] { SZERVER_FEL(win, QStringLiteral("JAVIT")); });
    // A double-click on a row edits it, the same as Javít.
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &win, [&win] { SZERVER_FEL(win, QStringLiteral("JAVIT")); });
    QObject::connect(remove, &QPushButton::clicked, &win, [&win] { SZERVER_DEL(win); });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, edit, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(&win);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    // Filled before the modal loop, so the window opens showing the current server table.
    SZERVERGRIDFRISSIT(win);
    ui::EXEC(win);
}

}  // namespace kelvos
