// The subscriber editor's window: building the form, filling it for the
// edited subscriber, and the pickers beside the fields.
#include "desk/elofizeto.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/elofizeto_form.h"
#include "desk/register_form.h"
#include "desk/registers.h"
#include "platform/office.h"
#include "platform/ui.h"
#include "shell/jogosultsag.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The form of the editor that is running now. ELOFIZETO points this at its own stack form only for
// the modal run and then restores the previous value, so an editor opened from inside another one
// hands control back to the outer form when it closes.
ElofizetoForm *openForm = nullptr;

// Targets of the two tax-number lookup links under the form. Clicking a link passes its address to
// office::openDocument.
const char *const kEuVatCheck = "https://ec.europa.eu/taxation_customs/vies/";
const char *const kSoleTraderCheck = "https://www.nyilvantarto.hu/ugyseged/NyilvantartasLekerdezesMegjelenito.xhtml";

// Lays the labelled controls out in two columns of label/control pairs.
struct FormGrid {
    QDialog &window;
    QGridLayout *grid;
    // Current grid row. Each logical column takes three grid columns: label, control, extra. For
    // example, column 1 puts the label at grid column 3, the control at 4 and a button at 5.
    // next() must be called to start a new row.
    int row = 0;

    // Places the box on the current row at once. A maxLength of 0 or less leaves Qt's default
    // length limit, and an empty tip gives an empty tooltip.
    QLineEdit *line(const char *label, const char *name, int maxLength, int column = 0, const char *tip = "")
    {
        auto *box = new QLineEdit(&window);
        box->setObjectName(name);
        if (maxLength > 0)
            box->setMaxLength(maxLength);
        box->setToolTip(QString::fromUtf8(tip));
        place(label, box, column);
        return box;
    }
    // Passes 0, so the box has no length cap. These boxes are filled by pickers or by code, not
    // typed into.
    QLineEdit *readOnly(const char *label, const char *name, int column = 0)
    {
        QLineEdit *box = line(label, name, 0, column);
        box->setReadOnly(true);
        return box;
    }
    void place(const char *label, QWidget *control, int column)
    {
        grid->addWidget(new QLabel(QString::fromUtf8(label), &window), row, column * 3);
        grid->addWidget(control, row, column * 3 + 1);
    }
    // Puts a control into the third cell of the given column on the current row, beside that row's
    // control.
    void extra(QWidget *control, int column) { grid->addWidget(control, row, column * 3 + 2); }
    void next() { ++row; }
};

// Buttons are stacked in the side column in the order they are created, so the call order in
// buildButtons is the on-screen order.
QPushButton *sideButton(QDialog &window, QVBoxLayout *column, const char *name, const char *caption)
{
    QPushButton *button = makeButton(&window, QString::fromUtf8(name), QString::fromUtf8(caption));
    column->addWidget(button);
    return button;
}

// The label does not open the link itself. linkActivated hands the href to office::openDocument.
QLabel *link(QDialog &window, const char *caption, const char *url)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromUtf8(url), QString::fromUtf8(caption)),
                             &window);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &href) { office::openDocument(href); });
    return label;
}

QLabel *note(QDialog &window, const char *text, const char *colour)
{
    auto *label = new QLabel(QString::fromUtf8(text), &window);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QString::fromUtf8(colour)));
    return label;
}

// The box takes whatever TOMBVAL returns for the list and the current text, so the current value
// is what the picker starts from.
void pickFromList(QLineEdit *box, const QStringList &list)
{
    box->setText(TOMBVAL(list, box->text()));
}

// The object name ends in the field number, so each tax field's button has its own name. The field
// is captured by value and passed to CHECKTAXNUMBERFROMNAV on click.
QPushButton *taxCheckButton(QDialog &window, int field)
{
    QPushButton *button = makeButton(&window, QStringLiteral("Bt_AdoszEll%1").arg(field),
                                     QStringLiteral("<- Adószám ellenőrzése"));
    QObject::connect(button, &QPushButton::clicked, &window, [field] { CHECKTAXNUMBERFROMNAV(field); });
    return button;
}

// The order of calls is the layout: each g.next() closes a row. Address fields sit in column 0,
// and personal, tax and company fields sit in column 1.
void buildFields(ElofizetoForm &f, QDialog &w, QGridLayout *grid)
{
    FormGrid g{w, grid};
    f.T_Kod = g.readOnly("Kód", "T_Kod");
    g.next();
    f.T_Nev = g.line("Név", "T_Nev", 40, 0, "Ügyfél neve 40 hosszan");
    f.T_Tipus = g.line("Típus", "T_Tipus", 30, 1);
    g.next();
    f.T_Nev1 = g.line("", "T_Nev1", 40);
    f.T_Fizmod = g.readOnly("Fiz.mód", "T_Fizmod", 1);
    g.next();
    f.T_Varos = g.readOnly("Település", "T_Varos");
    f.T_kezbesites = g.readOnly("Kézbesítés", "T_kezbesites", 1);
    f.jellemzo = new QLabel(&w);
    f.jellemzo->setObjectName("Label_Jellemzo");
    g.extra(f.jellemzo, 1);
    g.next();
    f.T_Kerulet = g.line("Kerület", "T_Kerulet", 2, 0, "2 hosszan");
    f.T_Korlevel = g.readOnly("Körlevél", "T_Korlevel", 1);
    g.next();
    f.T_Utca = g.readOnly("Utca", "T_Utca");
    f.T_Aneve = g.line("Anyja neve", "T_Aneve", 30, 1);
    g.next();
    f.T_Hazszam = g.line("Házszám", "T_Hazszam", 5, 0, "5 hosszan");
    // Only digits are accepted. Together with the length cap of 5, the house number is 0 to 5
    // digits.
    f.T_Hazszam->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f.T_Hazszam));
    f.T_Szulhely = g.line("Születési helye", "T_Szulhely", 30, 1);
    g.next();
    f.T_Ep = g.line("Épület", "T_Ep", 5);
    f.T_Szido = makeDateBox(w, "T_Szido");
    g.place("Születési idő", f.T_Szido, 1);
    g.next();
    f.T_Lh = g.line("Lépcsőház", "T_Lh", 4);
    f.T_Szig = g.line("Szem.ig. száma", "T_Szig", 15, 1);
    g.next();
    f.T_Sz = g.line("Szint", "T_Sz", 3);
    f.T_Adosz = g.line("Adószám", "T_Adosz", 15, 1);
    g.extra(taxCheckButton(w, FieldAdoszam), 1);
    g.next();
    f.T_Ajto = g.line("Ajtó", "T_Ajto", 3);
    // A format hint with an empty label sits under the tax number, in the control cell of column
    // 1.
    g.place("", new QLabel(QStringLiteral("Formátum: 12345678-9-01"), &w), 1);
    g.next();
    f.T_Hrsz = g.line("Hrsz", "T_Hrsz", 20);
    f.T_GroupMemberTaxNumber = g.line("Csop.t.adósz:", "T_GroupMemberTaxNumber", 15, 1);
    g.extra(taxCheckButton(w, FieldGroupMember), 1);
    g.next();
    f.T_Bankszla = g.line("Számlaszám", "T_Bankszla", 24, 0, "Bankszámla száma 24 karakter hosszan");
    f.T_Bankszla->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), f.T_Bankszla));
    f.T_CommunityVatNumber = g.line("Köz.adósz.:", "T_CommunityVatNumber", 15, 1);
    QPushButton *communityCheck = taxCheckButton(w, FieldCommunityVat);
    g.extra(communityCheck, 1);
    // The community VAT number is kept but not offered on the form.
    f.T_CommunityVatNumber->hide();
    communityCheck->hide();
    // Hides the community VAT row's label. itemAtPosition(g.row, 3) is the label cell of column 1,
    // so it must be read before g.next() moves the row on.
    grid->itemAtPosition(g.row, 3)->widget()->hide();
    g.next();
    f.T_Bank = g.readOnly("Ugiro bank", "T_Bank");
    f.T_Cegj = g.line("Cégjegyzék sz.", "T_Cegj", 15, 1);
    g.next();
    f.T_Nyito = g.line("Nyitó összeg", "T_Nyito", 11, 0, "Túlfizetés(+) Hátralék(-)");
    numericOnly(f.T_Nyito);
    f.T_Email = g.line("Email cím", "T_Email", 100, 1);
    g.next();
    f.T_Szd = makeDateBox(w, "T_Szd");
    g.place("Szerződéskötés", f.T_Szd, 0);
    f.T_FizStatus = g.line("Fiz.Státusz (1..5):", "T_FizStatus", 10, 1);
    g.next();
    f.Combo_BillingCycle = new QComboBox(&w);
    f.Combo_BillingCycle->setObjectName("Combo_BillingCycle");
    // The item positions of G.BILLINGCYCLE are what loadSubscriber and prefillNew select by index.
    f.Combo_BillingCycle->addItems(G.BILLINGCYCLE);
    g.place("Számlázási ciklus:", f.Combo_BillingCycle, 0);
    g.next();
    // textEdited fires only on user edits, not on setText, so the lowercasing does not trigger
    // itself again. setText moves the cursor to the end, so the cursor position is saved and put
    // back.
    QObject::connect(f.T_Email, &QLineEdit::textEdited, f.T_Email, [box = f.T_Email](const QString &text) {
        if (text != text.toLower()) {
            const int cursor = box->cursorPosition();
            box->setText(text.toLower());
            box->setCursorPosition(cursor);
        }
    });
}

void buildButtons(ElofizetoForm &f, QDialog &w, QVBoxLayout *column)
{
    f.Gomb_Ment = sideButton(w, column, "Gomb_Ment", "Mentés");
    // The mode is fixed when the button is built: "UJ" for a new subscriber, empty for an edit.
    // This works because ELOFIZETO sets isNew before buildWindow.
    QObject::connect(f.Gomb_Ment, &QPushButton::clicked, &w, [mode = f.isNew ? QStringLiteral("UJ") : QString()] {
        PARTMENT(mode);
    });
    // Rejecting the dialog ends the modal run in ELOFIZETO.
    QObject::connect(sideButton(w, column, "Gomb_Megsem", "Mégsem"), &QPushButton::clicked, &w, &QDialog::reject);
    column->addSpacing(12);
    QObject::connect(sideButton(w, column, "Bt_Telepulesek", "Települések"), &QPushButton::clicked, &w, SELECTCITY);
    // f is captured by reference. It lives on ELOFIZETO's stack for the whole modal run. The
    // street id is the picker's first element; an id of 0 or less, including text that does not
    // parse, means nothing was picked. The shown name is read back from the streets table rather
    // than taken from the picker's list.
    QObject::connect(sideButton(w, column, "Bt_Utcak", "Utcák"), &QPushButton::clicked, &w, [&f] {
        const QStringList street = UTCA();
        const long long id = street.value(0).toLongLong();
        if (id <= 0)
            return;
        setPickedId(f.T_Utca, id);
        // Only the first row of the lookup is used.
        f.T_Utca->setText(QString::fromStdString(SQL("SELECT name FROM streets WHERE id=" + std::to_string(id))
                                                     .GETROW(1)
                                                     .text("name")));
    });
    QObject::connect(sideButton(w, column, "Bt_Tipus", "Típus"), &QPushButton::clicked, &w,
                     [&f] { pickFromList(f.T_Tipus, G.TIPUSTOMB); });
    QObject::connect(sideButton(w, column, "Bt_Fizmod", "Fizetési mód"), &QPushButton::clicked, &w,
                     [&f] { pickFromList(f.T_Fizmod, G.FIZMODTOMB); });
    QObject::connect(sideButton(w, column, "Bt_Kezbesites", "Kézbesítési mód"), &QPushButton::clicked, &w,
                     [&f] { pickFromList(f.T_kezbesites, G.KEZBESITES); });
    QObject::connect(sideButton(w, column, "Bt_Korlevel", "Körlevél módok"), &QPushButton::clicked, &w,
                     [&f] { pickFromList(f.T_Korlevel, G.KORLEVELMODOK); });
    // Unlike the street picker, the bank's name is taken straight from the picker's second
    // element, with its id from the first.
    QObject::connect(sideButton(w, column, "Bt_Bankok", "<- Bankok"), &QPushButton::clicked, &w, [&f] {
        const QStringList bank = BANK();
        if (bank.value(0).toLongLong() <= 0)
            return;
        setPickedId(f.T_Bank, bank.value(0).toLongLong());
        f.T_Bank->setText(bank.value(1));
    });
    column->addStretch();
}

// The field grid takes the stretch on the left and the buttons stack on the right. Below them come
// the links, the two notes and a status label.
void buildWindow(ElofizetoForm &f, QDialog &w)
{
    w.setObjectName("WElofiz");
    w.setWindowTitle(QStringLiteral("Előfizetők"));
    auto *outer = new QVBoxLayout(&w);
    auto *body = new QHBoxLayout;
    auto *grid = new QGridLayout;
    buildFields(f, w, grid);
    body->addLayout(grid, 1);
    auto *buttons = new QVBoxLayout;
    buildButtons(f, w, buttons);
    body->addLayout(buttons);
    outer->addLayout(body);

    auto *links = new QHBoxLayout;
    links->addWidget(link(w, "1. adószám lekérdezés web adatbázisból", kEuVatCheck));
    links->addWidget(link(w, "2. adószám lekérdezés web adatbázisból", kSoleTraderCheck));
    links->addStretch();
    outer->addLayout(links);
    outer->addWidget(note(w, "Ha KTV nélküli Internetet kér, kérem ne felejtse el a körlevélmódoknál beállítani a "
                             "'KtvNelkuli'-re!", "rgb(255,0,0)"));
    outer->addWidget(note(w, "Ha több szolgáltatási helye van, akkor Egyeb-re állítsa be!!! Ez a hűségnyomtatásnál "
                             "fontos!!!", "rgb(0,128,0)"));
    // The status label shows whether this is a new entry or an edit of an existing subscriber.
    auto *status = new QLabel(QStringLiteral("     ") + (f.isNew ? QStringLiteral("Új felvitel") : QStringLiteral("Módosítás")),
                              &w);
    status->setObjectName("StatusBar");
    status->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(status);

    // After the contract date is finished, focus jumps to the save button.
    QObject::connect(f.T_Szd, &QDateEdit::editingFinished, &w, [&f] { f.Gomb_Ment->setFocus(); });
    // Every change to one of the three tax boxes reruns CHECKTAXNUMBER for that field, including
    // changes made by code. The check only acts on this form once ELOFIZETO has made it the open
    // form and set loaded, so filling the boxes on load does not recolour them.
    const std::pair<QLineEdit *, int> taxNumbers[] = {
        {f.T_Adosz, FieldAdoszam}, {f.T_GroupMemberTaxNumber, FieldGroupMember}, {f.T_CommunityVatNumber, FieldCommunityVat}};
    for (const auto &[box, field] : taxNumbers)
        QObject::connect(box, &QLineEdit::textChanged, &w, [field] { CHECKTAXNUMBER(field); });
}

// Copies one column's text into a box, empty when the column is empty.
void setText(QLineEdit *box, const Row &row, const char *column)
{
    box->setText(QString::fromStdString(row.text(column)));
}

// Fills the form from the subscriber's row; false when there is no such subscriber.
bool loadSubscriber(ElofizetoForm &f)
{
    // Settlement, street and bank are joined loosely: a subscriber whose
    // settlement or street row is gone still opens, with that field empty to choose again.
    Result r = SQL("SELECT subs.*, lakhely.irsz AS Irsz, lakhely.name AS Varos, lakhely.delivery AS Delivery, "
                   "streets.name AS Utca, banks.Name AS BankNev FROM subs "
                   "LEFT JOIN cities AS lakhely ON subs.city_id = lakhely.id "
                   "LEFT JOIN streets ON subs.street_id = streets.id "
                   "LEFT JOIN banks ON subs.bank_id = banks.Id where subs.id=" + f.subId.toStdString());
    // A network error or no matching row gives false, and ELOFIZETO then shows a message and
    // closes. subId has already been checked to be numeric before it is put into the statement.
    if (r.NETERR() || r.LASTREC() == 0)
        return false;
    const Row row = r.GETROW(1);
    f.T_Kod->setText(f.subId);
    setText(f.T_Nev, row, "name");
    setText(f.T_Nev1, row, "name2");
    // An empty joined name means the join found nothing. The box and its picked id are then left
    // unset, so pickedId gives 0 for it.
    if (!row.text("Varos").empty()) {
        f.T_Varos->setText(QString::fromStdString(row.text("Irsz") + " " + row.text("Varos")));
        setPickedId(f.T_Varos, row.FIELDGET("city_id").integer());
    }
    if (!row.text("Utca").empty()) {
        setText(f.T_Utca, row, "Utca");
        setPickedId(f.T_Utca, row.FIELDGET("street_id").integer());
    }
    if (!row.text("BankNev").empty()) {
        setText(f.T_Bank, row, "BankNev");
        setPickedId(f.T_Bank, row.FIELDGET("bank_id").integer());
    }
    setText(f.T_Kerulet, row, "kerulet");
    setText(f.T_Hazszam, row, "hazszam");
    setText(f.T_Ep, row, "epulet");
    setText(f.T_Lh, row, "lepcsohaz");
    setText(f.T_Sz, row, "szint");
    setText(f.T_Ajto, row, "ajto");
    setText(f.T_Hrsz, row, "hrsz");
    setText(f.T_Tipus, row, "tipus");
    setText(f.T_Fizmod, row, "fizmod");
    setText(f.T_kezbesites, row, "szla_kezbesites");
    setText(f.T_Korlevel, row, "circular_letter");
    setText(f.T_Aneve, row, "anyanev");
    setText(f.T_Szulhely, row, "szulhely");
    setDate(f.T_Szido, row.FIELDGET("szulido").date());
    setText(f.T_Szig, row, "szigszam");
    setText(f.T_Adosz, row, "adoszam");
    setText(f.T_GroupMemberTaxNumber, row, "groupMemberTaxNumber");
    setText(f.T_CommunityVatNumber, row, "communityVatNumber");
    setText(f.T_Cegj, row, "cegszam");
    setText(f.T_Email, row, "email");
    setText(f.T_Bankszla, row, "bankszla");
    f.T_Nyito->setText(QString::fromStdString(NUMTEXT(row.num("nyitoft"))));
    setDate(f.T_Szd, row.FIELDGET("szerzdat").date());
    setText(f.T_FizStatus, row, "fiz_status");
    const QString cycle = QString::fromStdString(row.text("billing_cycle"));
    // An empty stored cycle selects the first item. Otherwise ZS_ASCAN's result is shifted down by
    // one to give the combo index.
    f.Combo_BillingCycle->setCurrentIndex(cycle.isEmpty() ? 0 : ZS_ASCAN(G.BILLINGCYCLE, cycle) - 1);
    f.jellemzo->setText(QStringLiteral("Jellemző: ") + QString::fromStdString(row.text("Delivery")));
    // Snapshot of the loaded values. CHECKTAXNUMBER compares the tax number with loadedAdoszam, so
    // an unchanged number can still be saved without a new check.
    f.loadedName = f.T_Nev->text().trimmed();
    f.loadedTipus = f.T_Tipus->text().trimmed();
    f.loadedAdoszam = f.T_Adosz->text().trimmed();
    return true;
}

// A new subscriber starts with the first entry of each list, or empty text if a list is empty. If
// "Havi" is missing, indexOf gives -1 and the combo is left with no selection.
void prefillNew(ElofizetoForm &f)
{
    f.T_Tipus->setText(G.TIPUSTOMB.value(0));
    f.T_Fizmod->setText(G.FIZMODTOMB.value(0));
    f.T_Korlevel->setText(G.KORLEVELMODOK.value(0));
    f.T_Nyito->setText(QStringLiteral("0"));
    f.Combo_BillingCycle->setCurrentIndex(int(G.BILLINGCYCLE.indexOf(QStringLiteral("Havi"))));
}

}  // namespace

// Returns the open form only while it has a window, so callers outside a running editor get null.
ElofizetoForm *elofizetoForm()
{
    return openForm && openForm->window ? openForm : nullptr;
}

// Maps a field constant to its box. An unknown field or no open form gives null, and the colour
// and check helpers then do nothing.
QLineEdit *taxNumberBox(int field)
{
    ElofizetoForm *f = elofizetoForm();
    if (!f)
        return nullptr;
    switch (field) {
    case FieldAdoszam: return f->T_Adosz;
    case FieldGroupMember: return f->T_GroupMemberTaxNumber;
    case FieldCommunityVat: return f->T_CommunityVatNumber;
    default: return nullptr;
    }
}

// The picked id is kept in the "tag" dynamic property. An unset property converts to 0.
long long pickedId(const QLineEdit *box)
{
    return box->property("tag").toLongLong();
}

void setPickedId(QLineEdit *box, long long id)
{
    box->setProperty("tag", id);
}

// The minimum date stands for "no date". setSpecialValueText shows a blank while the box is at
// that minimum, and new boxes start there.
QDateEdit *makeDateBox(QDialog &window, const char *name)
{
    auto *box = new QDateEdit(&window);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    box->setCalendarPopup(true);
    box->setSpecialValueText(QStringLiteral(" "));  // the minimum date stands for "no date"
    box->setDate(box->minimumDate());
    return box;
}

// The reverse of setDate: the minimum gives a null QDate and an invalid date gives the minimum, so
// an empty stored date round-trips as empty.
QDate dateOf(const QDateEdit *box)
{
    return box->date() == box->minimumDate() ? QDate() : box->date();
}

void setDate(QDateEdit *box, const QDate &date)
{
    box->setDate(date.isValid() ? date : box->minimumDate());
}

// The form and dialog live on this stack frame for the whole modal run. The steps run in order:
// rights check, id check, build, hiding the save button without full rights, filling, and only
// then registering the form as open and setting loaded.
void ELOFIZETO(const QString &mode)
{
    if (JOGOSULT(2, "T") == 3)
        return;
    ElofizetoForm form;
    form.isNew = mode == QStringLiteral("UJ");
    if (!form.isNew) {
        // An edit needs the selected subscriber id from G.AKTPARTID to parse as a number.
        // Otherwise the clerk is asked to choose one.
        form.subId = QString::fromStdString(G.AKTPARTID).trimmed();
        bool numeric = false;
        form.subId.toLongLong(&numeric);
        if (!numeric) {
            ui::MSGBOX(QStringLiteral("Válassz ügyfelet"));
            return;
        }
    }
    QDialog window;
    form.window = &window;
    buildWindow(form, window);
    if (JOGOSULT(2) != 1)
        form.Gomb_Ment->hide();  // view only
    if (form.isNew) {
        prefillNew(form);
    } else if (!loadSubscriber(form)) {
        ui::MSGBOX(QStringLiteral("Nem találom az ügyfél rekordot!"), QStringLiteral("Hiba!"));
        return;
    }
    // Keeps the previous open form so that it is restored after this dialog closes.
    ElofizetoForm *outer = openForm;
    openForm = &form;
    form.T_Nev->setFocus();
    // Set only after filling, so tax-number changes made while loading do not run the save-button
    // check.
    form.loaded = true;
    ui::EXEC(window);
    openForm = outer;
}

void SELECTCITY()
{
    ElofizetoForm *f = elofizetoForm();
    if (!f)
        return;
    const QStringList city = TELEPULES();  // {id, name, postal code}
    const long long id = city.value(0).toLongLong();
    if (id <= 0)
        return;
    // The box shows postal code, then name. The id goes into the tag for saving.
    f->T_Varos->setText(city.value(2).trimmed() + " " + city.value(1).trimmed());
    setPickedId(f->T_Varos, id);
    SHOWSPECIFICDELIVERYMODE(id);
}

// Reads the settlement's delivery mode and writes it into both the delivery box and the "Jellemző"
// label, so picking a settlement overrides the delivery mode chosen before.
void SHOWSPECIFICDELIVERYMODE(long long cityId)
{
    ElofizetoForm *f = elofizetoForm();
    if (!f)
        return;
    const QString delivery = QString::fromStdString(
        SQL("SELECT delivery FROM cities WHERE id=" + std::to_string(cityId)).GETROW(1).text("delivery"));
    f->T_kezbesites->setText(delivery);
    f->jellemzo->setText(QStringLiteral("Jellemző: ") + delivery);
}

}  // namespace kelvos
