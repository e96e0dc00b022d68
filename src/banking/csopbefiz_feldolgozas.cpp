/*
 * Builds the deposit window's processing tab: a grid of the new deposits, a customer search panel
 * beside it, and buttons that change the selected deposit in memory. The tab's state lives in a
 * Tab held by shared_ptr; every signal lambda and the reloadDeposits, countRows and saveDeposits
 * hooks on CsopBefiz hold a copy, keeping it alive. Edits only change Tab::rows and repaint that
 * grid row. Nothing is written until save() calls SAVENEWBANKDEPOSITS, after which the grid is
 * reloaded and the window's monthly summary refreshed.
 */
#include "banking/csopbefiz_feldolgozas.h"

#include "banking/csopbefiz.h"
#include "banking/csopbefiz_feldolgozas_sorok.h"
#include "banking/csopbefiz_mentes.h"
#include "banking/stmdetails.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace kelvos {

namespace {

const QStringList kColumns{"#", "ID", "Ügyfél", "Összeg", "Dátum", "Státusz", "B#", "Bank", "Importálva",
                           "CSV Rekord..."};
// There is one width per kColumns entry, in the same order. The Column enum and the texts array in
// paintRow follow that order too.
const int kWidths[] = {10, 55, 500, 80, 95, 95, 65, 100, 170, 300};
enum Column { cId, cSub, cText, cAmount, cDate, cStatus, cBankId, cBank, cCreated, cRecord };

// rows[i] is shown in grid row i. Every index taken from the grid is checked against rows.size()
// before use.
struct Tab {
    CsopBefiz *window = nullptr;
    std::vector<DepositSor> rows;
    QTableWidget *grid = nullptr, *customers = nullptr, *history = nullptr, *bills = nullptr;
    QLabel *labelCsvRecord = nullptr, *labelCustomer = nullptr;
    QLineEdit *id = nullptr, *name = nullptr, *city = nullptr, *street = nullptr, *house = nullptr,
              *invoiceNumber = nullptr;
    QCheckBox *archive = nullptr;
    QDateEdit *DatePicker = nullptr;
    QComboBox *Combo_Status = nullptr;
    QPushButton *assign = nullptr, *etc = nullptr, *later = nullptr, *setDate = nullptr, *payIn = nullptr,
                *noPay = nullptr, *refresh = nullptr, *save = nullptr;
    QProgressBar *progress = nullptr;
    // Set while rowSelected clears the search fields, so that their textChanged signals do not
    // each start a search.
    bool filling = false;
};

// Widths apply to columns from the left. An empty list keeps the defaults, as the main grid does
// before setting kWidths.
QTableWidget *grid(const char *objectName, const QStringList &headers, std::initializer_list<int> widths)
{
    auto *g = new QTableWidget(0, int(headers.size()));
    g->setObjectName(objectName);
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    int i = 0;
    for (int w : widths)
        g->setColumnWidth(i++, w);
    return g;
}

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// Returns -1 when no row is current, or when the grid row has no matching entry in rows.
int selectedRow(const Tab &t)
{
    const int r = t.grid->currentRow();
    return r >= 0 && r < int(t.rows.size()) ? r : -1;
}

// Reads the subscriber id from column 0. It returns 0 when no customer row is current or the cell
// is missing.
long long selectedCustomer(const Tab &t)
{
    const int r = t.customers->currentRow();
    return r >= 0 && t.customers->item(r, 0) ? t.customers->item(r, 0)->text().toLongLong() : 0;
}

void paintRow(Tab &t, int r)
{
    const DepositGridRow &row = t.rows[size_t(r)].row;
    const std::string texts[] = {row.id, row.subscriber, row.text, row.amount, row.date, row.status,
                                 row.bankId, row.bank, row.created, row.record};
    // Alternating shading applies only to the ID and Ügyfél columns: even rows are gray and odd
    // rows white. The status colours below override that shading.
    QColor subjectBack = r % 2 ? QColor(Qt::white) : QColor(235, 235, 235), subjectText = Qt::black;
    if (row.status == "unknown")
        subjectBack = QColor(Qt::darkRed);
    else if (row.status == "storno")
        subjectBack = QColor(Qt::darkBlue);
    else if (row.status.rfind("ugerror-", 0) == 0)
        subjectBack = QColor(255, 192, 203);
    if (row.status == "pending" || row.status == "payment")
        subjectText = Qt::yellow;
    else if (row.status == "identified")
        subjectText = Qt::green;
    else if (row.status == "unknown")
        subjectText = QColor(255, 255, 153);
    for (int c = 0; c < int(kColumns.size()); ++c) {
        auto *item = new QTableWidgetItem(q(texts[c]));
        if (c == cSub || c == cText) {
            item->setBackground(subjectBack);
            item->setForeground(subjectText);
        }
        // The three already-paid statuses colour only the Státusz cell, matching the green and
        // blue buttons.
        if (c == cStatus && row.status == "already_payed")
            item->setBackground(QColor(Qt::darkRed));
        else if (c == cStatus && row.status == "already_payed_but_payin")
            item->setBackground(QColor(Qt::darkGreen));
        else if (c == cStatus && row.status == "already_payed_but_no")
            item->setBackground(QColor(Qt::darkBlue));
        t.grid->setItem(r, c, item);
    }
}

// Counts exact status matches in memory. Each match adds the bool's value of 1.
int countStatus(const Tab &t, const std::string &status)
{
    int n = 0;
    for (const DepositSor &s : t.rows)
        n += s.row.status == status;
    return n;
}

void showButtons(Tab &t)
{
    const int r = selectedRow(t);
    const std::string status = r >= 0 ? t.rows[size_t(r)].row.status : std::string();
    t.payIn->setVisible(r >= 0 && alreadyPaidButtonsShown(status));
    t.noPay->setVisible(r >= 0 && alreadyPaidButtonsShown(status));
    t.assign->setVisible(r >= 0 && selectedCustomer(t) > 0 && assignOfferedForRow(status));
    // Refresh replaces rows from the database, so it is hidden while any row has the status
    // "manual".
    t.refresh->setVisible(countStatus(t, "manual") == 0);
}

// Sets the row count first. An empty vector therefore clears the table, and cells beyond a row's
// list stay empty.
void fillTable(QTableWidget *g, const std::vector<QStringList> &rows)
{
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            g->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
}

void showCustomers(Tab &t, const std::vector<CustomerHit> &hits)
{
    std::vector<QStringList> rows;
    for (const CustomerHit &h : hits)
        rows.push_back({QString::number(h.id), q(h.text)});
    fillTable(t.customers, rows);
    // With no hits, the history and bills tables are cleared too, so they do not keep showing the
    // previous customer.
    if (hits.empty()) {
        fillTable(t.history, {});
        fillTable(t.bills, {});
    }
    showButtons(t);
}

void customerChosen(Tab &t)
{
    const long long sub = selectedCustomer(t);
    fillTable(t.history, sub > 0 ? depositHistory(sub) : std::vector<QStringList>{});
    fillTable(t.bills, sub > 0 ? lastBills(sub) : std::vector<QStringList>{});
    const int r = selectedRow(t);
    // This uses the subscriber-side rule. showButtons decides the same button with
    // assignOfferedForRow.
    t.assign->setVisible(sub > 0 && r >= 0 && assignOfferedForSubscriber(t.rows[size_t(r)].row.status));
}

void searchChanged(Tab &t)
{
    // Skipped while filling. rowSelected then runs a single search itself after all the fields are
    // set.
    if (t.filling)
        return;
    showCustomers(t, searchCustomers({t.id->text(), t.name->text(), t.city->text(), t.street->text(),
                                      t.house->text()}));
}

// Shows the selected deposit: its record and text, a fresh customer search, its date and its
// status in the pickers.
void rowSelected(Tab &t)
{
    const int r = selectedRow(t);
    if (r < 0)
        return;
    const DepositGridRow &row = t.rows[size_t(r)].row;
    t.labelCsvRecord->setText(q(row.record));
    t.labelCustomer->setText(q(row.text));
    t.filling = true;
    for (QLineEdit *f : {t.name, t.city, t.street, t.house})
        f->clear();
    // In subscriber mode the id field (read-only since reload) is locked to the window's
    // subscriber, so the search finds only that subscriber.
    if (t.window->subscriberMode())
        t.id->setText(QString::number(t.window->subscriber));
    else
        t.id->clear();
    t.filling = false;
    searchChanged(t);
    const QDate date = gridDate(row.date);
    // A blank or unparsable grid date falls back to today.
    t.DatePicker->setDate(date.isValid() ? date : QDate::currentDate());
    t.Combo_Status->setCurrentIndex(statusComboIndex(row.status));
    showButtons(t);
    if (t.window->subscriberMode() && t.customers->rowCount() > 0) {
        t.customers->selectRow(0);  // a chosen subscriber: its rule for "<< Átír"
        customerChosen(t);
    }
}

// The selected row changed in memory: repaint it and what depends on it.
void rowChanged(Tab &t, int r)
{
    paintRow(t, r);
    rowSelected(t);
}

void reload(Tab &t)
{
    // Marks the window busy for the whole load. It nests inside save()'s own guard when called
    // from there.
    CsopBefizBusy busy(*t.window);
    DepositSzuro filter;
    filter.subscriberMode = t.window->subscriberMode();
    if (filter.subscriberMode) {
        filter.from = t.window->from();
        filter.to = t.window->to();
    }
    // Replacing rows discards any in-memory edits that have not been saved.
    t.rows = loadDepositRows(filter);
    for (QLineEdit *f : {t.id, t.name, t.city, t.street, t.house})
        f->setReadOnly(filter.subscriberMode);  // the subscriber mode searches only its subscriber
    t.save->setEnabled(true);
    QFont bold = t.save->font();
    bold.setBold(true);
    t.save->setFont(bold);
    // Auto-identification runs before painting, so the colours show the statuses it sets. It uses
    // the date picker's current date.
    TRYAUTOIDENTIFYNEWBANKDEPOSITS(t.rows, t.DatePicker->date());
    t.grid->setRowCount(int(t.rows.size()));
    for (int r = 0; r < int(t.rows.size()); ++r)
        paintRow(t, r);
    if (!t.rows.empty()) {
        t.grid->selectRow(0);
        rowSelected(t);
    }
    showButtons(t);
    t.grid->setFocus();
}

// The save button (`ask`: its question first) or the closing window's save.
void save(Tab &t, bool ask)
{
    // Checked before taking the busy guard, because the closing window may call this while an
    // import or load is running.
    if (refuseSaveWhileBusy(*t.window))
        return;
    {
        CsopBefizBusy busy(*t.window);
        t.save->setEnabled(false);
        t.grid->setEnabled(false);
        t.progress->show();
        const bool saved = SAVENEWBANKDEPOSITS(t.rows, t.DatePicker->date(), ask, [](const QString &text) {
            ui::WAITON(text);
        });
        // The wait text, progress bar and disabled controls are undone whether or not the save
        // succeeded.
        ui::WAITOFF();
        t.progress->hide();
        t.grid->setEnabled(true);
        t.save->setEnabled(true);
        // On a failed or declined save nothing is reloaded, so the in-memory edits are kept for
        // another try.
        if (!saved)
            return;
    }
    reload(t);
    if (t.window->reloadSummary)
        t.window->reloadSummary();
}

// Repaints only when the change reports true. Without a selected row nothing happens.
void withSelected(Tab &t, const std::function<bool(DepositSor &)> &change)
{
    const int r = selectedRow(t);
    if (r >= 0 && change(t.rows[size_t(r)]))
        rowChanged(t, r);
}

QLineEdit *field(QGridLayout *form, int row, const QString &caption, const char *objectName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    form->addWidget(new QLabel(caption), row, 0);
    form->addWidget(edit, row, 1);
    return edit;
}

QPushButton *button(const QString &caption, const char *objectName)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(objectName);
    return b;
}

// Each lambda holds its own copy of the shared_ptr. The widget passed as context ends the
// connection when that widget is destroyed.
void connectHandlers(const std::shared_ptr<Tab> &tp)
{
    Tab &t = *tp;
    QObject::connect(t.grid, &QTableWidget::itemSelectionChanged, t.grid, [tp] { rowSelected(*tp); });
    QObject::connect(t.grid, &QTableWidget::cellDoubleClicked, t.grid, [tp](int r, int) {
        if (r >= 0 && r < int(tp->rows.size()))
            WIN_STMDETAILS(int(gridNumber(tp->rows[size_t(r)].row.bankId)), q(tp->rows[size_t(r)].row.record),
                           tp->grid);
    });
    for (QLineEdit *f : {t.id, t.name, t.city, t.street, t.house})
        QObject::connect(f, &QLineEdit::textChanged, f, [tp] { searchChanged(*tp); });
    QObject::connect(t.invoiceNumber, &QLineEdit::textChanged, t.invoiceNumber, [tp](const QString &text) {
        // The invoice search starts at 6 trimmed characters. The Archiv checkbox is passed on to
        // searchByInvoiceNumber.
        if (text.trimmed().size() >= 6)
            showCustomers(*tp, searchByInvoiceNumber(text, tp->archive->isChecked()));
    });
    QObject::connect(t.customers, &QTableWidget::itemSelectionChanged, t.customers, [tp] { customerChosen(*tp); });
    // activated fires only on a user's choice, not on setCurrentIndex in rowSelected, so merely
    // showing a row never changes its status.
    QObject::connect(t.Combo_Status, qOverload<int>(&QComboBox::activated), t.Combo_Status, [tp](int index) {
        withSelected(*tp, [index](DepositSor &s) { return applyStatusChoice(s.row, index); });
    });
    // The customer's id and its "Név, cím" text (column 1) are read at click time.
    QObject::connect(t.assign, &QPushButton::clicked, t.assign, [tp] {
        const long long sub = selectedCustomer(*tp);
        const int c = tp->customers->currentRow();
        const std::string text = c >= 0 && tp->customers->item(c, 1) ? tp->customers->item(c, 1)->text().toStdString()
                                                                       : std::string();
        withSelected(*tp, [&](DepositSor &s) { return sub > 0 && assignSubscriber(s, sub, text); });
    });
    QObject::connect(t.etc, &QPushButton::clicked, t.etc, [tp] {
        withSelected(*tp, [](DepositSor &s) { markEtc(s.row); return true; });
    });
    QObject::connect(t.later, &QPushButton::clicked, t.later, [tp] {
        withSelected(*tp, [](DepositSor &s) { markPause(s.row); return true; });
    });
    QObject::connect(t.setDate, &QPushButton::clicked, t.setDate, [tp] {
        withSelected(*tp, [tp](DepositSor &s) {
            // Stored in the grid's yyyy.MM.dd date format.
            s.row.date = tp->DatePicker->date().toString("yyyy.MM.dd").toStdString();
            return true;
        });
    });
    QObject::connect(t.payIn, &QPushButton::clicked, t.payIn, [tp] { withSelected(*tp, markPayAnyway); });
    QObject::connect(t.noPay, &QPushButton::clicked, t.noPay, [tp] { withSelected(*tp, markDoNotPay); });
    QObject::connect(t.refresh, &QPushButton::clicked, t.refresh, [tp] { reload(*tp); });
    QObject::connect(t.save, &QPushButton::clicked, t.save, [tp] { save(*tp, true); });
}

QWidget *searchPanel(Tab &t)
{
    auto *panel = new QWidget;
    auto *form = new QGridLayout(panel);
    t.id = field(form, 0, "#ID:", "Edit_ID");
    t.name = field(form, 1, "Név:", "Edit_Nev");
    t.city = field(form, 2, "Település:", "Edit_Telepules");
    t.street = field(form, 3, "Utca", "Edit_Utca");
    t.house = field(form, 4, "H.sz.", "Edit_Hsz");
    t.invoiceNumber = field(form, 5, "Szla.keres:", "Edit_SzlaKeres");
    t.archive = new QCheckBox("Archiv");
    t.archive->setObjectName("Check_Archiv");
    form->addWidget(t.archive, 5, 2);
    // The customer grid's column 0 holds the id that selectedCustomer reads.
    t.customers = grid("Grid_Customers", {"ID", "Név, cím"}, {70, 380});
    form->addWidget(t.customers, 6, 0, 1, 3);
    form->addWidget(new QLabel("Kikeresett ügyfél befizetései:"), 7, 0, 1, 3);
    t.history = grid("Grid_DepositHistory", {"Dátum", "Összeg", "Megj"}, {90, 80, 150});
    form->addWidget(t.history, 8, 0, 1, 3);
    form->addWidget(new QLabel("Keresett ügyfél szla-k:"), 9, 0, 1, 3);
    t.bills = grid("Grid_Bills", {"Dátum", "Számlaszám", "Összeg"}, {90, 110, 80});
    form->addWidget(t.bills, 10, 0, 1, 3);
    return panel;
}

QWidget *actionPanel(Tab &t)
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    t.assign = button("<< Átír", "Button_Atir");
    t.Combo_Status = new QComboBox;
    t.Combo_Status->setObjectName("Combo_Status");
    t.Combo_Status->addItems(statusComboTexts());
    t.etc = button("Egyéb", "Button_Egyeb");
    t.later = button("Későbbre", "Button_Kesobbre");
    t.DatePicker = new QDateEdit(QDate::currentDate());
    t.DatePicker->setObjectName("DatePicker");
    t.DatePicker->setDisplayFormat("yyyy.MM.dd");
    t.DatePicker->setCalendarPopup(true);
    t.setDate = button("Set", "Button_Set");
    t.payIn = button("Már befizetett összeg. IGEN EZT IS BE KELL FIZETNI! (zöld)", "Button_Zold");
    t.payIn->setStyleSheet("background-color: #7fd37f;");
    t.noPay = button("Már befizetet összeg! NEM BEFIZETENDŐ! (kék)", "Button_Kek");
    t.noPay->setStyleSheet("background-color: #8fb8ff;");
    // The buttons' visibility is decided later by showButtons and customerChosen.
    for (QWidget *w : std::initializer_list<QWidget *>{t.assign, t.Combo_Status, t.etc, t.later, t.DatePicker,
                                                       t.setDate, t.payIn, t.noPay})
        row->addWidget(w);
    return panel;
}

}  // namespace

// All widgets are created before connectHandlers, which needs their pointers. The closing
// showButtons hides the row-dependent buttons while the grid is still empty.
QWidget *buildFeldolgozasTab(CsopBefiz &window)
{
    auto tp = std::make_shared<Tab>();
    Tab &t = *tp;
    t.window = &window;
    auto *page = new QWidget;
    page->setObjectName("Tab_Feldolgozas");
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    t.grid = grid("Grid_BankDepositsTable", kColumns, {});
    for (int c = 0; c < int(kColumns.size()); ++c)
        t.grid->setColumnWidth(c, kWidths[c]);
    top->addWidget(t.grid, 3);
    top->addWidget(searchPanel(t), 1);
    layout->addLayout(top);
    t.labelCsvRecord = new QLabel;
    t.labelCsvRecord->setObjectName("labelCsvRecord");
    t.labelCustomer = new QLabel;
    t.labelCustomer->setObjectName("labelCustomer");
    layout->addWidget(t.labelCsvRecord);
    layout->addWidget(t.labelCustomer);
    layout->addWidget(actionPanel(t));
    auto *bottom = new QHBoxLayout;
    t.refresh = button("Lista frissítés", "Button_ListaFrissites");
    t.save = button("Csoportos befizetés a fenti lista alapján", "Button_Mentes");
    t.progress = new QProgressBar;
    t.progress->hide();
    bottom->addWidget(t.refresh);
    bottom->addWidget(t.progress, 1);
    bottom->addWidget(t.save);
    layout->addLayout(bottom);
    connectHandlers(tp);
    showButtons(t);

    // Registered on the shared window state, so the import and the closing can reload, count or
    // save this tab. The closing's save skips the question.
    window.reloadDeposits = [tp] { reload(*tp); };
    window.countRows = [tp](const std::string &status) { return countStatus(*tp, status); };
    window.saveDeposits = [tp] { save(*tp, false); };
    return page;
}

}  // namespace kelvos
