/*
 * Computes a subscriber's balance as opening amount plus payments minus invoiced amounts, all read
 * through SQL, optionally only up to a date. EGYENLEG can also write the figures to the desk's
 * account labels. egyenlegForint and egyenlegFelirat round the balance to whole forints and pick
 * its caption from the sign of that rounded value.
 */
#include "invoicing/egyenleg.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"

#include <QLabel>

#include <cmath>

namespace kelvos {

namespace {

constexpr const char *kBlue = "color: rgb(0, 128, 255);";
constexpr const char *kRed = "color: rgb(255, 0, 0);";

double firstNumber(const std::string &statement)
{
    Result r = SQL(statement);
    // With no result row the value is 0.
    return r.LASTREC() > 0 ? r.GETROW(1).FIELDGET(1).num() : 0;
}

void setLabel(const char *name, const QString &text, const char *style = nullptr)
{
    if (QLabel *label = accountControl<QLabel>(QString::fromLatin1(name))) {
        label->setText(text);
        if (style)
            label->setStyleSheet(QString::fromLatin1(style));
    }
}

QString money(double amount)
{
    return QString::fromStdString(PICTURE(egyenlegForint(amount), G.FTPIC.toStdString()));
}

void showOnDesk(const Egyenleg &e)
{
    if (accountInRecovery())
        return;
    setLabel("L_Nyito", money(e.nyito));
    setLabel("L_Szamla", money(e.szamla));
    setLabel("L_Befiz", money(e.befiz));
    // The amount is shown without its sign. The L_Ir caption and its colour carry the sign
    // instead: a balance of -1000.4 shows 1000 under "Hátralék:" in red.
    setLabel("L_Egyenleg", money(std::fabs(e.egyenleg)));
    // Uses the rounded value, so -0.3 rounds to 0 and counts as overpaid, in blue.
    const bool overpaid = egyenlegForint(e.egyenleg) >= 0;
    setLabel("L_Ir", egyenlegFelirat(e.egyenleg), overpaid ? kBlue : kRed);
}

}  // namespace

double egyenlegForint(double balance)
{
    return ROUND(balance, 0) + 0.0;  // + 0.0 turns -0 into 0
}

QString egyenlegFelirat(double balance)
{
    return egyenlegForint(balance) >= 0 ? QStringLiteral("Túlfizetés:") : QStringLiteral("Hátralék:");
}

Egyenleg EGYENLEG(const std::string &subId, bool show, const QDate &upto)
{
    Egyenleg e;
    // subId is pasted into the SQL text, so an empty or non-numeric id returns the default
    // Egyenleg without querying.
    if (subId.empty() || !NUMERIKUS(subId))
        return e;
    // The date limit applies to both sums, but never to the opening amount.
    const std::string until = upto.isValid() ? " and Datum <= " + sqlDate(upto) : std::string();
    e.nyito = firstNumber("Select subs.nyitoft as NyitoFt from subs where subs.id=" + subId);
    e.szamla = firstNumber("Select sum(Invoice.db * Invoice.ft) as Szlaft from invoices AS Invoice where (sub_id="
                           + subId + ") and (jel='S') and (storno !='F')" + until);
    e.befiz = firstNumber("Select sum(ft) as Bizft from invoices AS Invoice where (sub_id=" + subId
                          + ") and (jel='B') and (storno !='F')" + until);
    // For example, opening 1000 plus payments 5000 minus invoices 7000 gives -1000.
    e.egyenleg = e.nyito + e.befiz - e.szamla;
    if (show)
        showOnDesk(e);
    return e;
}

}  // namespace kelvos
