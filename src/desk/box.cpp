/*
 * Runs the register window of the digit_types table and its edit form. GRIDFILL_BOX builds the
 * grid's query from the search text. BOX_FORM edits one row, where seven check boxes stand for the
 * connector columns stored as "1" or "0". After a successful save the grid is refilled.
 */
#include "desk/box.h"

#include "data/globals.h"
#include "data/sqlbrowse.h"
#include "data/sqlfunc.h"
#include "desk/register.h"
#include "desk/register_form.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace kelvos {

namespace {

// The connector columns of digit_types and their check boxes C1..C7.
constexpr std::array<const char *, 7> kFeatures = {"rca", "hdmi", "scart", "usb", "disk", "docsis", "lan"};
// Same order as kFeatures; the caption at each index labels that connector's box.
const QStringList kFeatureCaptions = {"RCA", "HDMI", "SCART", "USB", "DISC", "DOCSIS", "LAN"};

std::string GRIDFILL_BOX(const QString &search)
{
    std::string sql = "Select * from digit_types";
    // The search matches names that begin with the text; an empty search lists every row.
    if (!search.isEmpty())
        sql += " WHERE name LIKE " + likePrefix(search);
    return sql;
}

void BOX_FORM(Register &reg, int row)
{
    double id = 0;
    // A negative row, or a row whose id cannot be read, opens the form for a new type.
    const bool isNew = row < 0 || !rowId(reg.grid, row, id);
    QDialog window;
    const Form form = makeForm(window, "Form1", isNew ? "Új téBox" : "Módosít");
    formIdLine(form, "Id", "T1", isNew ? QString() : QString::fromStdString(NUMTEXT(id)));
    QLineEdit *name = formLine(form, "Név", "T2", 30);
    QComboBox *type = formCombo(form, "Tipus", "T3", G.DIGITTYPE);
    std::array<QCheckBox *, 7> features{};
    for (size_t i = 0; i < kFeatures.size(); ++i)
        features[i] = formCheck(form, kFeatureCaptions[int(i)], QString("C%1").arg(i + 1));
    if (!isNew) {
        Row box = SQL("Select * from digit_types WHERE id = " + NUMTEXT(id)).GETROW(1);
        name->setText(QString::fromStdString(box.text("name")));
        // A stored type missing from G.DIGITTYPE falls back to the first entry.
        type->setCurrentIndex(std::max(0, type->findText(QString::fromStdString(box.text("type")))));
        for (size_t i = 0; i < kFeatures.size(); ++i)
            features[i]->setChecked(box.text(kFeatures[i]) == "1");
    }
    formRequire(form, name, "Adjál meg Boxefonszámot!");
    chainEnter({name, type}, {name});

    bool saved = false;
    // The handler runs only while execForm is showing the window, so the references it captures to
    // locals stay valid.
    QObject::connect(formButton(form, "Bt_Ok", "Ok"), &QPushButton::clicked, &window, [&] {
        if (!formFilled(form))
            return;
        ColumnValues pairs = {{"name", trimmedText(name)}, {"type", type->currentText().toStdString()}};
        for (size_t i = 0; i < kFeatures.size(); ++i)
            pairs.emplace_back(kFeatures[i], features[i]->isChecked() ? "1" : "0");
        // A new row gets an empty condition; an edited row gets its id as the condition.
        saved = saveRow("digit_types", pairs, isNew ? std::string() : "id = " + NUMTEXT(id));
        if (saved)
            window.accept();
    });
    execForm(form, name);
    if (saved)
        GRIDFILL(reg);
}

}  // namespace

QStringList BOX()
{
    Register reg;
    reg.windowName = "Box";
    reg.title = "Boxok";
    reg.table = "digit_types";
    reg.columns = {{"Id", 60, Shown::Field11}, {"Név", 160}, {"Tipus", 60}, {"RCA", 60}, {"HDMI", 60},
                   {"SCART", 60}, {"USB", 60}, {"Disk", 60}, {"Docsis", 60}, {"Lan", 60}};
    reg.references = {{"digits", "digit_type_id", "eszköz"}};
    // Two empty fields are returned when nothing is chosen.
    reg.result = {"", ""};
    // The search box is read again on every refill.
    reg.query = [&reg] { return GRIDFILL_BOX(reg.search->text()); };
    reg.edit = [&reg](int row) { BOX_FORM(reg, row); };
    REGISTER_WINDOW(reg);
    QPushButton *browse = REGISTER_BUTTON(reg, reg.buttonRow1, 3, "Bt_Browse", "Browse");
    // Opens the generic table browser on digit_types.
    QObject::connect(browse, &QPushButton::clicked, reg.window.get(), [] { SQL_BROWSE("digit_types"); });
    return REGISTER_EXEC(reg);
}

}  // namespace kelvos
