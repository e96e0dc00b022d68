/*
 * Shows the desk's account page: a payments grid, an invoices grid, a balance frame and a hidden
 * recovery notice. FOLYOSZLA empties both grids and needs a selected subscriber in G.AKTPARTID. It
 * then calls VANERECUPREKORD, builds an AccountView through buildAccount and fills the grids.
 * After that it updates the PDF resend button and calls EGYENLEG. buildAccount builds SQL for
 * current or also archived rows, turns each result row into coloured cells (paymentRow,
 * invoiceRow) and stops at the first query error. The controls made by buildAccountControls rerun
 * FOLYOSZLA when the archive box or the order changes, and open a payment or an invoice on double
 * click.
 */
#include "desk/folyoszla.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/befiz.h"
#include "desk/befiz_accountpage.h"
#include "desk/pult.h"
#include "desk/pult_controls.h"
#include "desk/statuszcsere.h"
#include "invoicing/szlanyomtatas.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kelvos {

namespace {

// kRed marks spoilt payments and invoice reporting problems, kYellow unprinted invoices, kLightRed
// an invoice with an original invoice number, and kLightGreen invoices that must be reported.
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 128);
const QColor kLightRed(255, 128, 128);
const QColor kLightGreen(128, 255, 128);

// Headers, widths and row cells match by position: 7 for payments (paymentRow) and 18 for invoices
// (invoiceRow). Adding a column means changing all three.
const QStringList kPaymentHeaders{"Dátum", "Biz", "Összeg", "Megj", "Rontott", "Created", "ID"};
const QList<int> kPaymentWidths{110, 90, 110, 110, 60, 150, 5};
const QStringList kInvoiceHeaders{"Dátum",       "Szlasz.",      "Összeg",      "Ny.",          "Csekk",
                                  "Hiv.szlasz.", "NAV kell",     "NAV Status",  "NAV ValidResCode",
                                  "NAV Tr.Id",   "NAV Error",    "Nincs Mester", "ANNUÁLNI",    "ANNUL Status.",
                                  "ANNUL TrId",  "ANNUL ValidResCode", "ANNUL Error", "PDF"};
const QList<int> kInvoiceWidths{90, 90, 75, 35, 55, 90, 75, 90, 100, 100, 100, 100, 100, 100, 100, 100, 100, 60};
// Index 0 orders payments by date and index 1 by recording order. FOLYOSZLA treats any index other
// than 0 as recording order.
const QStringList kPaymentOrders{"Befizetések dátuma szerint CSÖKKENŐBEN", "Befizetések rögzítés szerint CSÖKKENŐBEN"};

// A column's text; a stored "Null" counts as empty.
QString cell(const Row &row, const char *column)
{
    // Matching "Null" ignores case, so "NULL" and "null" also become empty.
    const QString text = QString::fromStdString(trim(AUTOCONVERT(row.FIELDGET(column))));
    return text.compare(QStringLiteral("Null"), Qt::CaseInsensitive) == 0 ? QString() : text;
}

// Amounts are formatted with the G.FTPIC picture and trimmed.
QString money(double amount)
{
    return QString::fromStdString(trim(PICTURE(amount, G.FTPIC.toStdString())));
}

// One row per receipt number, with the amount summed as db times ft over that receipt's lines. jel
// selects the kind of entry. subId goes into the statement as text, which is why buildAccount
// accepts only numeric ids.
std::string paymentSelect(const char *table, const std::string &subId, const char *jel)
{
    return std::string("Select Invoice.id as id, Invoice.biz as Biz, Invoice.datum as Datum, "
                       "sum(Invoice.db * Invoice.ft) as Bizft, Invoice.megj as Megj, Invoice.storno as Storn, "
                       "Invoice.db_time as Created FROM ")
           + table + " AS Invoice WHERE Invoice.sub_id=" + subId + " and jel =" + sqlQuote(jel)
           + " group by Invoice.biz ";
}

// With archive, the result is the union of current "B" rows, archived "B" rows and archived "Z"
// rows. UNION without ALL drops identical rows. Date order sorts by date and then receipt number
// as a number, both descending; the other order uses id descending.
std::string paymentStatement(const std::string &subId, bool archive, PaymentOrder order)
{
    const std::string current = paymentSelect("invoices", subId, "B");
    const std::string rows = archive ? "(" + paymentSelect("invoices_archive", subId, "B") + ") UNION (" + current
                                           + ") UNION (" + paymentSelect("invoices_archive", subId, "Z") + ")"
                                     : current;
    return rows + (order == PaymentOrder::Date ? " order by Datum DESC, CONVERT(Biz, UNSIGNED) desc " : " order by id desc ");
}

std::string invoiceSelect(const char *table, const std::string &subId)
{
    return std::string("Select Invoice.biz as Biz, Invoice.datum as Datum, sum(Invoice.db * Invoice.ft) as Szlaft, "
                       "Invoice.megj as Megj, Invoice.storno as Storn, Invoice.sztelj as Sztelj, "
                       "Invoice.szhido as Szhido, Invoice.nyomtatva as Nyomt, Header.szla_kezbesites as Csekk, "
                       "Header.NavOriginalInvoiceNumber, Header.NavTransactionId, Header.NavInvoiceStatus, "
                       "Header.NavValidationResultCode, Header.NavError, Header.NavModifyWithoutMaster, "
                       "Header.NavAnnul, Header.NavTransactionIdAnnul, Header.NavInvoiceStatusAnnul, "
                       "Header.NavValidationResultCodeAnnul, Header.NavErrorAnnul, Header.PdfInvoiceId, "
                       "Header.HaveToUploadToNAV FROM ")
           + table + " AS Invoice left join invoiceheaders AS Header on Header.bizszam=Invoice.biz "
           + " WHERE Invoice.sub_id=" + subId + " and Invoice.jel =" + sqlQuote("S") + " group by Invoice.biz ";
}

// Invoices are the "S" entries. The header is left-joined, so an invoice without a header row
// still shows, with its NAV columns empty.
std::string invoiceStatement(const std::string &subId, bool archive)
{
    const std::string current = invoiceSelect("invoices", subId);
    const std::string rows =
        archive ? "(" + current + ") UNION (" + invoiceSelect("invoices_archive", subId) + ")" : current;
    return rows + "order by datum DESC, CONVERT(Biz, UNSIGNED) desc ";
}

// A "F" in Storn marks a spoilt payment: its Rontott cell gets "X", which fillGrid shows as a
// ticked box, and every cell of the row is red.
AccountRow paymentRow(const Row &row)
{
    const bool spoilt = cell(row, "Storn") == "F";
    AccountRow cells{{cell(row, "Datum")},  {cell(row, "Biz")}, {money(row.num("Bizft"))}, {cell(row, "Megj")},
                     {spoilt ? "X" : ""}, {cell(row, "Created")}, {cell(row, "id")}};
    if (spoilt)
        for (AccountCell &c : cells)
            c.background = kRed;
    return cells;
}

QString slipColumn(const Row &row)
{
    if (row.num("PdfInvoiceId") > 0)
        return QStringLiteral("PDF");  // a PDF invoice is never printed as a paper original
    return cell(row, "Csekk") == "SargaCsekk" ? QStringLiteral("Sárga csekk") : QStringLiteral("Csekk");
}

// Red marks apply only when HaveToUploadToNAV is 1. The receipt number turns red if anything is
// unclean. For example, status "DONE", empty code, a transaction id, 0 errors and NavAnnul 0 leave
// it plain. With NavAnnul 1 and no annul status, the receipt number, NavAnnul and annul status
// cells go red.
AccountRow invoiceRow(const Row &row)
{
    const bool reportable = row.num("HaveToUploadToNAV") == 1;
    const QString status = cell(row, "NavInvoiceStatus"), code = cell(row, "NavValidationResultCode"),
                  trid = cell(row, "NavTransactionId");
    const double errors = row.num("NavError"), annul = row.num("NavAnnul");
    const QString annulStatus = cell(row, "NavInvoiceStatusAnnul"), annulTrid = cell(row, "NavTransactionIdAnnul"),
                  annulCode = cell(row, "NavValidationResultCodeAnnul");
    const double annulErrors = row.num("NavErrorAnnul");
    const bool flagged = reportable && annul > 0;
    auto red = [](bool when) { return when ? kRed : QColor(); };
    // An original invoice number of "0" counts as none and leaves the cell empty and uncoloured.
    const QString original = cell(row, "NavOriginalInvoiceNumber") == "0" ? QString() : cell(row, "NavOriginalInvoiceNumber");
    const bool unclean = status != "DONE" || !code.isEmpty() || trid.isEmpty() || errors > 0 || annul > 0;
    return AccountRow{
        {cell(row, "Datum")},
        {cell(row, "Biz"), red(reportable && unclean)},
        {money(row.num("Szlaft"))},
        {cell(row, "Nyomt"), row.num("Nyomt") == 0 ? kYellow : QColor()},
        {slipColumn(row)},
        {original, original.isEmpty() ? QColor() : kLightRed},
        {reportable ? "Igen" : "Nem", reportable ? kLightGreen : QColor()},
        {status, red(reportable && status != "DONE")},
        {code, red(reportable && !code.isEmpty())},
        {trid, red(reportable && trid.isEmpty())},
        {cell(row, "NavError"), red(reportable && errors > 0)},
        {cell(row, "NavModifyWithoutMaster")},
        {cell(row, "NavAnnul"), red(reportable && annul > 0)},
        {annulStatus, red(flagged && annulStatus != "DONE")},
        {annulTrid, red(flagged && annulTrid.isEmpty())},
        {annulCode, red(flagged && !annulCode.isEmpty())},
        {cell(row, "NavErrorAnnul"), red(flagged && annulErrors > 0)},
        {cell(row, "PdfInvoiceId")},
    };
}

// Result rows are read from 1 to LASTREC. On a query error the rows are left empty and the error
// text is passed back to the caller.
QList<AccountRow> readRows(const std::string &statement, AccountRow (*rowOf)(const Row &), std::string &error)
{
    QList<AccountRow> rows;
    Result r = SQL(statement);
    if (r.NETERR()) {
        error = r.errorText();
        return rows;
    }
    for (long i = 1; i <= r.LASTREC(); ++i)
        rows << rowOf(r.GETROW(i));
    return rows;
}

// A null grid is skipped. Setting the row count to 0 first drops the old items. In tickColumn the
// cell shows no text, only a box ticked when the text is non-empty. The default -1 means no tick
// column.
void fillGrid(QTableWidget *grid, const QList<AccountRow> &rows, int tickColumn = -1)
{
    if (!grid)
        return;
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const AccountCell &value = rows[r][c];
            auto *item = new QTableWidgetItem(c == tickColumn ? QString() : value.text);
            if (c == tickColumn)
                item->setCheckState(value.text.isEmpty() ? Qt::Unchecked : Qt::Checked);
            if (value.background.isValid())
                item->setBackground(value.background);
            grid->setItem(r, c, item);
        }
}

// "PDF újraküld" follows the selected invoice: shown only for a PDF invoice, within the user's rights.
void followSelectedInvoice()
{
    PultControls *d = pultControls();
    QPushButton *resend = pultButton("Bt_PdfUjrakuld");
    // Column 4 of the invoice grid is the slip column, which holds "PDF" for PDF invoices.
    if (d && resend)
        resend->setVisible(d->pdfResendAllowed && accountSelectedCell(QStringLiteral("Grid_Szamla"), 4) == "PDF");
}

QLabel *namedLabel(QWidget *parent, const char *name, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The value labels are created empty here and carry object names such as L_Nyito and L_Egyenleg.
QWidget *balanceFrame(QWidget *page)
{
    auto *frame = new QFrame(page);
    frame->setObjectName("Frame_Egyenleg");
    frame->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(frame);
    const std::pair<const char *, const char *> amounts[] = {
        {"Nyitó:", "L_Nyito"}, {"Számla:", "L_Szamla"}, {"Befizetés:", "L_Befiz"}};
    for (const auto &[caption, name] : amounts) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), frame));
        row->addWidget(namedLabel(frame, name));
    }
    row->addWidget(namedLabel(frame, "L_Ir"));
    row->addWidget(namedLabel(frame, "L_Egyenleg"));
    row->addStretch();
    return frame;
}

}  // namespace

// An empty or non-numeric id gives an error and no rows. The invoice query runs only if the
// payment query succeeded, so on a payment error both lists are empty.
AccountView buildAccount(const std::string &subId, bool archive, PaymentOrder order)
{
    AccountView view;
    if (subId.empty() || !NUMERIKUS(subId)) {
        view.error = "nincs ilyen ügyfél";
        return view;
    }
    view.payments = readRows(paymentStatement(subId, archive, order), paymentRow, view.error);
    if (view.error.empty())
        view.invoices = readRows(invoiceStatement(subId, archive), invoiceRow, view.error);
    return view;
}

// The balance is printed as an absolute value, and the caption from egyenlegFelirat carries its
// sign. For example, a balance of -1500 shows as that caption followed by 1500 in the money
// format.
QString accountBalanceLine(const Egyenleg &e)
{
    return "Nyitó: " + money(egyenlegForint(e.nyito)) + "  Számla: " + money(egyenlegForint(e.szamla))
           + "  Befizetés: " + money(egyenlegForint(e.befiz)) + "  " + egyenlegFelirat(e.egyenleg) + " "
           + money(std::abs(egyenlegForint(e.egyenleg)));
}

// Refreshes only when the desk window is open and a subscriber is selected, so the "choose a
// subscriber" message never shows from here.
void refreshOpenAccount()
{
    if (PULTABLAK() && !G.AKTPARTID.empty())
        FOLYOSZLA();
}

const QStringList &accountPaymentHeaders()
{
    return kPaymentHeaders;
}

const QStringList &accountInvoiceHeaders()
{
    return kInvoiceHeaders;
}

// The object names set here are the ones FOLYOSZLA and followSelectedInvoice look controls up by.
void buildAccountControls(QWidget *page, QVBoxLayout *layout)
{
    auto *options = new QHBoxLayout;
    auto *archive = new QCheckBox(QStringLiteral("Archiv"), page);
    archive->setObjectName("Archiv");
    options->addWidget(archive);
    auto *order = new QComboBox(page);
    order->setObjectName("Combo_BefizOrder");
    order->addItems(kPaymentOrders);
    order->setCurrentIndex(1);
    options->addWidget(order);
    options->addStretch();
    layout->addLayout(options);

    auto *grids = new QHBoxLayout;
    auto *payments = new QTableWidget(page);
    payments->setObjectName("Grid_Befiz");
    setupGrid(payments, kPaymentHeaders, kPaymentWidths);
    payments->setToolTip(QStringLiteral("Dupla kattintással megtekinthető a bizonylat!"));
    auto *invoices = new QTableWidget(page);
    invoices->setObjectName("Grid_Szamla");
    setupGrid(invoices, kInvoiceHeaders, kInvoiceWidths);
    invoices->setToolTip(QStringLiteral("Dupla kattintással megtekinthető a számla tartalma!"));
    grids->addWidget(payments, 2);
    grids->addWidget(invoices, 3);
    layout->addLayout(grids, 1);

    layout->addWidget(balanceFrame(page));
    auto *recovery = namedLabel(page, "Label_Behajtas",
                                QStringLiteral("Tartozás behajtás alatt áll! Kérem kattintson a hátralékos gombra az "
                                               "egyenlege megtekintéséhez..."));
    QFont big = recovery->font();
    big.setPointSize(14);
    recovery->setFont(big);
    recovery->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    recovery->hide();
    layout->addWidget(recovery);

    // These are connected after the order combo is set to index 1, so building the page does not
    // trigger a refresh.
    QObject::connect(archive, &QCheckBox::toggled, page, [] { FOLYOSZLA(); });
    QObject::connect(order, &QComboBox::currentIndexChanged, page, [] { FOLYOSZLA(); });
    QObject::connect(payments, &QTableWidget::cellDoubleClicked, page, [] { BEFIZET(); });
    QObject::connect(invoices, &QTableWidget::cellDoubleClicked, page, [] { EGYSZLANYOM(2); });
    QObject::connect(invoices, &QTableWidget::currentCellChanged, page, [] { followSelectedInvoice(); });
}

// The grids are emptied first, so a missing subscriber or a failed query leaves empty grids rather
// than another subscriber's rows.
void FOLYOSZLA()
{
    if (!PULTABLAK())
        return;  // printing and payments refresh the page after their work, also without a desk
    QTableWidget *payments = accountControl<QTableWidget>(QStringLiteral("Grid_Befiz"));
    QTableWidget *invoices = accountControl<QTableWidget>(QStringLiteral("Grid_Szamla"));
    fillGrid(payments, {});
    fillGrid(invoices, {});
    if (G.AKTPARTID.empty()) {
        ui::MSGBOX(QStringLiteral("Válaszd ki az ügyfelet!"), QStringLiteral("!"));
        return;
    }
    VANERECUPREKORD();  // the recovery look, before the balance labels are filled
    const QComboBox *order = accountControl<QComboBox>(QStringLiteral("Combo_BefizOrder"));
    const AccountView view = buildAccount(G.AKTPARTID, accountArchiveTicked(),
                                          order && order->currentIndex() == 0 ? PaymentOrder::Date
                                                                              : PaymentOrder::Created);
    // An error is logged, but the grids are still filled with whatever was read, for example
    // payments without invoices.
    if (!view.error.empty())
        pultLogError(QStringLiteral("Pult.Folyoszla()"), QString::fromStdString(view.error));
    // BefizRontott is the payment column shown as a tick box instead of text.
    fillGrid(payments, view.payments, BefizRontott);
    fillGrid(invoices, view.invoices);
    followSelectedInvoice();
    EGYENLEG(G.AKTPARTID, true);
}

}  // namespace kelvos
