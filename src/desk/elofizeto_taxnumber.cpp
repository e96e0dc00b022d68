// The tax number fields of the subscriber editor: their format, their live
// colour and the save button, and the check with the tax authority. A new or
// changed number can only be saved after it was checked in this form.
#include "desk/elofizeto.h"

#include "data/sqllog.h"
#include "desk/elofizeto_form.h"
#include "platform/ui.h"
#include "taxauthority/checktaxnumber.h"

#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace kelvos {

namespace {

void colour(int field, const char *style)
{
    if (QLineEdit *box = taxNumberBox(field))
        box->setStyleSheet(QString::fromUtf8(style));
}

// The check button's steps run under a guard: an unexpected failure is
// logged to "run.log" and reported with the step's code.
template <class Step>
bool guarded(Step step, const QString &label, const QString &text, const QString &title)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        SQLLOG("-", "run.log");
        SQLLOG((label + " - Ole2TxtError(): ").toStdString() + e.what(), "run.log");
        SQLLOG((label + " - oErr:description: ").toStdString() + e.what(), "run.log");
        ui::MSGBOX(text, title, ui::Icon::Error);
        return false;
    }
}

}  // namespace

bool ISVALIDTAXNUMBERFORMAT(const QString &text)
{
    const QString s = text.trimmed();
    if (s.size() != 13)
        return false;
    for (int i = 0; i < 13; ++i) {
        const bool dash = i == 8 || i == 10;
        if (dash ? s[i] != QLatin1Char('-') : !(s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')))
            return false;
    }
    return true;
}

void ENABLESAVEBUTTON(int field)
{
    colour(field, "background-color: rgb(200,255,200); color: rgb(0,0,0);");
    if (ElofizetoForm *f = elofizetoForm())
        f->Gomb_Ment->setEnabled(true);
}

void DISABLESAVEBUTTON(int field)
{
    colour(field, "background-color: rgb(160,0,0); color: rgb(255,255,255);");
    if (ElofizetoForm *f = elofizetoForm())
        f->Gomb_Ment->setEnabled(false);
}

void CHECKTAXNUMBER(int field)
{
    ElofizetoForm *f = elofizetoForm();
    QLineEdit *box = taxNumberBox(field);
    if (!f || !box || !f->loaded)
        return;
    const QString text = box->text().trimmed();
    if (text.size() < 13)
        return;  // typing and clearing leave the state as it was
    const bool unchanged = !f->isNew && text == f->loadedAdoszam;
    const bool checked = ISVALIDTAXNUMBERFORMAT(text) && f->navChecked && f->lastCheckedTaxNumber == text;
    if (unchanged || checked)
        ENABLESAVEBUTTON(field);
    else
        DISABLESAVEBUTTON(field);
}

void CHECKTAXNUMBERFROMNAV(int field)
{
    ElofizetoForm *f = elofizetoForm();
    QLineEdit *box = taxNumberBox(field);
    if (!f || !box)
        return;
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return;
    if (text.size() != 13) {
        ui::MSGBOX(QStringLiteral("Az adószámnak legalább 13 karakterből kell állnia amiben benne van a 2 \"-\" jel is!"));
        return;
    }
    const QString failed = QStringLiteral("Hibára futott az Elofizeto.prg -> CheckTaxNumberFromNav(") + text
                           + QStringLiteral(") függvény. Kérem nézze át a logokat!");
    const QString label = QStringLiteral("Elofizeto.prg -> CheckTaxNumberFromNav(") + text + ")";
    // The window shows the registered data; the clerk compares them, the verdict is not used here.
    if (!guarded([&] {
            f->navChecked = true;
            CHECKTAXNUMBERNAV(text);
        }, label, failed, QStringLiteral("Hibakód: #1")))
        return;
    if (!guarded([&] { f->lastCheckedTaxNumber = text; }, label, failed, QStringLiteral("Hibakód: #2")))
        return;
    const QString n = QString::number(field);
    guarded([&] { CHECKTAXNUMBER(field); }, label,
            QStringLiteral("Hibára futott az Elofizeto.prg ->  CheckTaxNumberFromNav(") + n
                + QStringLiteral(") -> CheckTaxNumber(") + n + QStringLiteral(") függvény. Kérem nézze át a logokat!"),
            QStringLiteral("Hibakód: #3"));
}

}  // namespace kelvos
