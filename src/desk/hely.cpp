// The location form "WHely" (HELYFEL, saved by HELYMENT) and the location
// deletion (HELYTOROL).
#include "desk/hely.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/dij_common.h"
#include "desk/elofizeto_form.h"
#include "desk/pult.h"
#include "desk/register_form.h"
#include "desk/registers.h"
#include "desk/treeline.h"
#include "platform/ui.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvos {

namespace {

// Holds the open dialog and its boxes. The window is a QPointer, so it reads as null once the
// dialog is gone, and HELYMENT checks that before it touches any box.
struct HelyForm {
    QPointer<QDialog> window;
    QLineEdit *T_Name = nullptr, *T_Varos = nullptr, *T_Utca = nullptr, *T_Hsz = nullptr, *T_Oszlop = nullptr;
    QPushButton *Mentem = nullptr;
};

// The form whose dialog is running. The Mentem handler passes only the mode, so HELYMENT reaches
// the boxes through this pointer. HELYFEL saves the previous value and puts it back after EXEC, so
// a nested form leaves the outer one reachable again.
HelyForm *openForm = nullptr;

// Typing is limited to 14 characters; a longer text put in by the program
// (the rest of a subscriber's address, up to the column's 40) stays whole.
constexpr int kOszlopTyped = 14;

// The max length becomes the longer of 14 and the text, and it is set before setText so the text
// is not cut. For example, a 30-character address rest gives the box a limit of 30, and the whole
// text shows.
void setOszlop(QLineEdit *box, const QString &text)
{
    box->setMaxLength(std::max(kOszlopTyped, int(text.size())));
    box->setText(text);
}

// TELEPULES opens the settlement register. A cancel or an empty list gives an id of 0, so the
// field keeps its earlier text and id. The text is "postal code, space, name", the same shape
// loadLocation shows. The stored id is what locationComplete and HELYMENT read.
void pickCity(HelyForm &f)
{
    const QStringList city = TELEPULES();  // {id, name, postal code}
    const long long id = city.value(0).toLongLong();
    if (id <= 0)
        return;
    f.T_Varos->setText(city.value(2).trimmed() + " " + city.value(1).trimmed());
    setPickedId(f.T_Varos, id);
}

// An id of 0 or less, as after a cancel, leaves the street unchanged.
void pickStreet(HelyForm &f)
{
    const long long id = UTCA().value(0).toLongLong();
    if (id <= 0)
        return;
    // The register hands back the name without its type; the field shows the whole name.
    f.T_Utca->setText(
        QString::fromStdString(SQL("SELECT name FROM streets WHERE id=" + std::to_string(id)).GETROW(1).text("name")));
    setPickedId(f.T_Utca, id);
}

// The settlement and street boxes are read-only, so their ids can come only from the pickers, from
// prefillNew or from loadLocation. The handlers capture `f` by reference. This holds because
// HELYFEL declares `window` after `form`, so the dialog and its connections are destroyed first.
void buildWindow(HelyForm &f, QDialog &w, bool isNew, const QString &mode)
{
    w.setObjectName("WHely");
    w.setWindowTitle(QStringLiteral("Szolgáltatási helyek"));
    auto *outer = new QVBoxLayout(&w);
    auto *grid = new QGridLayout;
    int row = 0;
    // `row` goes up after each box is placed, so a picker puts its button at `row - 1`, on the
    // same grid row as its box.
    const auto line = [&](const char *label, const char *name, int maxLength) {
        auto *box = new QLineEdit(&w);
        box->setObjectName(name);
        box->setMaxLength(maxLength);
        grid->addWidget(new QLabel(QString::fromUtf8(label), &w), row, 0);
        grid->addWidget(box, row++, 1);
        return box;
    };
    const auto picker = [&](const char *label, const char *name, const char *button, const char *caption) {
        QLineEdit *box = line(label, name, 100);
        box->setReadOnly(true);
        QPushButton *b = makeButton(&w, QString::fromUtf8(button), QString::fromUtf8(caption));
        grid->addWidget(b, row - 1, 2);
        return std::make_pair(box, b);
    };
    f.T_Name = line("Név:", "T_Name", 100);
    auto [varos, cities] = picker("Település", "T_Varos", "Bt_Telepulesek", "Települések");
    auto [utca, streets] = picker("Utca", "T_Utca", "Bt_Utcak", "Utcák");
    f.T_Varos = varos;
    f.T_Utca = utca;
    f.T_Hsz = line("Házszám", "T_Hsz", 10);
    f.T_Oszlop = line("Helyr/Oszl szám", "T_Oszlop", kOszlopTyped);
    outer->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    f.Mentem = makeButton(&w, QStringLiteral("Bt_Mentem"), QStringLiteral("Mentem"));
    f.Mentem->setAutoDefault(true);  // Enter on the focused button saves
    QPushButton *cancel = makeButton(&w, QStringLiteral("Bt_Megsem"), QStringLiteral("Mégsem"));
    buttons->addStretch();
    buttons->addWidget(f.Mentem);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    auto *status = new QLabel(QStringLiteral("     ") + (isNew ? QStringLiteral("Új felvitel") : QStringLiteral("Módosítás")),
                              &w);
    status->setObjectName("StatusBar");
    status->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(status);

    QObject::connect(cities, &QPushButton::clicked, &w, [&f] { pickCity(f); });
    QObject::connect(streets, &QPushButton::clicked, &w, [&f] { pickStreet(f); });
    // `mode` is copied into the handler, so the save uses the mode the form was opened with.
    QObject::connect(f.Mentem, &QPushButton::clicked, &w, [mode] { HELYMENT(mode); });
    QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
    // Enter moves from field to field; in "Helyr/Oszl szám" it moves to "Mentem".
    chainEnter({f.T_Name, f.T_Hsz, f.T_Oszlop, f.Mentem}, {});
}

// Fewer than seven texts, including the empty list of a plain new location, leaves every box
// empty. An id of 0 or less leaves that picker empty, so the save asks for it. For example,
// {"Home","12","1234 X","0","","5","7"} fills the settlement but not the street.
void prefillNew(HelyForm &f, const QStringList &prefill)
{
    if (prefill.size() < 7)
        return;
    f.T_Name->setText(prefill[0].trimmed());
    if (prefill[1].toLongLong() > 0) {
        setPickedId(f.T_Varos, prefill[1].toLongLong());
        f.T_Varos->setText(prefill[2]);
    }
    if (prefill[3].toLongLong() > 0) {
        setPickedId(f.T_Utca, prefill[3].toLongLong());
        f.T_Utca->setText(prefill[4]);
    }
    f.T_Hsz->setText(prefill[5]);
    setOszlop(f.T_Oszlop, prefill[6]);
}

// Fills the form from the location's row; false when there is none.
bool loadLocation(HelyForm &f, long long id)
{
    // Both joins are inner joins, so a location whose settlement or street row is missing also
    // gives no row and counts as not found.
    Result r = SQL("Select cities.irsz as Irsz, cities.name as Varos, streets.name as Utca, provlocations.hsz as Hsz, "
                   "provlocations.oszlop as Oszlop, provlocations.city_id as Falukod, "
                   "provlocations.street_id as Utcakod, provlocations.provname as Provname from provlocations "
                   "inner join cities on cities.id = provlocations.city_id "
                   "inner join streets on streets.id = provlocations.street_id where provlocations.id="
                   + std::to_string(id));
    if (r.NETERR() || r.LASTREC() == 0)
        return false;
    const Row row = r.GETROW(1);
    const auto text = [&row](const char *column) { return QString::fromStdString(row.text(column)); };
    f.T_Name->setText(text("Provname"));
    f.T_Varos->setText(text("Irsz") + " " + text("Varos"));
    setPickedId(f.T_Varos, row.FIELDGET("Falukod").integer());
    f.T_Utca->setText(text("Utca"));
    setPickedId(f.T_Utca, row.FIELDGET("Utcakod").integer());
    f.T_Hsz->setText(text("Hsz"));
    setOszlop(f.T_Oszlop, text("Oszlop"));
    return true;
}

// The form's checks; false after the message.
bool locationComplete(const HelyForm &f)
{
    // Returns false so each check can end with `return refuse(...)`. Only the house number gets
    // the focus, because the two pickers are read-only boxes.
    const auto refuse = [](const char *message, const char *title, QWidget *field = nullptr) {
        ui::MSGBOX(QString::fromUtf8(message), QString::fromUtf8(title), ui::Icon::Error);
        if (field)
            field->setFocus();
        return false;
    };
    if (pickedId(f.T_Varos) <= 0)
        return refuse("Válassz települést!", "!");
    if (pickedId(f.T_Utca) <= 0)
        return refuse("Válassz utcát!", "Hiba");
    if (f.T_Hsz->text().trimmed().isEmpty())
        return refuse("Töltsd ki a házszámot!", "!", f.T_Hsz);
    return true;
}

std::string quoted(const QString &text)
{
    return sqlQuote(text.toStdString());
}

// The id goes into the statement as a quoted string literal, in the same way as the text values.
std::string quotedId(long long id)
{
    return sqlQuote(std::to_string(id));
}

}  // namespace

void HELYFEL(const QString &mode, const QStringList &prefill)
{
    // With a prefill, the form opens even when no subscriber is current.
    if (G.AKTPARTID.empty() && prefill.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
        return;
    }
    // Any mode other than "UJ" is read as a location id. A mode that is not a number gives 0.
    const bool isNew = mode == QStringLiteral("UJ");
    HelyForm form;
    QDialog window;
    form.window = &window;
    buildWindow(form, window, isNew, mode);
    if (isNew) {
        prefillNew(form, prefill);
    } else if (!loadLocation(form, mode.trimmed().toLongLong())) {
        ui::MSGBOX(QStringLiteral("Nem találom a szolgáltatási helyet!"), QStringLiteral("Hiba!"));
        return;
    }
    HelyForm *outer = openForm;
    openForm = &form;
    form.T_Name->setFocus();
    ui::EXEC(window);
    openForm = outer;
}

void HELYMENT(const QString &mode)
{
    // Null when no form is open or its dialog has already been destroyed; then the click does
    // nothing.
    HelyForm *f = openForm && openForm->window ? openForm : nullptr;
    if (!f)
        return;
    if (!locationComplete(*f))
        return;
    const long long city = pickedId(f->T_Varos), street = pickedId(f->T_Utca);
    const QString hsz = f->T_Hsz->text().trimmed();
    // Both the insert and the update set sub_id to the desk's current subscriber, so saving an
    // edit also assigns the location to that subscriber.
    const std::string sub = sqlQuote(G.AKTPARTID);
    const std::string name = quoted(f->T_Name->text()), oszlop = quoted(f->T_Oszlop->text());
    std::string statement;
    if (mode == QStringLiteral("UJ"))
        statement = "INSERT INTO provlocations (provname, city_id, street_id, hsz, sub_id, oszlop) VALUES ( " + name
                    + ", " + quotedId(city) + ", " + quotedId(street) + ", " + quoted(hsz) + ", " + sub + ", " + oszlop
                    + ")";
    else
        statement = "UPDATE provlocations SET sub_id = " + sub + ", provname = " + name + ", city_id = "
                    + quotedId(city) + ", street_id = " + quotedId(street) + ", hsz = " + quoted(hsz)
                    + ", oszlop = " + oszlop + " WHERE Id = " + std::to_string(mode.trimmed().toLongLong());
    // When the write fails, the dialog stays open with what was entered.
    if (!writeStatement(statement))
        return;
    f->window->accept();
    // Rebuilds the desk tree so the new or changed location shows.
    TREETOLT();
}

void HELYTOROL()
{
    const TreeLine line = selectedTreeLine();
    // Only a tree line of kind 'H' with a positive id is a location.
    if (line.kind != QLatin1Char('H') || line.id <= 0) {
        ui::MSGBOX(QStringLiteral("Válassszon helyet!"));
        return;
    }
    const std::string id = std::to_string(line.id);
    // Ended fee items and released numbers count too: deleting would lose their history.
    Result r = SQL("Select provlocations.id, count(DISTINCT rates.id) as dijtotal, count(DISTINCT phones.id) as Teltotal "
                   "from provlocations left join rates on rates.provlocation_id = provlocations.id "
                   "left join phones on phones.provlocation_id = provlocations.id where provlocations.id=" + id
                   + " group by provlocations.id");
    // The counts use DISTINCT because the two left joins multiply rows. With 2 fee items and 3
    // numbers the join has 6 rows, yet the counts stay 2 and 3.
    if (r.NETERR())
        return;
    const Row row = r.GETROW(1);
    if (row.num("dijtotal") > 0 || row.num("Teltotal") > 0) {
        ui::MSGBOX(QStringLiteral("Nem törölheti, mert van hozzárendelve szolgáltatás!"), QStringLiteral("Hiba"),
                   ui::Icon::Error);
        return;
    }
    // The question comes only after the reference check, so a location still in use is never
    // offered for deletion.
    if (!ui::QUESTION(QStringLiteral("Biztosan törli a [") + line.text + QStringLiteral("] helyet ?")))
        return;
    if (writeStatement("DELETE From provlocations WHERE id= " + id))
        TREETOLT();
}

}  // namespace kelvos
