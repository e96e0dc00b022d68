// The deposit window's "Archívum" tab: every deposit searched by subscriber,
// deposit id, amount, transaction text, status, bank and date.
#include "banking/csopbefiz.h"

#include "banking/refusalcodes.h"
#include "banking/stmdetails.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace kelvos {

namespace {

// kDefaultRows is the "Max sor.:" default. kMaxRows is its upper bound; larger entries are cut
// back to it with a message.
constexpr int kDefaultRows = 300, kMaxRows = 1000;

// The status filter's entries and the condition each adds.
constexpr struct {
    const char *caption;
    // The SQL fragment appended after " AND ". It is empty only for entry 0 ("Összes"), which
    // conditions() skips because it appends only when the combo index is above 0. The combo is
    // filled from this table in order, so combo index equals table index.
    const char *condition;
} kStatusFilters[] = {
    {"Összes", ""},
    {"Azonosított", "d.status='identified'"},
    {"Idegen", "d.status='foreign'"},
    {"Üres", "d.status='empty'"},
    {"Kifizetés", "d.status='payment'"},
    {"Egyéb", "d.status='etc'"},
    {"Kézi azonosítás", "d.status='manual'"},
    {"Későbbre halasztva", "d.status='pause'"},
    {"Sztornózott", "d.status='storno'"},
    {"Már befizetett", "d.status='already_payed'"},
    {"UGIRO", "d.status='ugiro'"},
    {"Ugiro-HIBA", "d.status LIKE 'ugerror%'"},
    {"Már befiz. BEFIZ.!", "d.status='already_payed_but_payin'"},
    {"Már befiz. NEM BEFIZ.!", "d.status='already_payed_but_no'"},
    {"Már.befiz.ugiro BEFIZ.!", "d.status='ugiro_payed_but_payin'"},
    {"Már.bef.ugiro NEM BEFIZ.!", "d.status='ugiro_payed_but_no'"},
};

// These are the bank combo's entries after its "--- Összes BANK ---" entry at index 0. The chosen
// text is compared verbatim with d.bank.
const char *const kBanks[] = {"BÓLYI TKSZ", "BOROTA TKSZ", "MECSEKVIDÉKE TKSZ", "MOHÁCS TKSZ",
                              "OTP",        "SÁRGA CSEKK", "UGIRO BÓLY",        "UGIRO OTP"};

// The column order of Grid_ArchivDeposits, matching its header labels. showSelected, renewSelected
// and the double-click read cells through these indexes.
enum Column { kId, kSub, kCustomer, kDate, kAmount, kStatus, kBankId, kBank, kCreated, kRecord, kFile };

// Returns the trimmed text of a named line edit. It gives an empty string when the window or the
// field does not exist.
QString typed(const CsopBefiz &w, const char *name)
{
    const auto *edit = child<QLineEdit>(w, name);
    return edit ? edit->text().trimmed() : QString();
}

// The typed text as a quoted LIKE pattern that finds it anywhere; its own % and _ match only themselves.
std::string containing(const QString &text)
{
    // Puts a backslash before each backslash, % and _ before wrapping the text in % on both sides.
    // For example, "a_b" becomes %a\_b% before quoting. UTF-8 bytes of accented letters never
    // equal these ASCII characters, so they pass unchanged.
    std::string escaped;
    for (char c : text.toStdString()) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return sqlQuote("%" + escaped + "%");
}

// The rows to list, from "Max sor.:" (reset there when out of bounds).
int rowLimit(const CsopBefiz &w)
{
    // If the edit is missing, asked is kDefaultRows but ok stays false, so the bottom branch
    // returns the default without touching any widget.
    auto *edit = child<QLineEdit>(w, "Edit_MaxRows");
    bool ok = false;
    const int asked = edit ? edit->text().trimmed().toInt(&ok) : kDefaultRows;
    // For example, "5000" is rewritten to 1000 with a message. "abc" or "0" is silently reset to
    // 300.
    if (ok && asked > kMaxRows) {
        edit->setText(QString::number(kMaxRows));
        ui::MSGBOX(QStringLiteral("Maximum 1000 rekord!"));
        return kMaxRows;
    }
    if (!ok || asked < 1) {
        if (edit)
            edit->setText(QString::number(kDefaultRows));
        return kDefaultRows;
    }
    return asked;
}

// The WHERE conditions of the filters; nothing when a number field holds no number.
std::optional<std::string> conditions(const CsopBefiz &w)
{
    // "1=1" lets every filter append " AND ..." without tracking whether it is the first
    // condition.
    std::string where = " WHERE 1=1";
    // Adds a substring LIKE only for non-empty fields. Numeric columns such as d.sub_id are
    // matched as text too, so "12" also finds 120 and 312.
    const auto like = [&](const char *field, const char *column) {
        const QString text = typed(w, field);
        if (!text.isEmpty())
            where += std::string(" AND ") + column + " LIKE " + containing(text);
    };
    like("Edit_SubId", "d.sub_id");
    like("Edit_Name", "sub.name");
    like("Edit_City", "city.name");
    like("Edit_Street", "street.name");
    like("Edit_Hsz", "sub.hsz");
    like("Edit_DepositId", "d.id");
    if (const QString amount = typed(w, "Edit_Amount"); !amount.isEmpty()) {
        bool ok = false;
        // Accepts a decimal comma and spaces. For example, "1 250,5" becomes 1250.5, which is then
        // compared exactly with d.amount through NUMTEXT.
        const double value = QString(amount).replace(',', '.').remove(' ').toDouble(&ok);
        if (!ok) {
            ui::MSGBOX(QStringLiteral("Az összeg csak szám lehet!"));
            // No conditions means the caller clears the grid instead of querying.
            return std::nullopt;
        }
        where += " AND d.amount=" + NUMTEXT(value);
    }
    if (const QString text = typed(w, "Edit_Transaction"); !text.isEmpty()) {
        // When checked, the 15 characters starting at position 9 of csvrecord (SQL SUBSTRING
        // counts from 1) must equal the whole typed text. Otherwise LOCATE finds the text anywhere
        // in the record.
        const auto *onlyId = child<QCheckBox>(w, "Check_TrIdOnly");
        where += onlyId && onlyId->isChecked()
                     ? " AND SUBSTRING(d.csvrecord, 9, 15)=" + sqlQuote(text.toStdString())
                     : " AND LOCATE(" + sqlQuote(text.toStdString()) + ", d.csvrecord) > 0";
    }
    if (const auto *status = child<QComboBox>(w, "Combo_ArchivStatus"); status && status->currentIndex() > 0)
        where += std::string(" AND ") + kStatusFilters[status->currentIndex()].condition;
    if (const auto *bank = child<QComboBox>(w, "Combo_ArchivBank"); bank && bank->currentIndex() > 0)
        where += " AND d.bank=" + sqlQuote(bank->currentText().toStdString());
    const auto *from = child<QDateEdit>(w, "Date_ArchivFrom");
    const auto *to = child<QDateEdit>(w, "Date_ArchivTo");
    // With both pickers present the date range always applies, inclusive at both ends (BETWEEN).
    // The pickers default to one month back through today.
    if (from && to)
        where += " AND d.deposit_date BETWEEN " + sqlQuote(from->date().toString("yyyy-MM-dd").toStdString()) + " AND "
                 + sqlQuote(to->date().toString("yyyy-MM-dd").toStdString());
    return where;
}

void setCell(QTableWidget *g, int row, int col, const QString &text)
{
    g->setItem(row, col, new QTableWidgetItem(text));
}

// Fills the bottom label for the current row. A status "ugerror-<code>" shows the refusal text of
// the code after the 8-character prefix; any other status shows the raw record. The renew button
// appears only for "pause" and "etc".
void showSelected(CsopBefiz &w)
{
    auto *g = child<QTableWidget>(w, "Grid_ArchivDeposits");
    auto *label = child<QLabel>(w, "Label_ArchivRecord");
    auto *renew = child<QPushButton>(w, "Button_RenewRecord");
    const int row = g ? g->currentRow() : -1;
    if (!label || !renew)
        return;
    if (row < 0) {
        label->clear();
        renew->hide();
        return;
    }
    // g is non-null here, because row is only 0 or more when the grid was found.
    const QString status = g->item(row, kStatus)->text();
    if (status.startsWith("ugerror-"))
        label->setText("HIBA: " + QString::fromStdString(refusalText(status.mid(8).toStdString())));
    else
        label->setText(g->item(row, kRecord)->text());
    renew->setVisible(status == "pause" || status == "etc");
}

// Sets the deposit back to 'new' so the processing tab lists it again. The WHERE clause requires
// the stored status to still be pause or etc, so a stale grid row cannot reset any other status.
void renewSelected(CsopBefiz &w)
{
    auto *g = child<QTableWidget>(w, "Grid_ArchivDeposits");
    const int row = g ? g->currentRow() : -1;
    if (row < 0)
        return;
    const long long id = g->item(row, kId)->text().toLongLong();
    SQL("UPDATE bank_deposits SET status='new' WHERE id=" + std::to_string(id)
        + " AND status IN ('pause','etc')");
    // The reminder is shown after every renew attempt, whether or not the UPDATE changed a row.
    ui::MSGBOX(QStringLiteral("Ha egy későbbi beazonosításra halasztott tételt ujít meg, akkor erről a könyvelő céget "
                              "tájékoztatni kell!!!"));
    // Refreshes the archive list and, when the processing tab has registered its hook, that tab's
    // grid as well.
    GRID_FILLARCHIVDEPOSITS(w);
    if (w.reloadDeposits)
        w.reloadDeposits();
}

// Places the caption at col and the edit at col+1, so each filter takes two grid columns.
QLineEdit *field(QGridLayout *grid, QWidget *page, int row, int col, const char *caption, const char *name)
{
    grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, col);
    auto *edit = named(new QLineEdit(page), name);
    grid->addWidget(edit, row, col + 1);
    return edit;
}

}  // namespace

// The controls are named so that conditions(), rowLimit() and the others can find them through
// child<>. The lambdas capture w by reference, so the CsopBefiz must outlive this page.
QWidget *buildArchiveTab(CsopBefiz &w)
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *filters = new QGridLayout;
    field(filters, page, 0, 0, "#ID", "Edit_SubId");
    field(filters, page, 0, 2, "Név", "Edit_Name");
    field(filters, page, 0, 4, "Település", "Edit_City");
    field(filters, page, 0, 6, "Utca", "Edit_Street");
    field(filters, page, 0, 8, "H.sz.", "Edit_Hsz");
    field(filters, page, 1, 0, "Befiz. #id:", "Edit_DepositId");
    field(filters, page, 1, 2, "Összeg (Ft):", "Edit_Amount");
    field(filters, page, 1, 4, "Tranzakció:", "Edit_Transaction");
    filters->addWidget(named(new QCheckBox(QStringLiteral("Csak Tr.ID-t keres"), page), "Check_TrIdOnly"), 1, 6, 1, 2);
    auto *status = named(new QComboBox(page), "Combo_ArchivStatus");
    for (const auto &s : kStatusFilters)
        status->addItem(QString::fromUtf8(s.caption));
    filters->addWidget(new QLabel(QStringLiteral("Státusz:"), page), 2, 0);
    filters->addWidget(status, 2, 1);
    auto *bank = named(new QComboBox(page), "Combo_ArchivBank");
    bank->addItem(QStringLiteral("--- Összes BANK ---"));
    for (const char *name : kBanks)
        bank->addItem(QString::fromUtf8(name));
    filters->addWidget(bank, 2, 2, 1, 2);
    const QDate today = QDate::currentDate();
    auto *from = named(new QDateEdit(today.addMonths(-1), page), "Date_ArchivFrom");
    auto *to = named(new QDateEdit(today, page), "Date_ArchivTo");
    for (QDateEdit *d : {from, to}) {
        d->setDisplayFormat("yyyy.MM.dd");
        d->setCalendarPopup(true);
    }
    filters->addWidget(new QLabel(QStringLiteral("Dátumtól"), page), 2, 4);
    filters->addWidget(from, 2, 5);
    filters->addWidget(new QLabel(QStringLiteral("Dátumig"), page), 2, 6);
    filters->addWidget(to, 2, 7);
    field(filters, page, 2, 8, "Max sor.:", "Edit_MaxRows")->setText(QString::number(kDefaultRows));
    auto *search = named(new QPushButton(QStringLiteral("Keres"), page), "Button_ArchivSearch");
    filters->addWidget(search, 2, 10);
    outer->addLayout(filters);

    // The 11 columns correspond to the Column enum in order.
    auto *g = named(new QTableWidget(0, 11, page), "Grid_ArchivDeposits");
    g->setHorizontalHeaderLabels({"#", "ID", "Ügyfél", "Dátum", "Összeg", "Státusz", "B#", "Bank", "Importálva",
                                  "CSV Rekord", "File neve"});
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    outer->addWidget(g, 1);
    auto *bottom = new QHBoxLayout;
    auto *label = named(new QLabel(page), "Label_ArchivRecord");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bottom->addWidget(label, 1);
    bottom->addWidget(named(new QLabel(page), "Label_ArchivRows"));
    auto *renew = named(new QPushButton(QStringLiteral("Rekord megújítása"), page), "Button_RenewRecord");
    renew->hide();
    bottom->addWidget(renew);
    outer->addLayout(bottom);

    QObject::connect(search, &QPushButton::clicked, page, [&w] { GRID_FILLARCHIVDEPOSITS(w); });
    QObject::connect(g, &QTableWidget::currentCellChanged, page, [&w] { showSelected(w); });
    QObject::connect(renew, &QPushButton::clicked, page, [&w] { renewSelected(w); });
    // Opens the statement details from the row's bank id and raw record. The clicked column is
    // ignored.
    QObject::connect(g, &QTableWidget::cellDoubleClicked, page, [g, page](int row) {
        WIN_STMDETAILS(g->item(row, kBankId)->text().toInt(), g->item(row, kRecord)->text(), page);
    });
    // Registered so that other parts of the window can refresh the archive list.
    w.reloadArchive = [&w] { GRID_FILLARCHIVDEPOSITS(w); };
    return page;
}

// Builds the filters, then the row limit, then the query. The LEFT JOINs keep deposits that have
// no subscriber or address.
void GRID_FILLARCHIVDEPOSITS(CsopBefiz &w)
{
    auto *g = child<QTableWidget>(w, "Grid_ArchivDeposits");
    auto *count = child<QLabel>(w, "Label_ArchivRows");
    if (!g || !count)
        return;
    const std::optional<std::string> where = conditions(w);
    if (!where) {
        g->setRowCount(0);
        count->setText(QStringLiteral("0 sor"));
        return;
    }
    // Called only after the conditions succeed, so an amount error never touches "Max sor.:".
    const int limit = rowLimit(w);
    Result r = SQL("SELECT d.id, d.sub_id, sub.name, city.name AS city, street.name AS street, sub.hsz, "
                   "d.deposit_date, d.amount, d.status, d.bank_id, d.bank, d.created, d.csvrecord, d.filename "
                   "FROM bank_deposits AS d "
                   "LEFT JOIN subs AS sub ON sub.id=d.sub_id "
                   "LEFT JOIN cities AS city ON city.id=sub.city_id "
                   "LEFT JOIN streets AS street ON street.id=sub.street_id"
                   + *where + " ORDER BY d.deposit_date DESC, d.id ASC LIMIT " + std::to_string(limit));
    // Dropping to zero rows first discards the previous search's items before the grid is resized.
    g->setRowCount(0);
    g->setRowCount(int(r.LASTREC()));
    // Result rows are numbered from 1 to LASTREC, while grid rows start at 0, hence n = i - 1.
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        const int n = int(i - 1);
        const long long sub = row.FIELDGET("sub_id").integer();
        // When no subscriber name is found, the customer cell stays empty rather than showing bare
        // commas.
        const QString customer = row.text("name").empty()
                                     ? QString()
                                     : QString::fromStdString(row.text("name") + ", " + row.text("city") + ", "
                                                              + row.text("street") + " " + row.text("hsz"));
        setCell(g, n, kId, QString::number(row.FIELDGET("id").integer()));
        // A sub_id of 0 or below is shown as a blank cell.
        setCell(g, n, kSub, sub > 0 ? QString::number(sub) : QString());
        setCell(g, n, kCustomer, customer);
        setCell(g, n, kDate, row.FIELDGET("deposit_date").date().toString("yyyy.MM.dd"));
        setCell(g, n, kAmount, QString::fromStdString(NUMTEXT(row.num("amount"))));
        setCell(g, n, kStatus, QString::fromStdString(row.text("status")));
        setCell(g, n, kBankId, QString::number(row.FIELDGET("bank_id").integer()));
        setCell(g, n, kBank, QString::fromStdString(row.text("bank")));
        setCell(g, n, kCreated, QString::fromStdString(AUTOCONVERT(row.FIELDGET("created"))));
        setCell(g, n, kRecord, QString::fromStdString(row.FIELDGET("csvrecord").str()));
        setCell(g, n, kFile, QString::fromStdString(row.text("filename")));
    }
    count->setText(QString::number(r.LASTREC()) + " sor");
    // Refreshes the record label and the renew button for whatever row is current after the
    // refill.
    showSelected(w);
}

}  // namespace kelvos
