#pragma once
// The running account of a subscriber: its payment documents, its invoices
// with their reporting state at the tax authority, and the balance. Built
// without any window, so the desk's account page ("Folyószámla") and the
// command line show the same rows and colours.

#include "invoicing/egyenleg.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <string>

class QWidget;
class QVBoxLayout;

namespace kelvos {

struct AccountCell {
    QString text;
    QColor background;  // invalid: white
};
using AccountRow = QList<AccountCell>;

struct AccountView {
    QList<AccountRow> payments;  // the columns of Grid_Befiz
    QList<AccountRow> invoices;  // the 18 columns of Grid_Szamla
    std::string error;           // a statement failed
};

// Order of the payments grid: by date (date, then document number, both
// descending) or by recording (row id descending).
enum class PaymentOrder { Date, Created };

AccountView buildAccount(const std::string &subId, bool archive, PaymentOrder order);

// Builds the account page's grids, boxes and balance frame into `layout`.
void buildAccountControls(QWidget *page, QVBoxLayout *layout);
// The balance as the balance frame shows it, on one line.
QString accountBalanceLine(const Egyenleg &e);
// Refreshes the account page when the desk is open with a current subscriber
// (work done elsewhere, such as an annulment, changed what it shows).
void refreshOpenAccount();
// The column captions of Grid_Befiz and Grid_Szamla.
const QStringList &accountPaymentHeaders();
const QStringList &accountInvoiceHeaders();

// kelvos-admin account SUBSCRIBER [--archive] [--order date|created], on the
// open main connection: the rows of both grids tab-separated, a coloured cell
// followed by "{R,G,B}", then the balance line. 0 done, 1 a statement failed,
// 2 a bad argument or an unknown subscriber.
int accountCommand(const QString &subscriber, bool archive, const QString &order);

}  // namespace kelvos
