// The deposit window's "Importálás" tab: the waiting files, their payment
// type, the import of all of them, and the monthly summary by day.
#include "banking/csopbefiz.h"

#include "banking/bankfile.h"
#include "banking/mandates.h"
#include "banking/ugiro.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/ui.h"
#include "shell/rendszer.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace kelvos {

namespace {

// The sources of the summary's columns, in order.
constexpr struct {
    // Compared with bank_id in the summary query's grouped rows; deposits of a bank id not listed
    // here are summed but never shown.
    int bankId;
    const char *caption;
} kSummaryColumns[] = {{2, "Bóly"},   {3, "Mohács"}, {4, "Mecsek"},   {5, "Borota"},
                       {11, "B. TKSZ Ugiro"}, {12, "OTP"}, {13, "OTP Ugiro"}, {14, "S.Csekk"}};

// Indexed by the month combo's position, so position 0 is month 1 in the summary query.
const char *const kMonths[] = {"Január", "Február", "Március",   "Április", "Május",    "Június",
                               "Július", "Augusztus", "Szeptember", "Október", "November", "December"};
// By QDate::dayOfWeek() % 7 (Sunday first).
const char *const kWeekdays[] = {"Vasárnap", "Hétfo", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat"};

// Builds a read-only table that selects one whole row at a time. The widths may be fewer than the
// columns, and an empty list keeps Qt's default widths, as the summary grid uses it.
QTableWidget *grid(QWidget *parent, const char *name, const QStringList &columns, const QList<int> &widths)
{
    auto *g = named(new QTableWidget(0, int(columns.size()), parent), name);
    g->setHorizontalHeaderLabels(columns);
    for (int i = 0; i < widths.size(); ++i)
        g->setColumnWidth(i, widths[i]);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}


// The type a position of the payment kinds stands for ("" for the positions without a source).
QString typeOfPosition(int position)
{
    // Called with the combo index plus one, so combo position 0 is looked up as bank id 1. The
    // combo's items must therefore follow the bank ids from 1 upward for the written type to match
    // the clerk's choice.
    const BankSource *source = bankSourceById(position);
    return source ? QString::fromUtf8(source->name) : QString();
}

// Writes the chosen type into the Bank cell of the selected file; importListed reads that text, so
// this is how the clerk overrides the recognised type. Without a selected row nothing changes.
void setFileType(CsopBefiz &w)
{
    auto *list = child<QTableWidget>(w, "Grid_FileList");
    auto *kinds = child<QComboBox>(w, "Combo_FizTip");
    const int row = list ? list->currentRow() : -1;
    if (row < 0 || !kinds)
        return;
    list->item(row, 1)->setText(typeOfPosition(kinds->currentIndex() + 1));
}

void showFileType(CsopBefiz &w)
{
    auto *list = child<QTableWidget>(w, "Grid_FileList");
    auto *kinds = child<QComboBox>(w, "Combo_FizTip");
    const int row = list ? list->currentRow() : -1;
    if (row < 0 || !kinds)
        return;
    const BankSource *source = bankSourceByName(list->item(row, 1)->text().toStdString());
    const QSignalBlocker quiet(kinds);
    // The inverse of setFileType: bank id 3 selects position 2, and an empty or unknown type falls
    // back to position 0. The blocker keeps this mirroring from reaching listeners of the combo's
    // change signals.
    kinds->setCurrentIndex(source ? source->bankId - 1 : 0);
}

QWidget *fileListPanel(CsopBefiz &w, QWidget *page)
{
    auto *panel = new QWidget(page);
    auto *col = new QVBoxLayout(panel);
    col->addWidget(new QLabel(QStringLiteral("Importálandó CSV file-ok a BANK és UGIRO könyvtárból"), panel));
    auto *list = grid(panel, "Grid_FileList", {"File neve(k)", "Bank", "Dátum"}, {265, 100, 100});
    col->addWidget(list);
    auto *typeRow = new QHBoxLayout;
    auto *kinds = named(new QComboBox(panel), "Combo_FizTip");
    kinds->addItems(G.CSOPFIZ);  // loaded at login from T_Bank
    auto *set = named(new QPushButton(QStringLiteral("Beállít"), panel), "Button_SetType");
    typeRow->addWidget(kinds, 1);
    typeRow->addWidget(set);
    col->addLayout(typeRow);
    auto *start = named(new QPushButton(QStringLiteral("Bankkal párosított CSV file és UGIRO file importálása"), panel),
                        "Button_ImportCsv");
    col->addWidget(start);
    auto *bar = named(new QProgressBar(panel), "ProgressBar_Import");
    bar->hide();
    col->addWidget(bar);

    // Every lambda keeps the window state by reference, so that state must outlive these widgets.
    QObject::connect(list, &QTableWidget::currentCellChanged, panel, [&w] { showFileType(w); });
    // activated is emitted only on a choice made by the user, so showFileType's setCurrentIndex
    // never writes back into the row.
    QObject::connect(kinds, &QComboBox::activated, panel, [&w] { setFileType(w); });
    QObject::connect(set, &QPushButton::clicked, panel, [&w] { setFileType(w); });
    QObject::connect(start, &QPushButton::clicked, panel, [&w] { ACTION_IMPORTCSV(w); });
    return panel;
}

QWidget *summaryPanel(CsopBefiz &w, QWidget *page)
{
    auto *panel = new QWidget(page);
    auto *col = new QVBoxLayout(panel);
    col->addWidget(new QLabel(QStringLiteral("(Csak) banki befizetések havi összesítője napi bontásban + S.Csekk"), panel));
    auto *pick = new QHBoxLayout;
    auto *year = named(new QSpinBox(panel), "Edit_Year");
    year->setRange(2000, 2100);
    year->setValue(QDate::currentDate().year());
    auto *month = named(new QComboBox(panel), "Combo_Month");
    for (const char *name : kMonths)
        month->addItem(QString::fromUtf8(name));
    // currentDate().month() runs from 1 to 12, while the combo positions run from 0 to 11.
    month->setCurrentIndex(QDate::currentDate().month() - 1);
    auto *list = named(new QPushButton(QStringLiteral("Listáz"), panel), "Button_ListMonth");
    pick->addWidget(year);
    pick->addWidget(month);
    pick->addWidget(list);
    pick->addStretch();
    col->addLayout(pick);
    QStringList columns{"Dátum", "Nap"};
    for (const auto &c : kSummaryColumns)
        columns << QString::fromUtf8(c.caption);
    // Two fixed columns, date and weekday, come first, so grid column c+2 holds kSummaryColumns
    // entry c.
    col->addWidget(grid(panel, "Grid_CheckBankDeposits", columns, {}));
    col->addWidget(named(new QLabel(panel), "Label_SumMonth"));
    QObject::connect(list, &QPushButton::clicked, panel, [&w] { GRIDFILL_CHECKBANKDEPOSITS(w); });
    return panel;
}

void setItem(QTableWidget *g, int row, int col, const QString &text, const QColor &background = {})
{
    auto *item = new QTableWidgetItem(text);
    // An invalid QColor, the default, leaves the background alone; this is how cells are left
    // unshaded.
    if (background.isValid())
        item->setBackground(background);
    g->setItem(row, col, item);
}

// Imports the listed rows that have a name and a type; the messages of those that stayed.
void importListed(CsopBefiz &w, QTableWidget *list, QProgressBar *bar)
{
    const CsopBefizBusy busy(w);
    // At least 1, so an empty list does not give a 0..0 range, which QProgressBar shows as a busy
    // indicator.
    bar->setRange(0, std::max(list->rowCount(), 1));
    bar->show();
    for (int row = 0; row < list->rowCount(); ++row) {
        bar->setValue(row);
        const QString path = list->item(row, 0)->data(Qt::UserRole).toString();
        const QString type = list->item(row, 1)->text();
        // A row whose type was left empty stays in its folder, unimported and unreported.
        if (path.isEmpty() || type.isEmpty())
            continue;
        // A file whose first line is faulty is listed under a name that cannot be opened.
        const ImportResult r = list->item(row, 0)->data(Qt::UserRole + 1).toBool()
                                   ? ImportResult{ImportOutcome::Failed, 0, 0, 0, 0, 0, {}, "FILE NYITÁSI HIBA!"}
                                   : IMPORTCSVTOTABLE(path, type);
        // Only files still in their folder are reported; a file that an import elsewhere already
        // moved counts as done.
        if (!r.fileLeft() && r.outcome != ImportOutcome::GoneElsewhere)
            ui::MSGBOX(list->item(row, 0)->text() + ":\n" + importSummary(r), QStringLiteral("Hiba:"), ui::Icon::Error);
    }
    bar->setValue(bar->maximum());
    bar->hide();
    // The deposit list is reloaded only after the whole loop, so the rows of every imported file
    // arrive at once.
    if (w.reloadDeposits)
        w.reloadDeposits();
}

}  // namespace

QWidget *buildImportTab(CsopBefiz &w)
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->addWidget(fileListPanel(w, page), 1);
    row->addWidget(summaryPanel(w, page), 2);
    // Lets other parts of the window refresh the summary with the year and month currently chosen.
    w.reloadSummary = [&w] { GRIDFILL_CHECKBANKDEPOSITS(w); };
    return page;
}

int FILLFILELISTGRID(CsopBefiz &w)
{
    auto *list = child<QTableWidget>(w, "Grid_FileList");
    if (!list)
        return 0;
    const std::vector<WaitingBankFile> files = waitingBankFiles();
    // Clearing to zero rows first drops every old item, so no stale cell survives even when the
    // new list has the same length.
    list->setRowCount(0);
    list->setRowCount(int(files.size()));
    for (int row = 0; row < int(files.size()); ++row) {
        const WaitingBankFile &f = files[size_t(row)];
        const QColor tint = f.typeName == QStringLiteral("UGIRO BÓLY") ? QColor(200, 220, 255) : QColor();
        setItem(list, row, 0, f.name, tint);
        list->item(row, 0)->setData(Qt::UserRole, f.path);
        // Read by importListed: true when the listed name differs from the bare file name, which
        // is how a first-line note added to the name shows.
        list->item(row, 0)->setData(Qt::UserRole + 1, f.name != QFileInfo(f.path).fileName());
        setItem(list, row, 1, f.typeName, tint);
        setItem(list, row, 2, f.date, tint);
    }
    // Selecting the first row fires currentCellChanged, so the type combo shows that file's type
    // at once.
    if (!files.empty())
        list->setCurrentCell(0, 0);
    // The count is returned so CSOPBEFIZNEW can open on this tab only when files are waiting.
    return int(files.size());
}

void ACTION_IMPORTCSV(CsopBefiz &w)
{
    auto *list = child<QTableWidget>(w, "Grid_FileList");
    auto *start = child<QPushButton>(w, "Button_ImportCsv");
    auto *bar = child<QProgressBar>(w, "ProgressBar_Import");
    // It does nothing while the window is busy or its widgets are missing, so a second import
    // cannot start during one.
    if (!list || !start || !bar || w.busy)
        return;
    if (!ui::QUESTION(QStringLiteral("Indulhat a CSV fileok importálása?")))
        return;
    // The tabs and the button stay disabled through the import, the list refill and
    // UGIROUGYFELNEW, and are enabled again only after all three.
    w.tabs->setEnabled(false);
    start->setEnabled(false);
    importListed(w, list, bar);
    // Refilled so the files that left their folder vanish and the ones that stayed remain for
    // another try.
    FILLFILELISTGRID(w);
    UGIROUGYFELNEW();
    w.tabs->setEnabled(true);
    start->setEnabled(true);
    ui::MSGBOX(QStringLiteral("Importálás befejezodött! Most átváltok FELDOLGOZÁS fülre!!!"));
    w.tabs->setCurrentIndex(kTabProcessing);
}

void GRIDFILL_CHECKBANKDEPOSITS(CsopBefiz &w)
{
    auto *g = child<QTableWidget>(w, "Grid_CheckBankDeposits");
    auto *year = child<QSpinBox>(w, "Edit_Year");
    auto *month = child<QComboBox>(w, "Combo_Month");
    auto *total = child<QLabel>(w, "Label_SumMonth");
    if (!g || !year || !month || !total)
        return;
    const QDate first(year->value(), month->currentIndex() + 1, 1);
    // The range runs from the 1st to the day before the next month's 1st; month position 3 gives
    // the 1st to the 30th of month 4. Only the listed statuses count, and the query already sums
    // each day and bank pair.
    Result r = SQL("SELECT DAY(deposit_date) AS nap, bank_id, SUM(amount) AS osszeg FROM bank_deposits "
                   "WHERE deposit_date BETWEEN " + sqlQuote(first.toString("yyyy-MM-dd").toStdString()) + " AND "
                   + sqlQuote(first.addMonths(1).addDays(-1).toString("yyyy-MM-dd").toStdString())
                   + " AND status IN ('identified','manual','ugiro','already_payed_but_payin','ugiro_payed_but_payin') "
                     "GROUP BY DAY(deposit_date), bank_id");
    // Keyed by (day of month, bank id); += keeps the total right even if the same key came twice.
    std::map<std::pair<int, int>, long long> sums;  // (day, bank) -> forints
    for (long i = 1; i <= r.LASTREC(); ++i) {
        const Row row = r.GETROW(i);
        sums[{int(row.FIELDGET("nap").integer()), int(row.FIELDGET("bank_id").integer())}] += row.FIELDGET("osszeg").integer();
    }
    const int columns = int(std::size(kSummaryColumns));
    std::vector<long long> columnTotals(size_t(columns), 0);
    g->setRowCount(0);
    const QColor weekend(225, 225, 225);
    // One row per calendar day, including days without deposits, whose cells show 0 Ft.
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
        const int row = g->rowCount();
        g->insertRow(row);
        // dayOfWeek() gives 6 for Saturday and 7 for Sunday, the two shaded days.
        const QColor shade = day.dayOfWeek() >= 6 ? weekend : QColor();
        setItem(g, row, 0, day.toString("yyyy.MM.dd"), shade);
        setItem(g, row, 1, QString::fromUtf8(kWeekdays[day.dayOfWeek() % 7]), shade);
        for (int c = 0; c < columns; ++c) {
            const auto found = sums.find({day.day(), kSummaryColumns[c].bankId});
            const long long sum = found == sums.end() ? 0 : found->second;
            columnTotals[size_t(c)] += sum;
            setItem(g, row, 2 + c, groupedForint(sum) + " Ft", shade);
        }
    }
    // The totals row follows the day rows; in a 30-day month it is row 30.
    const int last = g->rowCount();
    g->insertRow(last);
    setItem(g, last, 0, QStringLiteral("Összesen"));
    long long grand = 0;
    for (int c = 0; c < columns; ++c) {
        grand += columnTotals[size_t(c)];
        setItem(g, last, 2 + c, groupedForint(columnTotals[size_t(c)]) + " Ft");
    }
    // The grand total adds only the shown columns, so banks missing from kSummaryColumns are left
    // out of it.
    total->setText(groupedForint(grand) + " Ft");
}

}  // namespace kelvos
