/*
 * Lists digital devices in a register window and edits them in a form. DIGITS fills a Register
 * with columns, a query closure, a cell builder and a fill callback, then opens its window and
 * adds three filters to the search row. The query closure turns the search text, the kind list and
 * the "Szabad" box into SQL, deviceCells turns each result row into the eight grid cells, and
 * afterFill reports the hit count. Editing a row or adding one goes through DIGITS_FORM, which
 * saves into "digits" and refills the grid.
 */
#include "desk/digits.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/box.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kelvos {

namespace {

// The third entry of reg.columns; the form reads the stored type name from it.
constexpr int kTypeColumn = 2;  // "Típus"

// The filter widgets live on the register window; they stay null until addFilters runs, and the
// query closure dereferences them.
struct DeviceFilters {
    QCheckBox *free = nullptr;
    QComboBox *kind = nullptr;
    QLabel *found = nullptr;
};

// "WHERE 1=1" lets every optional filter append with AND. Example: search "AB", kind "Összes",
// freeOnly true adds only the serial match and "provlocation_id=0".
std::string GRIDFILL_DIGITS(const QString &search, const QString &kind, bool freeOnly)
{
    std::string sql =
        "Select digits.id as Id, digits.provlocation_id as SzHelyId, cities.name as Varos, streets.name as Utca, "
        "provlocations.hsz as Hsz, digits.digit_type_id as BoxId, digit_types.name as Csoport, digits.serial as Serial, "
        "digits.l_mac as LMac, digits.d_mac as DMac, digits.ch_date as Beszerelve, digits.buy_date as Beszerezve "
        "from digits "
        "left join provlocations on digits.provlocation_id = provlocations.id "
        "left join cities on provlocations.city_id = cities.id "
        "left join streets on provlocations.street_id = streets.id "
        "left join digit_types on digits.digit_type_id = digit_types.id "
        "WHERE 1=1 ";
    // "Összes" is the list's first entry and means no kind filter, as does an empty text.
    if (!kind.isEmpty() && kind != "Összes")
        sql += " AND digit_types.type=" + sqlQuote(kind.toStdString()) + " ";
    if (!search.isEmpty())
        sql += " and digits.serial LIKE " + likeContains(search);
    // A device with location id 0 is not placed anywhere.
    if (freeOnly)
        sql += " and digits.provlocation_id=0 ";
    return sql + " Order By BoxId, Serial " + "LIMIT 300 ";
}

// Builds cells in reg.columns order: the id, then city, street and house number joined by spaces
// with empty parts left out ("Szeged", "", "12" gives "Szeged 12"), then type, serial, MACs and
// dates.
QStringList deviceCells(Row &row)
{
    QStringList place;
    for (const char *part : {"Varos", "Utca", "Hsz"})
        if (!row.text(part).empty())
            place << QString::fromStdString(row.text(part));
    QStringList cells = {cellOf(row.FIELDGET("Id"), Shown::Number), place.join(' ')};
    for (const char *column : {"Csoport", "Serial", "LMac", "DMac", "Beszerelve", "Beszerezve"})
        cells << cellOf(row.FIELDGET(column), Shown::Text);
    return cells;
}

// A date as typed, or NULL for an empty box.
Value typedDate(const QLineEdit *box)
{
    const std::string text = trimmedText(box);
    return text.empty() ? Value() : Value(text);
}

// A negative row means a new device; for an existing row the id must be readable from the grid or
// nothing opens.
void DIGITS_FORM(Register &reg, int row)
{
    double id = 0;
    const bool isNew = row < 0;
    if (!isNew && !rowId(reg.grid, row, id))
        return;
    QDialog window;
    const Form form = makeForm(window, "Form2", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "T1", isNew ? QString() : gridText(reg.grid, row, 0));
    formIdLine(form, "Hely", "T2", isNew ? QString() : gridText(reg.grid, row, 1));
    QLineEdit *type = formIdLine(form, "Típus", "T3", isNew ? QString() : gridText(reg.grid, row, kTypeColumn));
    // An edited row that already shows a type may be saved without picking one again.
    const bool hasType = !type->text().isEmpty();
    QLineEdit *serial = formLine(form, "Gyári sz.", "T4", 40);
    QLineEdit *lMac = formLine(form, "L_Mac", "T5", 20);
    QLineEdit *dMac = formLine(form, "D_Mac", "T6", 20);
    QLineEdit *placed = formLine(form, "Kihelyezve", "T7", 21);
    QLineEdit *bought = formLine(form, "Megvásárolva", "T8", 21);
    if (isNew) {
        // A new device's purchase date defaults to today in "yyyy.MM.dd" form.
        bought->setText(QDate::currentDate().toString("yyyy.MM.dd"));
    } else {
        // Reads grid cells 3 to 7, so the form depends on deviceCells keeping its order.
        serial->setText(gridText(reg.grid, row, 3));
        lMac->setText(gridText(reg.grid, row, 4));
        dMac->setText(gridText(reg.grid, row, 5));
        placed->setText(gridText(reg.grid, row, 6));
        bought->setText(gridText(reg.grid, row, 7));
    }
    chainEnter({serial, lMac, dMac, placed, bought}, {serial});

    // The handlers capture locals by reference; this is valid because execForm runs the dialog
    // inside this function.
    QString pickedType;  // the box type id chosen in this form
    QObject::connect(formButton(form, "Bt_Tipus", "Típus"), &QPushButton::clicked, &window, [&] {
        const QStringList box = BOX();
        // An empty first value from BOX leaves the chosen type as it was.
        if (box.value(0).isEmpty())
            return;
        pickedType = box.value(0);
        type->setText(box.value(1));
    });
    QObject::connect(formButton(form, "Bt_Mentem", "Mentem"), &QPushButton::clicked, &window, [&] {
        double typeId = 0;
        const bool typeChosen = numberIn(pickedType, typeId) && typeId > 0;
        // A new device must get a type from BOX; an edited one may keep its stored type.
        if (!typeChosen && !hasType) {
            refuse("Adjál meg típust!");
            return;
        }
        if (serial->text().trimmed().isEmpty()) {
            refuse("Adjál meg szériaszámot!", serial);
            return;
        }
        ColumnValues pairs;
        // digit_type_id is written only when a type was picked, so an update otherwise leaves the
        // stored type alone.
        if (typeChosen)
            pairs.emplace_back("digit_type_id", typeId);
        pairs.insert(pairs.end(), {{"serial", trimmedText(serial)},
                                   {"l_mac", trimmedText(lMac)},
                                   {"d_mac", trimmedText(dMac)},
                                   {"ch_date", typedDate(placed)},
                                   {"buy_date", typedDate(bought)}});
        // An empty condition for a new row, "id = N" for an edited one; on failure the form stays
        // open.
        if (!saveRow("digits", pairs, isNew ? std::string() : "id = " + NUMTEXT(id)))
            return;
        // The grid is refilled after every save, so a new device shows at once.
        GRIDFILL(reg);
        if (!isNew) {
            window.accept();
            return;
        }
        // Ready for the next device of the same type and purchase date.
        for (QLineEdit *box : {serial, lMac, dMac, placed})
            box->clear();
        serial->setFocus();
    });
    execForm(form, serial);
}

// The widgets go to positions 2 to 4 of the search row. "Szabad" starts checked, so the list first
// shows unplaced devices; a change of either filter refills the grid.
void addFilters(Register &reg, DeviceFilters &filters)
{
    QDialog *w = reg.window.get();
    filters.free = new QCheckBox("Szabad", w);
    filters.free->setObjectName("checkBox_Szabad");
    filters.free->setChecked(true);
    filters.found = new QLabel("Találat: 0", w);
    filters.found->setObjectName("Label_Talalat");
    filters.kind = new QComboBox(w);
    filters.kind->setObjectName("ListDigitType");
    filters.kind->addItem("Összes");
    filters.kind->addItems(G.DIGITTYPE);
    reg.searchRow->insertWidget(2, filters.free);
    reg.searchRow->insertWidget(3, filters.found);
    reg.searchRow->insertWidget(4, filters.kind);
    // The lambdas capture reg by reference; it lives in DIGITS for as long as the window does.
    QObject::connect(filters.free, &QCheckBox::toggled, w, [&reg] { GRIDFILL(reg); });
    QObject::connect(filters.kind, &QComboBox::currentIndexChanged, w, [&reg] { GRIDFILL(reg); });
}

}  // namespace

QString DIGITS(const QString &mode, const QString &kind)
{
    DeviceFilters filters;  // outlives the window, whose handlers read it
    Register reg;
    reg.windowName = "WForm";
    reg.title = "Digitális eszköz nyilvántartás (Max 300 tétel listázva)";
    reg.table = "digits";
    reg.columns = {{"Id", 50, Shown::Number}, {"Hely", 200}, {"Típus", 122}, {"Gyári szám", 122},
                   {"L_Mac", 90},             {"D_Mac", 90}, {"Kihelyezve", 90}, {"Megvéve", 90}};
    reg.searchCaption = "Gyári szám: ";
    reg.searchOnChange = true;
    reg.rowLimit = 0;  // the statement lists 300 at most
    reg.nameColumn = 3;
    reg.references = {{"digits", "id", "szolgáltatási hely", " AND provlocation_id <> 0"}};
    reg.pickMissing = "Válassz terméket";
    reg.pickColumns = {3};
    reg.result = {""};
    // The wait message opens here and is closed in afterFill.
    reg.query = [&reg, &filters] {
        ui::WAITON("Adatok betöltése...");
        return GRIDFILL_DIGITS(reg.search->text(), filters.kind->currentText(), filters.free->isChecked());
    };
    reg.cells = deviceCells;
    reg.afterFill = [&reg, &filters] {
        ui::WAITOFF();
        // The count is the number of rows loaded, so it never exceeds 300.
        filters.found->setText(QString("Találat: %1").arg(reg.grid->rowCount()));
        reg.search->setFocus();
    };
    reg.edit = [&reg](int row) { DIGITS_FORM(reg, row); };
    REGISTER_WINDOW(reg);
    addFilters(reg, filters);
    // In mode "UJ" the list stays at "Összes". The blocker keeps the index change from refilling
    // the grid. An unknown kind gives findText -1, which empties the list; the query then reads
    // the empty text as no kind filter.
    if (mode != "UJ") {
        const QSignalBlocker block(filters.kind);
        filters.kind->setCurrentIndex(filters.kind->findText(kind));
    }
    // reg.result starts as {""}, so an empty string comes back unless the register sets a value.
    return REGISTER_EXEC(reg).value(0);
}

}  // namespace kelvos
