/*
 * Shows the settlements of the cities table in a register window, filtered by the start of the
 * name, and lets the user add or edit one in a dialog. TELEPULES fills a Register with the table,
 * columns and referencing tables, and gives it two callbacks: GRIDFILL_TELEPULES builds the grid's
 * statement and TELEPULES_FORM edits a row. REGISTER_WINDOW and then REGISTER_EXEC run the window.
 * After a successful save the form refills the grid and selects the saved row by the id in column
 * 0. The delivery mode cannot be typed; it can only be picked from G.KEZBESITES through TOMBVAL.
 */
#include "desk/telepules.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kelvos {

namespace {

std::string GRIDFILL_TELEPULES(const QString &search)
{
    // The columns are aliased to FaluKod, FaluNev, Faluirsz and Korzet.
    std::string sql = "Select Id as FaluKod, Name as FaluNev, Irsz as Faluirsz, Phone_area as Korzet From cities";
    // With an empty search box, every settlement is listed, sorted by name.
    if (!search.isEmpty())
        sql += " WHERE Name LIKE " + likePrefix(search);
    return sql + " Order By Name";
}

void TELEPULES_FORM(Register &reg, int row)
{
    double id = 0;
    // A negative row, or a row whose id cannot be read, opens an empty form for a new settlement,
    // and id stays 0.
    const bool isNew = row < 0 || !rowId(reg.grid, row, id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "T1", isNew ? QString() : QString::fromStdString(NUMTEXT(id)));
    QLineEdit *name = formLine(form, "Település neve", "T2", 30);
    QLineEdit *irsz = formLine(form, "Irányítószám", "T3");
    // The postal code mask takes four digits and the area mask takes two.
    irsz->setInputMask("9999");
    QLineEdit *area = formLine(form, "Körzet", "T4");
    area->setInputMask("99");
    QLineEdit *delivery = formLine(form, "Jell.kézbesít.:", "T5");
    // Read-only, so only the button below can change it: it passes the current text to TOMBVAL and
    // stores whatever comes back.
    delivery->setReadOnly(true);
    QPushButton *choose = formButton(form, "Bt_Kezbesites", "Kézbesítési mód");
    QObject::connect(choose, &QPushButton::clicked, &window,
                     [delivery] { delivery->setText(TOMBVAL(G.KEZBESITES, delivery->text())); });
    if (!isNew) {
        // For an edit, row 1 of the result for this id fills the four lines.
        Row city = SQL("Select name, irsz, Phone_area, delivery From cities WHERE id = " + NUMTEXT(id)).GETROW(1);
        name->setText(QString::fromStdString(city.text("name")));
        irsz->setText(QString::fromStdString(city.text("irsz")));
        area->setText(QString::fromStdString(city.text("Phone_area")));
        delivery->setText(QString::fromStdString(city.text("delivery")));
    }
    formRequire(form, name);
    formRequire(form, irsz);
    formRequire(form, delivery, "Kérlek válassz jellemző kézbesítési módot!");
    chainEnter({name, irsz, area, choose}, {name, irsz});

    // This stays empty unless the save succeeds, and after the dialog closes it decides whether
    // the grid is refilled.
    std::string savedId;
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        const ColumnValues pairs = {{"name", trimmedText(name)},
                                    {"irsz", trimmedText(irsz)},
                                    {"Phone_area", trimmedText(area)},
                                    {"delivery", trimmedText(delivery)}};
        // A new settlement passes an empty condition, and an existing one is saved under "id=
        // <id>". When saveRow fails, the dialog stays open.
        if (!saveRow("cities", pairs, isNew ? std::string() : "id= " + NUMTEXT(id), &savedId))
            return;
        // For an edit, savedId is set from the known id so that the reselection below has it.
        if (!isNew)
            savedId = NUMTEXT(id);
        window.accept();
    });
    execForm(form, name);
    if (savedId.empty())
        return;
    GRIDFILL(reg);
    // Selects the grid row whose column 0 holds the saved id.
    selectRowWith(reg.grid, 0, QString::fromStdString(savedId));
}

}  // namespace

QStringList TELEPULES()
{
    Register reg;
    reg.windowName = "Falu";
    reg.title = "Települések";
    reg.table = "cities";
    reg.columns = {{"Id", 70, Shown::Field11}, {"Név", 230}, {"Irányítószám", 90}, {"Körzet", 60}};
    reg.rowLimit = 0;
    // Each entry pairs a table, its city_id column and a caption naming what that table holds.
    reg.references = {{"subs", "city_id", "előfizető"}, {"provlocations", "city_id", "szolgáltatási hely"}};
    reg.pickMissing = "Válassz települést";
    // This is returned when nothing is chosen, which matches the header's {"0", "", ""}.
    reg.result = {"0", "", ""};
    // Both callbacks capture reg by reference; reg lives until REGISTER_EXEC returns.
    reg.query = [&reg] { return GRIDFILL_TELEPULES(reg.search->text()); };
    reg.edit = [&reg](int row) { TELEPULES_FORM(reg, row); };
    REGISTER_WINDOW(reg);
    return REGISTER_EXEC(reg);
}

}  // namespace kelvos
