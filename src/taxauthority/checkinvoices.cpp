// The window "CheckInvoicesFromNav": filters, the drop-downs of the statuses
// met among erroneous invoices, the grid, the validation details of the
// selected invoice and the buttons that run the status queries again.
#include "taxauthority/checkinvoices.h"

#include "data/bproci.h"
#include "data/globals.h"
#include "data/money.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "shell/windowcolours.h"
#include "taxauthority/checkinvoices_query.h"
#include "taxauthority/navapi.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kelvos {

namespace {

// Browser holds the widgets of one browser window, all owned by the QDialog. It lives beside the
// dialog in CHECKINVOICESFROMNAV, and the handlers capture it by reference, so it must outlive the
// dialog's event loop.
struct Browser {
    QDialog *window = nullptr;
    QDateEdit *DateFrom = nullptr, *DateTo = nullptr;
    QLineEdit *inputItemCount = nullptr, *inputInvoiceNumber = nullptr;
    QComboBox *comboStatus = nullptr, *comboValidation = nullptr, *cbUploadedToNAV = nullptr;
    QLabel *labelGridItemCount = nullptr, *image = nullptr;
    QLabel *labelResultCode = nullptr, *labelErrorCode = nullptr, *labelMessage = nullptr,
           *labelPointerTag = nullptr, *labelPointerValue = nullptr;
    QTableWidget *Grid = nullptr;
    bool dropDownsLoaded = false;  // refills wait for the first loading of the drop-downs
};

// GridColumn describes one grid column: its header text, initial pixel width and cell text
// alignment.
struct GridColumn {
    const char *header;
    int width;
    Qt::Alignment align;
};

const Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter, C = Qt::AlignCenter, R = Qt::AlignRight | Qt::AlignVCenter;
// The grid has 28 columns. Their order must match the list cells() returns, because
// GRIDFILL_CHECKINVOICES takes the alignment of value c from entry c.
const GridColumn kColumns[] = {
    {"ID", 5, L},         {"N.Státusz", 60, C}, {"N.Result", 60, C}, {"ID00..", 70, C},   {"Szla.sz.", 90, C},
    {"Megj.", 80, L},     {"Kelt", 80, C},      {"Fiz.hat.", 80, C}, {"Fiz.mod.", 60, L}, {"Storno", 60, C},
    {"Név", 130, L},      {"Ir.sz", 5, C},      {"Település", 80, L}, {"Cím", 130, L},    {"Adószám", 100, L},
    {"Jel", 40, C},       {"Típus", 60, L},     {"Készítés", 60, C}, {"db", 40, C},       {"Nettó", 100, R},
    {"Bruttó", 100, R},   {"Kész", 50, C},      {"Kész.mód.", 80, L}, {"Nyomt.", 60, C},  {"User", 60, L},
    {"Készült", 130, L},  {"TrId", 150, L},     {"Hiba", 50, C},
};
// These indexes point into both kColumns and cells(): 1 is N.Státusz, 2 is N.Result, 4 is the
// invoice number and 26 is TrId.
enum { ColStatus = 1, ColResult = 2, ColNumber = 4, ColTrId = 26 };

// Index i of this list becomes filter.uploaded i + 1, which CHECKINVOICES_SQL turns back into
// UploadedToNAV = i.
const QStringList kUploadStates = {"Nem felküldött számlák", "Felküldére jelölt számlák",
                                   "Sikeresen felküldött számlák", "Sikertelenül felküldött számlák"};

// Dates are shown as yyyy.MM.dd, numbers through NUMTEXT, and anything else is trimmed.
QString text(const Row &row, const char *column)
{
    const Value v = row.FIELDGET(column);
    if (v.isDate())
        return v.date().toString(QStringLiteral("yyyy.MM.dd"));
    if (v.isNumber())
        return QString::fromStdString(NUMTEXT(v.num()));
    return QString::fromStdString(v.trimmed());
}

QStringList cells(const Row &row)
{
    // The three address parts are joined with spaces and simplified, so missing parts leave no
    // double or edge spaces.
    const QString address =
        QStringList{text(row, "kozterulet_neve"), text(row, "kozterulet_tipusa"), text(row, "hazszam")}.join(' ').simplified();
    // created goes through Value::trimmed directly instead of text(), so it skips the date and
    // number formatting.
    const Value created = row.FIELDGET("created");
    return {text(row, "id"),         text(row, "NavSt"),        text(row, "ValidationResultCode"),
            text(row, "sub_id"),     text(row, "bizszam"),      text(row, "megj"),
            text(row, "kelt"),       text(row, "fizhat"),       text(row, "fizmod"),
            text(row, "storno"),     text(row, "nev"),          text(row, "irsz"),
            text(row, "varos"),      address,                   text(row, "adoszam"),
            text(row, "jel"),        text(row, "tipus"),        text(row, "keszites_mod"),
            text(row, "db"),         moneyText(row.num("netto")),
            moneyText(row.num("brutto")),
            text(row, "finished"),   text(row, "madetype"),     text(row, "nyomtatva"),
            text(row, "create_user"), QString::fromStdString(created.trimmed()),
            text(row, "TrId"),       text(row, "error")};
}

// A good cell gets G.SZIN_HALVZOLD with black text; a bad one gets dark red with white text.
void paint(QTableWidgetItem *item, bool good)
{
    item->setBackground(good ? colour(G.SZIN_HALVZOLD) : QColor(160, 0, 0));
    item->setForeground(good ? QColor(0, 0, 0) : QColor(255, 255, 255));
}

InvoiceStatusFilter filterOf(const Browser &b)
{
    InvoiceStatusFilter f;
    f.invoiceNumber = b.inputInvoiceNumber->text();
    f.from = b.DateFrom->date();
    f.to = b.DateTo->date();
    f.itemCount = b.inputItemCount->text();
    // The combo index is 0-based while the filter counts from 1; CHECKINVOICES_SQL clamps the
    // value to 1..4.
    f.uploaded = b.cbUploadedToNAV->currentIndex() + 1;
    // With no current item, as LOADDROPDOWNS leaves comboStatus when it holds several statuses,
    // currentText is empty, which anyValue treats as no status filter.
    f.status = b.comboStatus->currentText();
    f.validation = b.comboValidation->currentText();
    return f;
}

void clearDetails(Browser &b)
{
    for (QLabel *label : {b.labelResultCode, b.labelErrorCode, b.labelMessage, b.labelPointerTag, b.labelPointerValue})
        label->clear();
}

// A cell with no item reads as empty text, so callers need no null check.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// Row change: the validation details of the row's stored status answer.
void ONCHANGE_GRID(Browser &b)
{
    clearDetails(b);
    const int row = b.Grid->currentRow();
    // An empty N.Result cell means there is no validation result, so the details stay cleared.
    if (row < 0 || cellText(b.Grid, row, ColResult).isEmpty())
        return;
    // The details come from the answer file stored for the row's TrId. An empty or missing file
    // gives empty fields.
    const ValidationDetails d = VALIDATIONDETAILS(STOREDSTATUSANSWER(cellText(b.Grid, row, ColTrId)));
    b.labelResultCode->setText(d.resultCode);
    b.labelErrorCode->setText(d.errorCode);
    b.labelMessage->setText(d.message);
    b.labelPointerTag->setText(d.pointerTag);
    b.labelPointerValue->setText(d.pointerValue);
}

void ONDBLCLICK_GRID(Browser &b)
{
    const int row = b.Grid->currentRow();
    if (row < 0)
        return;
    const QByteArray answer = STOREDSTATUSANSWER(cellText(b.Grid, row, ColTrId));
    if (answer.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Ehhez a számlához nincs tárolt NAV válasz."));
        return;
    }
    // Adjacent tags are split onto separate lines so the raw XML is readable in the message box.
    ui::MSGBOX(QString::fromUtf8(answer).replace(QStringLiteral("><"), QStringLiteral(">\n<")));
}

void GRIDFILL_CHECKINVOICES(Browser &b, const QString &recheckedNumber = QString())
{
    // Building the widgets and setting their first values emit the signals wired to this function
    // before LOADDROPDOWNS runs. This guard makes those calls do nothing.
    if (!b.dropDownsLoaded)
        return;
    // A nullopt means the invoice number or the item count is not a whole number, so the grid
    // keeps its previous content.
    const std::optional<std::string> sql = CHECKINVOICES_SQL(filterOf(b), recheckedNumber);
    if (!sql) {
        ui::MSGBOX(QStringLiteral("A számlaszám és a tételek száma csak egész szám lehet!"));
        return;
    }
    Result r = SQL(*sql);
    // The blocker suppresses currentCellChanged during the rebuild, including the setCurrentCell
    // below, so ONCHANGE_GRID runs once, explicitly, at the end.
    const QSignalBlocker quiet(b.Grid);
    b.Grid->setRowCount(0);
    b.Grid->setRowCount(int(r.LASTREC()));
    // Result rows are numbered from 1, grid rows from 0.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const QStringList values = cells(r.GETROW(i));
        for (int c = 0; c < values.size(); ++c) {
            auto *item = new QTableWidgetItem(values[c]);
            item->setTextAlignment(kColumns[c].align);
            b.Grid->setItem(int(i - 1), c, item);
        }
        // N.Státusz is green only for "DONE"; N.Result is green only when empty, that is when no
        // validation code was stored.
        paint(b.Grid->item(int(i - 1), ColStatus), values[ColStatus] == QStringLiteral("DONE"));
        paint(b.Grid->item(int(i - 1), ColResult), values[ColResult].isEmpty());
    }
    if (b.Grid->rowCount() > 0)
        b.Grid->setCurrentCell(0, 0);
    // The count is of the listed rows, which the item-count field limits except in an
    // invoice-number search.
    b.labelGridItemCount->setText(QString::number(b.Grid->rowCount()) + QStringLiteral(" listázott tétel"));
    ONCHANGE_GRID(b);
}

// The first entry, "Összes", is what anyValue treats as no filter. The rest are the distinct
// values the drop-down query returns for the period.
void fillDropDown(QComboBox *combo, const char *column, const Browser &b)
{
    combo->clear();
    combo->addItem(QStringLiteral("Összes"));
    Result r = SQL(CHECKINVOICES_DROPDOWNSQL(column, b.DateFrom->date(), b.DateTo->date()));
    for (long i = 1; i <= r.LASTREC(); ++i)
        combo->addItem(QString::fromStdString(r.GETROW(i).text("Status")));
}

// The drop-downs of the statuses met among the period's erroneous invoices;
// the warning picture tells that there are such invoices.
void LOADDROPDOWNS(Browser &b)
{
    {
        // The blockers keep the clear and refill of the combos from firing currentIndexChanged
        // refills. They lift at the closing brace, before the single refill below.
        const QSignalBlocker quietStatus(b.comboStatus);
        const QSignalBlocker quietValidation(b.comboValidation);
        fillDropDown(b.comboStatus, "NavInvoiceStatus", b);
        fillDropDown(b.comboValidation, "NavValidationResultCode", b);
        bool warn = false;
        // A count above 2 means "Összes" plus at least two statuses: the combo is left on no item,
        // so no status filter applies, and the warning shows. With one status the count is 2, and
        // index 0 selects "Összes".
        if (b.comboStatus->count() > 2) {
            b.comboStatus->setCurrentIndex(-1);
            warn = true;
        } else {
            b.comboStatus->setCurrentIndex(0);
        }
        if (b.comboValidation->count() > 1) {
            // With any validation code present, the first real code at index 1 is selected, so the
            // grid opens filtered to it.
            b.comboValidation->setCurrentIndex(1);
            warn = true;
        } else {
            b.comboValidation->setCurrentIndex(0);
        }
        b.image->setVisible(warn);
    }
    // The flag is set only after the combos hold their items, so the refill below reads valid
    // choices.
    b.dropDownsLoaded = true;
    GRIDFILL_CHECKINVOICES(b);
}

void ONCLICK_BUTTON_2(Browser &b)
{
    const int row = b.Grid->currentRow();
    if (row < 0) {
        ui::MSGBOX(QStringLiteral("Kérem válassza ki a lekérdezendő számlát!"));
        return;
    }
    const QString number = cellText(b.Grid, row, ColNumber);
    // After the status query for this number, the refill passes the number as recheckedNumber, so
    // the grid lists just that invoice regardless of period and status choices.
    NAVRESTAPIV3(QStringLiteral("CheckFromNavInvoiceStatus"), number, QStringLiteral("NOW"));
    GRIDFILL_CHECKINVOICES(b, number);
}

void ONCLICK_BUTTON_3(Browser &b)
{
    NAVRESTAPIV3(QStringLiteral("CheckFromNavAllInvoiceStatus"));
    GRIDFILL_CHECKINVOICES(b);
    // The message comes after the refill, so the grid already shows the new statuses when the user
    // sees it.
    ui::MSGBOX(QStringLiteral("Maradék számlák lekérdezése a NAV szerveréről kész!"), QStringLiteral("Üzenet:"));
}

QLabel *label(QDialog &w, const QString &caption, const char *name = "")
{
    auto *l = new QLabel(caption, &w);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

QDateEdit *dateBox(QDialog &w, const char *name, const QDate &date)
{
    auto *box = new QDateEdit(date, &w);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    box->setCalendarPopup(true);
    return box;
}

QPushButton *button(QDialog &w, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, &w);
    b->setObjectName(name);
    // With auto-default off, pressing Enter in a line edit is not taken as a click on a dialog
    // button, so returnPressed alone triggers the refill.
    b->setAutoDefault(false);
    return b;
}

void buildFilters(Browser &b, QDialog &w, QGridLayout *top)
{
    // The period defaults to the current month, from its first day to its last.
    const QDate today = QDate::currentDate();
    b.DateFrom = dateBox(w, "DateFrom", QDate(today.year(), today.month(), 1));
    b.DateTo = dateBox(w, "DateTo", QDate(today.year(), today.month(), today.daysInMonth()));
    // 99999 is the default LIMIT on listed rows, applied except in an invoice-number search.
    b.inputItemCount = new QLineEdit(QStringLiteral("99999"), &w);
    b.inputItemCount->setObjectName("inputItemCount");
    b.inputInvoiceNumber = new QLineEdit(&w);
    b.inputInvoiceNumber->setObjectName("inputInvoiceNumber");
    QFont big = b.inputInvoiceNumber->font();
    big.setPointSize(14);
    big.setBold(true);
    b.inputInvoiceNumber->setFont(big);
    b.comboStatus = new QComboBox(&w);
    b.comboStatus->setObjectName("comboStatus");
    b.comboValidation = new QComboBox(&w);
    b.comboValidation->setObjectName("comboValidation");
    b.cbUploadedToNAV = new QComboBox(&w);
    b.cbUploadedToNAV->setObjectName("cbUploadedToNAV");
    b.cbUploadedToNAV->addItems(kUploadStates);
    // Index 2 gives uploaded 3, which becomes UploadedToNAV = 2 in the query.
    b.cbUploadedToNAV->setCurrentIndex(2);

    top->addWidget(label(w, QStringLiteral("Dátum intervallum:")), 0, 0);
    top->addWidget(b.DateFrom, 0, 1);
    top->addWidget(b.DateTo, 0, 2);
    top->addWidget(label(w, QStringLiteral("Tételek száma:")), 0, 3);
    top->addWidget(b.inputItemCount, 0, 4);
    top->addWidget(label(w, QStringLiteral("Számlaszám:")), 0, 5);
    top->addWidget(b.inputInvoiceNumber, 0, 6);
    top->addWidget(label(w, QStringLiteral("Státusz:")), 1, 0);
    top->addWidget(b.comboStatus, 1, 1);
    top->addWidget(label(w, QStringLiteral("Valid.:")), 1, 2);
    top->addWidget(b.comboValidation, 1, 3);
    top->addWidget(label(w, QStringLiteral("Felküldve:")), 1, 4);
    top->addWidget(b.cbUploadedToNAV, 1, 5);

    auto *query = button(w, "buttonDoQuery", QStringLiteral("Lekérdezés / Lista frissítése"));
    top->addWidget(query, 1, 6);
    b.image = label(w, QString(), "image");
    b.image->setPixmap(w.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    b.image->hide();
    top->addWidget(b.image, 0, 7, 2, 1);

    const QString q = QStringLiteral("\"");
    // The label shows the two fixed G limits that CHECKINVOICES_SQL applies to every search except
    // one by invoice number.
    auto *limits = label(w, QStringLiteral("A lista csak a ") + q + QStringLiteral("kelt > ") + G.CNAVDATUMTOLNAGYOBB + q
                                + QStringLiteral(" utáni és a ") + q + QStringLiteral("számlaszám > ")
                                + G.CNAVBIZSZAMTOLNAGYOBB + q + QStringLiteral(" nagyobb számlákat mutatja!"),
                         "Label_DateFrom");
    limits->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    top->addWidget(limits, 2, 0, 1, 4);
    auto *exclusive = label(w, QStringLiteral("A számlaszámra való keresés minden más feltételt kizár!"), "Label_12");
    exclusive->setStyleSheet(QStringLiteral("color: rgb(0,128,0);"));
    top->addWidget(exclusive, 2, 4, 1, 3);

    // Every filter change refills the grid with the current filter; the two line edits do so only
    // when Enter is pressed.
    const auto refill = [&b] { GRIDFILL_CHECKINVOICES(b); };
    QObject::connect(b.DateFrom, &QDateEdit::dateChanged, &w, refill);
    QObject::connect(b.DateTo, &QDateEdit::dateChanged, &w, refill);
    QObject::connect(b.inputItemCount, &QLineEdit::returnPressed, &w, refill);
    QObject::connect(b.inputInvoiceNumber, &QLineEdit::returnPressed, &w, refill);
    QObject::connect(b.comboStatus, &QComboBox::currentIndexChanged, &w, refill);
    QObject::connect(b.comboValidation, &QComboBox::currentIndexChanged, &w, refill);
    QObject::connect(b.cbUploadedToNAV, &QComboBox::currentIndexChanged, &w, refill);
    // The query button reloads the drop-downs for the current period, resetting both status
    // choices, and then refills the grid.
    QObject::connect(query, &QPushButton::clicked, &w, [&b] { LOADDROPDOWNS(b); });
}

void buildGrid(Browser &b, QDialog &w)
{
    b.Grid = new QTableWidget(&w);
    b.Grid->setObjectName("Grid");
    b.Grid->setColumnCount(int(std::size(kColumns)));
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        b.Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kColumns[c].header)));
        b.Grid->setColumnWidth(c, kColumns[c].width);
    }
    // The grid is read-only, and its cells are selected one whole row at a time.
    b.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    b.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    b.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    b.Grid->verticalHeader()->hide();
    QObject::connect(b.Grid, &QTableWidget::currentCellChanged, &w, [&b] { ONCHANGE_GRID(b); });
    QObject::connect(b.Grid, &QTableWidget::cellDoubleClicked, &w, [&b] { ONDBLCLICK_GRID(b); });
}

void buildDetails(Browser &b, QDialog &w, QGridLayout *details)
{
    // The lambda assigns the new value label through a reference to a Browser member, so each line
    // fills the matching field.
    const auto line = [&](int row, const QString &caption, QLabel *&value, const char *name) {
        details->addWidget(label(w, caption), row, 0);
        value = label(w, QString(), name);
        // The details can be selected with the mouse for copying.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        details->addWidget(value, row, 1);
    };
    line(0, QStringLiteral("ResultCode:"), b.labelResultCode, "labelResultCode");
    line(1, QStringLiteral("ErrorCode:"), b.labelErrorCode, "labelErrorCode");
    line(2, QStringLiteral("Message:"), b.labelMessage, "labelMessage");
    line(3, QStringLiteral("Pointer/Tag:"), b.labelPointerTag, "labelPointerTag");
    line(4, QStringLiteral("Pointer/Value:"), b.labelPointerValue, "labelPointerValue");
    b.labelMessage->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    b.labelMessage->setWordWrap(true);
    details->setColumnStretch(1, 1);
}

void buildWindow(Browser &b, QDialog &w)
{
    b.window = &w;
    w.setObjectName("CheckInvoicesFromNav");
    w.setWindowTitle(QStringLiteral("Számlák státuszának lekérdezése a NAV szerveréről"));
    w.resize(1555, 686);
    auto *layout = new QVBoxLayout(&w);
    auto *top = new QGridLayout;
    buildFilters(b, w, top);
    layout->addLayout(top);
    b.labelGridItemCount = label(w, QString(), "labelGridItemCount");
    layout->addWidget(b.labelGridItemCount);
    buildGrid(b, w);
    layout->addWidget(b.Grid, 1);
    auto *details = new QGridLayout;
    buildDetails(b, w, details);
    layout->addLayout(details);
    auto *hint = label(w, QStringLiteral("Ha nem DONE, akkor bal alsó • Kijelölt számla újbóli lekérdezés • gombbal a "
                                         "kijelölt számlát újból le lehet kérdezni. ABORT esetén szólj a programozónak!!!"),
                       "Label_13");
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    QPushButton *again = button(w, "Button_2", QStringLiteral("Kijelölt számla újból lekérdezése"));
    QPushButton *all = button(w, "Button_3", QStringLiteral("Összes nem lekérdezett számla lekérdezése"));
    QPushButton *close = button(w, "Button_1", QStringLiteral("Bezár"));
    buttons->addWidget(again);
    buttons->addWidget(all);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(again, &QPushButton::clicked, &w, [&b] { ONCLICK_BUTTON_2(b); });
    QObject::connect(all, &QPushButton::clicked, &w, [&b] { ONCLICK_BUTTON_3(b); });
    QObject::connect(close, &QPushButton::clicked, &w, &QDialog::accept);
}

}  // namespace

// The number is set before LOADDROPDOWNS, so the first fill already searches it; setText does not
// emit returnPressed, so it causes no earlier refill.
void CHECKINVOICESFROMNAV(const QString &invoiceNumber)
{
    QDialog window;
    Browser b;
    buildWindow(b, window);
    b.inputInvoiceNumber->setText(invoiceNumber.trimmed());
    LOADDROPDOWNS(b);
    b.Grid->setFocus();
    ui::EXEC(window);
}

}  // namespace kelvos
