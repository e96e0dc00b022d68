// Page "Adatlap": the current subscriber's master data, read-only, and the
// phone book below it.
#include "desk/adatlap.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/phonebook.h"
#include "desk/pult.h"
#include "desk/pult_controls.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "shell/jogosultsag.h"
#include "shell/login.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// The read-only fields in the order of the statement's columns.
struct Field {
    const char *name;
    const char *column;
};
// Every name here must match a box that buildFields creates from kLines, and every column must be
// an alias in ADATLAP_FILL's SELECT. A name with no box is skipped without notice.
const Field kFields[] = {
    {"Text_Id", "Pkod"},          {"Text_Name", "Nev"},         {"Text_Name2", "Nev2"},
    {"Text_Irsz", "Irsz"},        {"Text_City", "Varos"},       {"Text_Street", "Utca"},
    {"Text_Hsz", "Hsz"},          {"Text_Tipus", "Tipus"},      {"Text_Fizmod", "Fizmod"},
    {"Text_Anyanev", "Anyanev"},  {"Text_Szulhely", "Szulhely"}, {"Text_Szulido", "Szulido"},
    {"Text_Szigszam", "Szigszam"}, {"Text_Adoszam", "Adoszam"}, {"Text_Cegszam", "Cegszam"},
    {"Text_Bankszla", "Bankszla"}, {"Text_Bank", "Bank"},       {"Text_NyitoFT", "NyitoFT"},
    {"Text_Szerzdat", "Szerzdat"},
};

// Each caption with the fields on its line.
struct Line {
    const char *caption;
    std::initializer_list<const char *> fields;
};
// buildFields puts each line on one grid row, with its fields in columns 1 onward. The address
// line, with four fields, is the widest.
const Line kLines[] = {
    {"Ügyfélszám", {"Text_Id"}},
    {"Név", {"Text_Name", "Text_Name2"}},
    {"Cím", {"Text_Irsz", "Text_City", "Text_Street", "Text_Hsz"}},
    {"Típus", {"Text_Tipus"}},
    {"Fizetési mód", {"Text_Fizmod"}},
    {"Anyja neve, születési helye, ideje", {"Text_Anyanev", "Text_Szulhely", "Text_Szulido"}},
    {"Szem. ig. sz., adószám, cégjegyzék sz.", {"Text_Szigszam", "Text_Adoszam", "Text_Cegszam"}},
    {"Bankszámla száma, bank neve", {"Text_Bankszla", "Text_Bank"}},
    {"Nyitó összeg, szerződéskötés dátuma", {"Text_NyitoFT", "Text_Szerzdat"}},
};

// Looks a widget up by object name under the desk window. Returns null when the window or the
// named child is missing.
template <class T>
T *sheet(const char *name)
{
    QWidget *w = PULTABLAK();
    return w ? w->findChild<T *>(name) : nullptr;
}

QLabel *bigLabel(QWidget *page, const char *name, int points)
{
    auto *label = new QLabel(page);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    // The text can be selected and copied but not edited.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *buildFields(PultControls &d, QWidget *page)
{
    auto *box = new QWidget(page);
    auto *grid = new QGridLayout(box);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Befiz. azonosító"), box), row, 0);
    // The payer code is kept in PultControls, while the billing and status labels are found again
    // only by their names.
    d.payerCode = bigLabel(box, "Label_BefizAzonosito", 20);
    d.payerCode->setToolTip(QStringLiteral("Ellenőrző kóddal ellátott befizető azonosító"));
    grid->addWidget(d.payerCode, row++, 1, 1, 4);
    for (const Line &line : kLines) {
        grid->addWidget(new QLabel(QString::fromUtf8(line.caption), box), row, 0);
        int column = 1;
        for (const char *name : line.fields) {
            auto *field = new QLineEdit(box);
            field->setObjectName(name);
            field->setReadOnly(true);
            grid->addWidget(field, row, column++);
        }
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("Számlázás:"), box), row, 0);
    // The big labels span four columns, matching the widest line of fields.
    grid->addWidget(bigLabel(box, "Label_Szamlazas", 14), row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Fiz.Sátusz:"), box), row, 0);
    QLabel *status = bigLabel(box, "Label_FizStatusz", 10);
    status->setStyleSheet(QStringLiteral("color: rgb(0,128,0);"));
    grid->addWidget(status, row++, 1, 1, 4);
    // Column 2 takes the spare width.
    grid->setColumnStretch(2, 1);
    return box;
}

// A value as the sheet shows it: dates as year.month.day, the text "Null" as nothing.
QString shown(const Value &value)
{
    // Text "NULL" or "null", in any case, becomes an empty box.
    const QString text = QString::fromStdString(trim(AUTOCONVERT(value)));
    return text.compare(QStringLiteral("Null"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

// Clearing comes first, so a subscriber with no row, or one hidden from the clerk, never shows the
// previous subscriber's data.
void clearFields()
{
    for (const Field &f : kFields)
        if (auto *box = sheet<QLineEdit>(f.name))
            box->clear();
    for (const char *name : {"Label_Szamlazas", "Label_FizStatusz"})
        if (auto *label = sheet<QLabel>(name))
            label->clear();
}

}  // namespace

void buildAdatlapPage(PultControls &d, QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(buildFields(d, page));
    layout->addWidget(buildPhoneBook(page), 1);
}

void ADATLAP_FILL()
{
    // There is nothing to fill before the desk controls exist.
    if (!pultControls())
        return;
    clearFields();
    bool number = false;
    // G.AKTPARTID is text. "  42 " gives 42. "", "abc" or "0" leave the fields empty and fill the
    // phone book for id 0.
    const long long id = QString::fromStdString(G.AKTPARTID).trimmed().toLongLong(&number);
    if (!number || id <= 0) {
        fillPhoneBook(0);
        return;
    }
    // The INNER JOINs return no row for a subscriber whose city or street is missing, so the
    // fields stay empty. A missing bank only leaves Bank empty.
    Result r = SQL("SELECT subs.id as Pkod, subs.name as Nev, subs.name2 as Nev2, lakhely.irsz as Irsz, "
                   "lakhely.name as Varos, streets.name as Utca, subs.hsz as Hsz, subs.tipus as Tipus, "
                   "subs.fizmod as Fizmod, subs.anyanev as Anyanev, subs.szulhely as Szulhely, "
                   "subs.szulido as Szulido, subs.szigszam as Szigszam, subs.adoszam as Adoszam, "
                   "subs.cegszam as Cegszam, subs.bankszla as Bankszla, banks.Name as Bank, "
                   "subs.nyitoft as NyitoFT, subs.szerzdat as Szerzdat, subs.fiz_status as FizStatus, "
                   "subs.billing_cycle AS BillingCycle "
                   " FROM subs INNER JOIN cities AS lakhely ON lakhely.id=subs.city_id "
                   "INNER JOIN streets ON streets.id=subs.street_id "
                   "LEFT JOIN banks ON banks.Id=subs.bank_id "
                   " where subs.id=" + std::to_string(id));
    // A network error ends the session: after the message the clerk is logged out and the phone
    // book is not refilled.
    if (r.NETERR()) {
        ui::MSGBOX(QStringLiteral("Adatlap_fill() SQL hiba: ") + QString::fromStdString(r.errorText()));
        LOGOUT();
        return;
    }
    // At level 3 of the subscriber right the clerk sees no master data.
    if (JOGOSULT(2) != 3 && r.LASTREC() > 0) {
        const Row row = r.GETROW(1);
        for (const Field &f : kFields)
            if (auto *box = sheet<QLineEdit>(f.name))
                box->setText(shown(row.FIELDGET(f.column)));
        // These two labels come from buildFields, and the lookup result is used directly, so they
        // must exist under the desk window.
        sheet<QLabel>("Label_Szamlazas")->setText(shown(row.FIELDGET("BillingCycle")));
        sheet<QLabel>("Label_FizStatusz")->setText(shown(row.FIELDGET("FizStatus")));
    }
    // The phone book is filled for the same id as the master data.
    fillPhoneBook(id);
}

}  // namespace kelvos
