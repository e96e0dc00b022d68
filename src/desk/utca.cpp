/*
 * Lists the streets table in a register, filtered by the start of kozterulet_neve, and lets the
 * user add or edit a street with a name and a type chosen from koztertip. UTCA sets up the
 * Register with GRIDFILL_UTCA as its query and UTCA_FORM as its edit callback. A save writes the
 * combined name together with its two parts. After a successful save, the search box gets the
 * first letter of the name and the grid is refilled.
 */
#include "desk/utca.h"

#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace kelvos {

namespace {

// Shared by the grid and the form; the table name and condition are appended.
const std::string kColumns = "Select Id, kozterulet_neve, kozterulet_tipusa From ";

std::string GRIDFILL_UTCA(const QString &search)
{
    std::string sql = kColumns + "streets where 1=1";
    if (!search.isEmpty())
        sql += " AND kozterulet_neve LIKE " + likePrefix(search);
    return sql + " Order By kozterulet_neve";
}

// The street type names in table order.
QStringList streetTypes()
{
    QStringList types;
    // The combo lists the types in ktid order; a failed statement leaves it empty.
    Result r = SQL("Select ktnev From koztertip Order By ktid");
    for (long n = 1; n <= r.LASTREC(); ++n)
        types << QString::fromStdString(r.GETROW(n).text("ktnev"));
    return types;
}

void UTCA_FORM(Register &reg, int row)
{
    double id = 0;
    const bool isNew = row < 0 || !rowId(reg.grid, row, id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új tétel" : "Módosít");
    formIdLine(form, "Id", "p_Id", isNew ? QString() : QString::fromStdString(NUMTEXT(id)));
    QLineEdit *name = formLine(form, "Utca neve", "p_Utcanev", 30);
    QComboBox *type = formCombo(form, "Közt. típusa", "c_Ktip", streetTypes());
    if (!isNew) {
        Row street = SQL(kColumns + "streets WHERE Id = " + NUMTEXT(id)).GETROW(1);
        name->setText(QString::fromStdString(street.text("kozterulet_neve")));
        // findText gives -1 when the stored type is not in the list, and std::max then selects the
        // first entry.
        type->setCurrentIndex(std::max(0, type->findText(QString::fromStdString(street.text("kozterulet_tipusa")))));
    }
    formRequire(form, name, "A nevet ki kell tölteni!");
    chainEnter({name, type}, {name});

    bool saved = false;
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        const std::string typeName = type->currentText().trimmed().toStdString();
        // The name "Fő" with the type "utca" stores name "Fő utca", kozterulet_neve "Fő" and
        // kozterulet_tipusa "utca".
        const ColumnValues pairs = {{"name", trimmedText(name) + " " + typeName},
                                    {"kozterulet_neve", trimmedText(name)},
                                    {"kozterulet_tipusa", typeName}};
        saved = saveRow("streets", pairs, isNew ? std::string() : "Id = " + NUMTEXT(id));
        if (saved)
            window.accept();
    });
    execForm(form, name);
    if (!saved)
        return;
    // After a save, the grid shows streets starting with the saved name's first character.
    reg.search->setText(name->text().trimmed().left(1));
    GRIDFILL(reg);
}

}  // namespace

QStringList UTCA()
{
    Register reg;
    reg.windowName = "Utca";
    reg.title = "Utcanevek";
    reg.table = "streets";
    reg.columns = {{"Id", 70, Shown::Field11}, {"Név", 250}, {"Típus", 120}};
    reg.references = {{"subs", "street_id", "előfizető"}, {"provlocations", "street_id", "szolgáltatási hely"}};
    reg.pickMissing = "Válassz utcát";
    // This is returned when nothing is chosen.
    reg.result = {"0", ""};
    reg.query = [&reg] { return GRIDFILL_UTCA(reg.search->text()); };
    reg.edit = [&reg](int row) { UTCA_FORM(reg, row); };
    REGISTER_WINDOW(reg);
    return REGISTER_EXEC(reg);
}

}  // namespace kelvos
