// The fee item form "WDij" (DIJFEL): building and filling it, choosing the
// product, the loyalty controls and the date buttons.
#include "desk/dij.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/dij_common.h"
#include "desk/dij_form.h"
#include "desk/elofizeto_form.h"
#include "desk/register_form.h"
#include "desk/registers.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The form now shown by DIJFEL, or nullptr when none is. Every free function here that has no form
// argument (date buttons, HUSEGIDOMUTATREJT, setExpiry) reaches the controls through it via
// dijForm().
DijForm *openForm = nullptr;

const QDate kOpenEnded(2050, 1, 2);       // the default expiry of an open-ended item
const QDate kOpenEndedFixed(2050, 1, 1);  // "2050.01.01." and loyalty products

// The product buttons and the group each opens the product register with.
struct ProductButton {
    const char *name, *caption, *group;
};
// Each entry becomes one button in this order. Its group text is handed unchanged to CIKK when the
// button is pressed.
const ProductButton kProductButtons[] = {
    {"Bt_Dijtetelek", "Díjtételek", ""}, {"Bt_Ktv", "Ktv", "KTV"},   {"Bt_Int", "Int", "INT"},
    {"Bt_Tel", "Tel", "TEL"},           {"Bt_Akc", "Akc", "AKC"},   {"Bt_Digi", "Digi", "DIGI"},
    {"Bt_Mind", "Mind", "ALL"},
};

// Only the exact text "UJ" means a new item. DIJFEL turns any other mode into the item's id as a
// number.
bool isNewMode(const QString &mode)
{
    return mode == QStringLiteral("UJ");
}

// The box accepts only text that the pattern matches, and at most maxLength characters. With
// maxLength 3 and "[0-9]*" the largest quantity is 999. The validator is parented to the box, so
// it is deleted with it.
QLineEdit *digitsBox(QDialog &w, const char *name, int maxLength, const char *pattern)
{
    auto *box = new QLineEdit(&w);
    box->setObjectName(name);
    box->setMaxLength(maxLength);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), box));
    return box;
}

// Runs only while the product buttons are enabled; editStoredItem disables them in edit mode. The
// chosen id is stored on T_Dij first, because HUSEGIDOMUTATREJT reads it back from there.
void chooseProduct(DijForm &f, const char *group)
{
    const QStringList cells = CIKK(QString::fromLatin1(group));
    // An empty result gives an empty first cell, which converts to 0. The picker being closed
    // without a choice therefore leaves the current product unchanged.
    const long long id = cells.value(0).toLongLong();
    if (id <= 0)
        return;
    setPickedId(f.T_Dij, id);
    // The name is read by the id: the register's cells are display texts.
    f.T_Dij->setText(
        QString::fromStdString(SQL("SELECT nev FROM products WHERE id=" + std::to_string(id)).GETROW(1).text("nev")));
    // In new mode this also resets the expiry (and, for loyalty products, the loyalty end) to the
    // defaults of the newly chosen product.
    HUSEGIDOMUTATREJT(f.mode);
}

QPushButton *dateButton(QDialog &w, const char *name, const char *caption, std::function<void()> action)
{
    QPushButton *b = makeButton(&w, QString::fromLatin1(name), QString::fromUtf8(caption));
    QObject::connect(b, &QPushButton::clicked, &w, std::move(action));
    return b;
}

// Builds a grid with labels in column 0, controls in column 1 and side buttons in column 2. The
// lambdas capture f by reference. That holds because DIJFEL declares the form before the dialog,
// so the dialog and its connections are destroyed first.
void buildWindow(DijForm &f, QDialog &w)
{
    w.setObjectName("WDij");
    w.setWindowTitle(QStringLiteral("Díjtételek"));
    auto *outer = new QVBoxLayout(&w);
    auto *grid = new QGridLayout;
    int row = 0;
    // Each call fills one row and moves row on by one. labelOut lets the caller keep the label so
    // it can be shown or hidden later.
    const auto place = [&](const char *label, QWidget *control, QLabel **labelOut = nullptr) {
        auto *l = new QLabel(QString::fromUtf8(label), &w);
        if (labelOut)
            *labelOut = l;
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row++, 1);
    };
    // Places the buttons in column 2 of the row that place() filled last (row - 1), so they must
    // follow the place() call they belong to.
    const auto beside = [&](std::initializer_list<QWidget *> controls) {
        auto *box = new QHBoxLayout;
        for (QWidget *c : controls)
            box->addWidget(c);
        box->addStretch();
        grid->addLayout(box, row - 1, 2);
    };

    f.T_Hely = new QComboBox(&w);
    f.T_Hely->setObjectName("T_Hely");
    f.T_Hely->setMinimumWidth(360);
    place("Szolg. helye", f.T_Hely);
    f.T_Dij = new QLineEdit(&w);
    f.T_Dij->setObjectName("T_Dij");
    f.T_Dij->setReadOnly(true);
    place("Díjtétel", f.T_Dij);
    auto *products = new QHBoxLayout;
    for (const ProductButton &p : kProductButtons) {
        QPushButton *b = makeButton(&w, QString::fromLatin1(p.name), QString::fromUtf8(p.caption));
        // group is the entry's pointer to a string literal, so it stays valid for as long as the
        // program runs.
        QObject::connect(b, &QPushButton::clicked, &w, [&f, group = p.group] { chooseProduct(f, group); });
        f.productButtons.push_back(b);
        products->addWidget(b);
    }
    products->addStretch();
    // The product buttons take a row of their own with no label, spanning columns 1 and 2.
    grid->addLayout(products, row++, 1, 1, 2);
    f.T_DijDb = digitsBox(w, "T_DijDb", 3, "[0-9]*");
    place("Mennyiség", f.T_DijDb);
    // An optional minus and up to six characters, so "-99999" is the lowest fee that can be typed
    // and "999999" the highest.
    f.T_DijFt = digitsBox(w, "T_DijFt", 6, "-?[0-9]*");
    place("Egyedi díj", f.T_DijFt);
    f.T_DijKezd = makeDateBox(w, "T_DijKezd");
    place("Kezdés dátuma", f.T_DijKezd);
    f.T_DijLejar = makeDateBox(w, "T_DijLejar");
    place("Lejárat dátuma", f.T_DijLejar);
    // The date buttons do not use f. LEJDATUMBEALLIT finds the form through dijForm(), so it acts
    // on whichever form is registered as open.
    f.Bt_Tegnap = dateButton(w, "Bt_Tegnap", "Tegnap", [] { LEJDATUMBEALLIT(QStringLiteral("Tegnap")); });
    f.Bt_2050 = dateButton(w, "Bt_2050", "2050.01.01.", [] { LEJDATUMBEALLIT(QStringLiteral("2050.01.01.")); });
    beside({f.Bt_Tegnap, f.Bt_2050});
    f.T_DijHuseg = makeDateBox(w, "T_DijHuseg");
    place("Hűség lejár:", f.T_DijHuseg, &f.husegLabel);
    f.husegLabel->setObjectName("Label_Huseg");
    f.Bt_Plusz1 = dateButton(w, "Bt_Plusz1", "+1", [] { LEJDATUMBEALLIT(QStringLiteral("+1")); });
    f.Bt_Plusz2 = dateButton(w, "Bt_Plusz2", "+2", [] { LEJDATUMBEALLIT(QStringLiteral("+2")); });
    beside({f.Bt_Plusz1, f.Bt_Plusz2});
    f.T_DijMegjegyzes = new QLineEdit(&w);
    f.T_DijMegjegyzes->setObjectName("T_DijMegjegyzes");
    f.T_DijMegjegyzes->setMaxLength(255);
    place("Megjegyzés", f.T_DijMegjegyzes);
    outer->addLayout(grid);

    auto *note = new QLabel(QStringLiteral("Egyedi kedvezménynél a kedvezmény végét a \"Lejárat dátuma\" mezőben adja "
                                           "meg, ne a hűség lejáratánál!"),
                            &w);
    note->setObjectName("Label_Megjegyzes");
    note->setWordWrap(true);
    outer->addWidget(note);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Lejárat dátum gombok:"), &w));
    // With 0 the expiry becomes the last day of the current month. With 1 it becomes the last day
    // of the following month.
    dates->addWidget(dateButton(w, "Bt_Hovege", "Hóvége", [] { LEJDATUMHOVEGE(0); }));
    dates->addWidget(dateButton(w, "Bt_KovHovege", "Köv.hóvége", [] { LEJDATUMHOVEGE(1); }));
    dates->addStretch();
    outer->addLayout(dates);

    auto *buttons = new QHBoxLayout;
    QPushButton *save = makeButton(&w, QStringLiteral("Bt_Mentes"), QStringLiteral("Mentés"));
    QPushButton *cancel = makeButton(&w, QStringLiteral("Bt_Megsem"), QStringLiteral("Mégsem"));
    // The save handler receives f.mode as it is at the time of the click, so a change made by
    // editStoredItem is seen.
    QObject::connect(save, &QPushButton::clicked, &w, [&f] { DIJMENT(f.mode); });
    QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    f.statusBar = new QLabel(&w);
    f.statusBar->setObjectName("StatusBar");
    f.statusBar->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(f.statusBar);
}

// The subscriber's locations: settlement, street and house number, by id.
void fillLocations(DijForm &f)
{
    Result r = SQL("SELECT provlocations.id AS Helykod, cities.name AS Varos, streets.name AS Utca, "
                   "provlocations.hsz AS Hsz FROM provlocations "
                   "LEFT JOIN cities ON cities.id = provlocations.city_id "
                   "LEFT JOIN streets ON streets.id = provlocations.street_id WHERE provlocations.sub_id="
                   + sqlQuote(G.AKTPARTID) + " ORDER BY provlocations.id");
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        f.T_Hely->addItem(QString::fromStdString(row.text("Varos") + ", " + row.text("Utca") + " " + row.text("Hsz")),
                          row.FIELDGET("Helykod").integer());
    }
    // The first location is preselected when there is any. With none the combo stays empty, at
    // index -1.
    f.T_Hely->setCurrentIndex(f.T_Hely->count() > 0 ? 0 : -1);
}

void fillNew(DijForm &f)
{
    // Defaults for a new item: quantity 1, fee 0, starting today, open-ended expiry. The loyalty
    // end of today is replaced for loyalty products by the HUSEGIDOMUTATREJT call below.
    const QDate today = deskToday();
    f.statusBar->setText(QStringLiteral("     Új felvitel"));
    f.T_DijDb->setText(QStringLiteral("1"));
    f.T_DijFt->setText(QStringLiteral("0"));
    setDate(f.T_DijKezd, today);
    setDate(f.T_DijLejar, kOpenEnded);
    setDate(f.T_DijHuseg, today);
    // "Tegnap" is offered only when an existing item is edited; editStoredItem shows it again.
    f.Bt_Tegnap->hide();
    HUSEGIDOMUTATREJT(f.mode);
}

// Fills the form from the stored item; false when there is none.
bool loadItem(DijForm &f, long long id)
{
    Result r = SQL("SELECT provlocation_id as Helykod, product_id as Cikkkod, products.nev as Cikknev, rates.db as Db, "
                   "rates.eft as Dijft, rates.kezdete as Kezd, rates.lej as Lejar, rates.huseg as Huseg, "
                   "rates.huseg_lej as HusegLej, rates.comment as Megjegyzes, products.csoport as Csoport, "
                   "products.itj as Itj FROM rates INNER JOIN products ON products.id = rates.product_id "
                   "WHERE rates.id=" + std::to_string(id));
    if (r.NETERR() || r.LASTREC() == 0)
        return false;
    const Row row = r.GETROW(1);
    const long long location = row.FIELDGET("Helykod").integer();
    // findData matches the provlocation id stored as item data by fillLocations.
    int at = f.T_Hely->findData(location);
    if (at < 0) {
        // A location of another subscriber still shows, so saving keeps the item where it is.
        f.T_Hely->addItem(QStringLiteral("H %1").arg(location), location);
        at = f.T_Hely->count() - 1;
    }
    f.T_Hely->setCurrentIndex(at);
    setPickedId(f.T_Dij, row.FIELDGET("Cikkkod").integer());
    f.T_Dij->setText(QString::fromStdString(row.text("Cikknev")));
    f.T_DijDb->setText(QString::fromStdString(NUMTEXT(row.num("Db"))));
    f.T_DijFt->setText(QString::fromStdString(NUMTEXT(row.num("Dijft"))));
    setDate(f.T_DijKezd, row.FIELDGET("Kezd").date());
    setDate(f.T_DijLejar, row.FIELDGET("Lejar").date());
    setDate(f.T_DijHuseg, row.FIELDGET("HusegLej").date());
    f.T_DijMegjegyzes->setText(QString::fromStdString(row.text("Megjegyzes")));
    // Switches the form into edit mode only after every field has been filled.
    editStoredItem(f, id, row.FIELDGET("Lejar").date());
    // Because the mode is now the id, this call only shows or hides the loyalty controls. It
    // leaves the stored dates just loaded untouched.
    HUSEGIDOMUTATREJT(f.mode);
    return true;
}

// A subscriber waiting in a renewal campaign gets its items by scanning.
void warnUnprocessedCampaign()
{
    Result r = SQL("SELECT * FROM campaigns WHERE korlevel_tipus IN ('Altalanos', 'KtvNelkul') AND processed = 0 "
                   "AND sub_id=" + sqlQuote(G.AKTPARTID));
    // Any unprocessed campaign row of the current subscriber triggers the warning. It only warns:
    // the new form still opens.
    if (r.LASTREC() > 0)
        ui::MSGBOX(QStringLiteral("Az előfizető szerepel a kapmánytáblában és szkenneléssel lesznek feldolgozva a "
                                  "tételei.\nKérem ne rögzítsen szolgáltatási díjtételt illetve csak indokolt esetben."),
                   QStringLiteral("Figyelem!!!"), ui::Icon::Warning);
}

void setExpiry(const QDate &date)
{
    // Does nothing when no form is open.
    if (DijForm *f = dijForm())
        setDate(f->T_DijLejar, date);
}

}  // namespace

DijForm *dijForm()
{
    // A registered form counts as open only while its window pointer is set.
    return openForm && openForm->window ? openForm : nullptr;
}

void editStoredItem(DijForm &f, long long id, const QDate &storedExpiry)
{
    // The mode becomes the id's text, so isNewMode() is false from here on and saving treats the
    // item as an update.
    f.mode = QString::number(id);
    f.storedExpiry = storedExpiry;
    f.statusBar->setText(QStringLiteral("     Módosítás"));
    // In edit mode the location and the product are locked, so only quantity, fee, dates and
    // comment can change.
    f.T_Hely->setEnabled(false);
    for (QPushButton *b : f.productButtons)
        b->setEnabled(false);
    f.Bt_Tegnap->show();
}

void DIJFEL(const QString &mode)
{
    // An item always belongs to the desk's current subscriber, whose locations fill T_Hely.
    if (G.AKTPARTID.empty()) {
        ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
        return;
    }
    DijForm form;
    // Any mode other than "UJ" is trimmed and read as an integer. " 42 " becomes "42", and text
    // that is not a number becomes "0".
    form.mode = isNewMode(mode) ? mode : QString::number(mode.trimmed().toLongLong());
    QDialog window;
    form.window = &window;
    // The previously open form is kept and restored on every exit below, so a form opened from
    // within another one hands control back to it when it closes.
    DijForm *outer = openForm;
    openForm = &form;
    buildWindow(form, window);
    fillLocations(form);
    if (isNewMode(mode)) {
        fillNew(form);
        warnUnprocessedCampaign();
    } else if (!loadItem(form, mode.trimmed().toLongLong())) {
        openForm = outer;
        ui::MSGBOX(QStringLiteral("Nem találom a díjtételt!"), QStringLiteral("Hiba!"));
        return;
    }
    form.T_DijDb->setFocus();
    // Modal: returns only when the dialog closes, through "Mégsem" or code that closes it.
    ui::EXEC(window);
    openForm = outer;
}

void HUSEGIDOMUTATREJT(const QString &mode)
{
    DijForm *f = dijForm();
    if (!f)
        return;
    Result r = SQL("SELECT ext_package as Csomag, csoport AS csoport, itj AS itj, jellemzo_akcio_honap AS "
                   "jellemzo_akcio_honap FROM products WHERE id=" + std::to_string(pickedId(f->T_Dij)));
    // Only loyalty products carry a loyalty end, whatever their group.
    const bool loyalty = r.GETROW(1).text("itj") == "64.20";
    // Visibility follows the product in both modes.
    for (QWidget *w : std::initializer_list<QWidget *>{f->husegLabel, f->T_DijHuseg, f->Bt_Plusz1, f->Bt_Plusz2})
        w->setVisible(loyalty);
    // Only a new item gets default dates. An edited item keeps what was stored or typed.
    if (!isNewMode(mode))
        return;
    // For a loyalty product the expiry is already set to the fixed date, so that button is hidden.
    f->Bt_2050->setVisible(!loyalty);
    setDate(f->T_DijLejar, loyalty ? kOpenEndedFixed : kOpenEnded);
    // The loyalty end defaults to the last day of the month twelve months ahead.
    if (loyalty)
        setDate(f->T_DijHuseg, monthEndAhead(deskToday(), 12));
}

QDate monthEndAhead(const QDate &date, int monthsAhead)
{
    // Moving to the first of the month before adding months avoids a day that the target month
    // lacks. For example, month 11 with 2 months ahead gives the first of month 1 of the next
    // year, and then that month's last day, the 31st.
    const QDate first = QDate(date.year(), date.month(), 1).addMonths(monthsAhead);
    return QDate(first.year(), first.month(), first.daysInMonth());
}

void LEJDATUMHOVEGE(int monthsAhead)
{
    // Does nothing when no form is open.
    setExpiry(monthEndAhead(deskToday(), monthsAhead));
}

void LEJDATUMBEALLIT(const QString &kind)
{
    DijForm *f = dijForm();
    if (!f)
        return;
    const QDate today = deskToday();
    // Only these four texts do anything; any other kind is ignored.
    if (kind == QStringLiteral("Tegnap"))
        setDate(f->T_DijLejar, today.addDays(-1));
    else if (kind == QStringLiteral("2050.01.01."))
        setDate(f->T_DijLejar, kOpenEndedFixed);
    else if (kind == QStringLiteral("+1"))
        setDate(f->T_DijHuseg, monthEndAhead(today, 12));
    else if (kind == QStringLiteral("+2"))
        setDate(f->T_DijHuseg, monthEndAhead(today, 24));
}

}  // namespace kelvos
