/*
 * Runs the cash desk's payment window, either for a new payment or for correcting the payment
 * selected in the account page's payment grid. BEFIZET builds a BefizForm on its own stack and
 * points the file-level openForm at it while the modal dialog runs, then clears it again. The
 * three handlers reach the window only through openForm and do nothing while it is null. For a
 * correction, correctablePayment first checks the selected grid row, and loadPayment then fills
 * the window from the invoices table. OK saves through befizetesMentese, closes the window and
 * refreshes the account page, after which the payment's row is selected again.
 */
#include "desk/befiz.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult.h"
#include "invoicing/befizment.h"
#include "invoicing/nyomtat_kepek.h"
#include "platform/ui.h"
#include "shell/jogosultsag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kelvos {

namespace {

// Text of the sub_id label until a payer is set; ONCHANGE_CHECKBOXBEFIZBANK compares against it to
// tell that there is no payer.
const QString kNoPayer = QStringLiteral("#SUB_ID");
const QString kCashDesk = QStringLiteral("PTAR");
// Bound of both amount boxes: the amount may go down to its negative, the cash given only down to
// 0.
constexpr double kLargestAmount = 999999999;

// State of one open payment window, shared with the handlers through openForm. The window is a
// QPointer, so BEFIZMENT can tell when the dialog is already gone.
struct BefizForm {
    QPointer<QDialog> window;
    QDateEdit *BDatum = nullptr;
    QDoubleSpinBox *BefizFt = nullptr, *inputAdottKp = nullptr;
    QLabel *labelVisszaJaroOsszeg = nullptr, *Label_6 = nullptr, *sub_id = nullptr;
    QLineEdit *VMegj = nullptr;
    QComboBox *CTipus = nullptr;
    QCheckBox *Check_Bank = nullptr;
    QString origin;
    QString biz;          // the corrected payment's number; empty for a new payment
    QString storedTipus;  // the corrected payment's type as stored (six characters)
};

// Set only while BEFIZET is running its window; null otherwise.
BefizForm *openForm = nullptr;

// Fills the type list and selects the first entry beginning with `select`
// (none when nothing does).
void fillTypes(QComboBox *combo, const QStringList &types, const QString &select)
{
    combo->clear();
    combo->addItems(types);
    // ZS_ASCAN's result is used as a 1-based position, with 0 meaning no match. A result of 3
    // selects index 2. Both 0 and a blank `select` give -1, which leaves nothing selected.
    const int position = select.trimmed().isEmpty() ? -1 : ZS_ASCAN(types, select);
    combo->setCurrentIndex(position - 1 < 0 ? -1 : position - 1);
}

QDoubleSpinBox *amountBox(QWidget *parent, const char *name, const QString &toolTip, double minimum)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setToolTip(toolTip);
    box->setRange(minimum, kLargestAmount);
    box->setDecimals(2);
    // No arrow buttons, so the amount can only be typed.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(name);
    return l;
}

void buildWindow(BefizForm &f, QDialog &w)
{
    w.setObjectName("Befiz");
    w.setWindowTitle(QStringLiteral("Befizetés"));
    auto *outer = new QVBoxLayout(&w);
    auto *logo = label(&w, QString(), "logo");
    const QPixmap picture(cegesLogoKep());
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(80, Qt::SmoothTransformation));
    outer->addWidget(logo);

    auto *frame = new QGroupBox(QStringLiteral("Pénztári befizetés"), &w);
    auto *grid = new QGridLayout(frame);
    int row = 0;
    // Starts at the desk's current date; loadPayment overwrites it for a correction.
    f.BDatum = new QDateEdit(pultNow().date(), frame);
    f.BDatum->setObjectName("BDatum");
    f.BDatum->setDisplayFormat("yyyy.MM.dd");
    f.BDatum->setCalendarPopup(true);
    grid->addWidget(label(frame, QStringLiteral("Befizetés dátuma")), row, 0);
    grid->addWidget(f.BDatum, row++, 1);

    // The amount may be negative, down to -kLargestAmount.
    f.BefizFt = amountBox(frame, "BefizFt", QStringLiteral("Befizetendő összeg"), -kLargestAmount);
    QFont big = f.BefizFt->font();
    big.setPointSize(24);
    f.BefizFt->setFont(big);
    grid->addWidget(label(frame, QStringLiteral("Befizetés összege")), row, 0);
    grid->addWidget(f.BefizFt, row, 1);
    grid->addWidget(label(frame, QStringLiteral(" Ft")), row++, 2);

    f.inputAdottKp = amountBox(frame, "inputAdottKp", QStringLiteral("Adott összeg"), 0);
    // Cash given is a whole number.
    f.inputAdottKp->setDecimals(0);
    grid->addWidget(label(frame, QStringLiteral("Adott összeg:")), row, 0);
    grid->addWidget(f.inputAdottKp, row++, 1);

    f.labelVisszaJaroOsszeg = label(frame, QString(), "labelVisszaJaroOsszeg");
    QFont change = f.labelVisszaJaroOsszeg->font();
    change.setPointSize(20);
    change.setBold(true);
    f.labelVisszaJaroOsszeg->setFont(change);
    f.labelVisszaJaroOsszeg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label(frame, QStringLiteral("Visszajáró:")), row, 0);
    grid->addWidget(f.labelVisszaJaroOsszeg, row++, 1);

    // Default remark; the stored remark is limited to 40 characters.
    f.VMegj = new QLineEdit(QStringLiteral("PÉNZTÁRI BEFIZETÉS"), frame);
    f.VMegj->setObjectName("VMegj");
    f.VMegj->setMaxLength(40);
    grid->addWidget(label(frame, QStringLiteral("Megjegyzés")), row, 0);
    grid->addWidget(f.VMegj, row++, 1, 1, 2);

    f.CTipus = new QComboBox(frame);
    f.CTipus->setObjectName("CTipus");
    // A new payment starts on the desk type kCashDesk.
    fillTypes(f.CTipus, G.BEFIZTIPUSOK, kCashDesk);
    grid->addWidget(label(frame, QStringLiteral("Típus")), row, 0);
    grid->addWidget(f.CTipus, row++, 1, 1, 2);

    f.Check_Bank = new QCheckBox(QStringLiteral("Bankok listája a típusoknál"), frame);
    f.Check_Bank->setObjectName("Check_Bank");
    grid->addWidget(f.Check_Bank, row++, 1, 1, 2);
    f.Label_6 = label(frame,
                      QStringLiteral("Figyelem! A Bankok listája a típusoknál pipát csak nagyon indokolt esetben "
                                     "szabad bekapcsolni!"),
                      "Label_6");
    f.Label_6->setWordWrap(true);
    f.Label_6->setStyleSheet("color: rgb(255, 0, 0);");
    grid->addWidget(f.Label_6, row++, 0, 1, 3);

    // Stays kNoPayer unless BEFIZET sets a payer from `origin`.
    f.sub_id = label(frame, kNoPayer, "sub_id");
    f.sub_id->setStyleSheet("color: rgb(128, 128, 128);");
    grid->addWidget(f.sub_id, row++, 0);
    outer->addWidget(frame);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), &w);
    ok->setObjectName("GOk");
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Mégsem"), &w);
    cancel->setObjectName("GNem");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    // Either amount recomputes the change to give back.
    QObject::connect(f.BefizFt, &QDoubleSpinBox::valueChanged, &w, [] { ONCHANGE_VISSZAJAROKISZAMOL(); });
    QObject::connect(f.inputAdottKp, &QDoubleSpinBox::valueChanged, &w, [] { ONCHANGE_VISSZAJAROKISZAMOL(); });
    QObject::connect(f.Check_Bank, &QCheckBox::toggled, &w, [] { ONCHANGE_CHECKBOXBEFIZBANK(); });
    // OK does not close the window itself. BEFIZMENT accepts it only after a successful save, so a
    // refused save leaves the window open.
    QObject::connect(ok, &QPushButton::clicked, &w, [] { BEFIZMENT(); });
    QObject::connect(cancel, &QPushButton::clicked, &w, &QDialog::reject);
}

// The corrected payment into the window; false (with the message) when it
// may not be corrected here.
bool loadPayment(BefizForm &f)
{
    // Looks up the payment by its quoted number among rows marked jel='B'. The amount is computed
    // as db * ft.
    Result r = SQL("Select biz as Biz, datum as Datum, db * ft as Bizft, megj as Megj, tipus as Tipus from invoices "
                   "where jel='B' and biz=" + sqlQuote(f.biz.toStdString()));
    // No matching row gives the same message as having no selection at all.
    if (r.LASTREC() == 0) {
        ui::MSGBOX(QStringLiteral("Válassz befizetést!"), QStringLiteral("Hiba"), ui::Icon::Error);
        return false;
    }
    const Row row = r.GETROW(1);
    f.storedTipus = QString::fromStdString(row.text("Tipus"));
    // Payments stored with these two types are refused before anything is put into the window.
    if (f.storedTipus == "UGROTP" || f.storedTipus == "SCSEKK") {
        ui::MSGBOX(QStringLiteral("Nem javítható tétel!"), QStringLiteral("Hiba"), ui::Icon::Error);
        return false;
    }
    f.BDatum->setDate(row.FIELDGET("Datum").date());
    f.BefizFt->setValue(row.num("Bizft"));
    f.VMegj->setText(QString::fromStdString(row.text("Megj")));
    // A stored type found among the desk types is selected there. Any other type ticks the bank
    // box, whose toggled handler runs at once because openForm is already set. At that point
    // sub_id still shows kNoPayer, so the handler takes its no-payer branch: it fills the bank
    // types with the stored type selected and hides the box and its warning.
    if (!f.storedTipus.isEmpty() && ZS_ASCAN(G.BEFIZTIPUSOK, f.storedTipus) > 0)
        fillTypes(f.CTipus, G.BEFIZTIPUSOK, f.storedTipus);
    else
        f.Check_Bank->setChecked(true);  // the change event switches to the bank types
    return true;
}

// The refusals of correcting the selected payment; its number when it may be corrected.
QString correctablePayment()
{
    // The checks run in order, and only the first refusal is shown.
    const QString grid = QStringLiteral("Grid_Befiz");
    const QString biz = accountSelectedCell(grid, BefizBiz);
    QString refusal;
    if (biz.isEmpty())
        refusal = QStringLiteral("Válassz befizetést!");
    else if (accountSelectedTicked(grid, BefizRontott))
        refusal = QStringLiteral("Rontott tételt nem módosíthat!");
    else if (accountSelectedCell(grid, BefizDatum).left(4).toInt() != pultNow().date().year())
        refusal = QStringLiteral("Az ARCHIVBAN nem javíthat!");
    if (refusal.isEmpty())
        return biz;
    ui::MSGBOX(refusal, QStringLiteral("Hiba"), ui::Icon::Error);
    return {};
}

}  // namespace

void BEFIZET(const QString &mode, const QString &origin, const QString &recupPayer)
{
    // Only exactly "UJ" means a new payment; every other mode, the empty default included,
    // corrects the selected row.
    const bool isNew = mode == QStringLiteral("UJ");
    BefizForm f;
    f.origin = origin;
    // A refused correction returns before any window is built.
    if (!isNew) {
        f.biz = correctablePayment();
        if (f.biz.isEmpty())
            return;
    }
    QDialog w(PULTABLAK());
    f.window = &w;
    buildWindow(f, w);
    // Without right 1 the bank-type option and its warning are hidden.
    if (JOGOSULT(1) != 1) {
        f.Check_Bank->hide();
        f.Label_6->hide();
    }
    // Must be set before loadPayment, because the setValue and setChecked calls there fire
    // handlers that need openForm.
    openForm = &f;
    if (!isNew && !loadPayment(f)) {
        openForm = nullptr;
        return;
    }
    // The payer label follows the origin; an empty origin keeps kNoPayer.
    if (origin == QStringLiteral("Pult"))
        f.sub_id->setText(QString::fromStdString(G.AKTPARTID));
    else if (origin == QStringLiteral("Recup"))
        f.sub_id->setText(recupPayer.trimmed());
    // Shows the starting change, since the spin boxes have not fired yet.
    ONCHANGE_VISSZAJAROKISZAMOL();
    f.BefizFt->setFocus();
    f.BefizFt->selectAll();
    ui::EXEC(w);
    // Cleared so that any later handler call is a no-op.
    openForm = nullptr;
    // For a new payment f.biz is empty, so the grid's first row is selected.
    accountSelectRow(QStringLiteral("Grid_Befiz"), BefizBiz, f.biz);
}

void BEFIZMENT()
{
    // Does nothing when no window is open or the dialog is already destroyed.
    if (!openForm || !openForm->window)
        return;
    BefizForm &f = *openForm;
    Befizetes payment;
    // Only the "Recup" origin takes the payer from the label; every other origin uses the desk's
    // current subscriber.
    payment.payer = f.origin == QStringLiteral("Recup") ? f.sub_id->text() : QString::fromStdString(G.AKTPARTID);
    payment.datum = f.BDatum->date();
    payment.osszeg = f.BefizFt->value();
    payment.megj = f.VMegj->text();
    payment.tipus = f.CTipus->currentText();
    // An empty number passes the payment on as a new one.
    payment.biz = f.biz;
    // When the save is refused the window stays open for another try.
    if (!befizetesMentese(payment, pultNow().date()).saved)
        return;
    // Accepting ends ui::EXEC in BEFIZET, and the account page is then refreshed.
    f.window->accept();
    FOLYOSZLA();
}

void ONCHANGE_VISSZAJAROKISZAMOL()
{
    if (!openForm)
        return;
    BefizForm &f = *openForm;
    // Rounded to whole forints. Adding 0.0 turns a rounded -0 into 0, so a "-0" is not shown in
    // red. For example, 10000 given for 8750 shows 1250 in green, while 0 given shows -8750 in
    // red.
    const double change = ROUND(f.inputAdottKp->value() - f.BefizFt->value(), 0) + 0.0;
    f.labelVisszaJaroOsszeg->setText(QString::fromStdString(NUMTEXT(change)));
    f.labelVisszaJaroOsszeg->setStyleSheet(change < 0 ? "color: rgb(255, 255, 255); background-color: rgb(255, 0, 0);"
                                                      : "color: rgb(255, 255, 255); background-color: rgb(0, 128, 0);");
}

void ONCHANGE_CHECKBOXBEFIZBANK()
{
    if (!openForm)
        return;
    BefizForm &f = *openForm;
    // Without a payer only the bank types are offered, and the option to switch is hidden.
    if (f.sub_id->text() == kNoPayer) {
        fillTypes(f.CTipus, G.CSOPFIZ, f.storedTipus);
        f.Check_Bank->hide();
        f.Label_6->hide();
        return;
    }
    // Ticked: the bank types, with the corrected payment's stored type selected. Unticked: the
    // desk types, starting on kCashDesk.
    if (f.Check_Bank->isChecked())
        fillTypes(f.CTipus, G.CSOPFIZ, f.storedTipus);
    else
        fillTypes(f.CTipus, G.BEFIZTIPUSOK, kCashDesk);
}

}  // namespace kelvos
