// The window CsopSzlaKesz: tab " Számla készítés " (settlements in and out of
// the list to be invoiced, the dates and the run) and tab " Nyomtatás " (the
// runs' print by delivery mode).
#include "invoicing/csopszla_window.h"

#include "data/globals.h"
#include "data/gridprint.h"
#include "desk/pult.h"
#include "invoicing/csopszla.h"
#include "invoicing/csopszla_nyomtat.h"
#include "platform/ui.h"
#include "taxauthority/checkinvoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace kelvos {

namespace {

// Builds and runs the group invoicing dialog, which has two tabs. The invoicing tab moves
// settlements from the source grid into the current (to be invoiced) grid and back, then runs the
// invoice creation with the chosen dates. The print tab lists the period's runs, toggles their
// print marks and prints by the ticked delivery modes. Every handler reads its inputs from the
// shared Ablak, calls the invoicing layer and then refills the grids that this call can change.
// CSOPSZLAKESZ runs the opening checks first, builds both tabs, fills them once and shows the
// dialog modally. The printer is stored under this key as its position counted from 1, so 0 or a
// missing value means none has been stored.
const QString kPrinterSetting = QStringLiteral("CsopSzlaKesz_PrinterSelect");
// The prefix of one setting per delivery mode, finished with the mode name, so the Posta box
// writes CsopSzlaKesz_CheckBox_Delivery_Posta with the value 1 or 0.
const QString kModeSetting = QStringLiteral("CsopSzlaKesz_CheckBox_Delivery_");

const QString kNincsDijtetel = QStringLiteral(
    "Van olyan elofizeto, akinek még nincs vagy már lejártak a szolgáltatási díjtételei!\r\nKérem nézze át a listát és "
    "tegye konzisztenssé az adatbázist.\r\n--------------------------------------------------------\r\n- Ha Igennel "
    "válaszol, akkor bezáródik ez a modul és a szurt listát javíthatja.\r\n- Ha Nemmel válaszol, akkor továbbléphet a "
    "csoportos számlázás program modulban.\r\n-----------------------\r\nJavítás nélküli továbblépés esetén, azoknak "
    "az elofizetoknek nem készül számla, viszont bejegyzésre kerülnek az eseménynaplóba és a program bal felso "
    "sarkában a piros ESEMÉNY gombra kattintva könnyedén megtalálhatók lesznek a tételek. Nekik majd kézi számlát kell "
    "kiálíltani.\r\nTovábbi jó munkát kívánok ;-)");

// The desk's filter entries of the two opening questions.
constexpr int kNincsDijtetelSzuro = 15;
// Both numbers count from 1, because deskFilter selects the combo index entry - 1. So 15 picks
// index 14 and 16 picks index 15.
constexpr int kUjElofizetoSzuro = 16;

// mode is the key in Ablak::modes, the suffix of the box's object name and the suffix of its
// stored setting. A null tooltip leaves the box without one.
struct ModDoboz {
    const char *mode, *caption, *tooltip;
};
// The print tab's boxes (there is none for e-mail: those invoices go as PDF).
const ModDoboz kModDobozok[] = {
    {"Dijbeszedo", "Díjbeszedő", "Borítékolatlanul"},
    {"Kihordo", "Kihordó", "Borítékolva"},
    {"Posta", "Posta", "Borítékolva"},
    {"Egyeb", "Egyéb", nullptr},
    {"Reszletes", "Részletes számla", nullptr},
    {"Plusz1", "Plusz 1", nullptr},
    {"Plusz2", "Plusz 2", nullptr},
    {"SargaCsekk", "Sárga csekk", nullptr},
};

struct Ablak;

// Closing warns about invoices still to print.
class CsopSzlaDialog final : public QDialog {
public:
    // Only a reference is kept, so the Ablak must outlive the dialog. CSOPSZLAKESZ ensures this by
    // declaring the Ablak first.
    explicit CsopSzlaDialog(Ablak &a) : a_(a) {}
    void reject() override;

private:
    Ablak &a_;
};

// The state shared by every handler: pointers to widgets that their parents own, plus the last
// loaded print data. All pointers stay null until invoicingTab and printTab have run, so nothing
// may fill grids before both tabs exist.
struct Ablak {
    CsopSzlaDialog *w = nullptr;
    QSpinBox *year = nullptr, *ho = nullptr, *prnYear = nullptr;
    QComboBox *month = nullptr, *cycle = nullptr, *prnMonth = nullptr, *printer = nullptr;
    QLineEdit *vidoszak = nullptr, *search = nullptr;
    QDateEdit *telj = nullptr, *kelt = nullptr, *fizhat = nullptr;
    QTableWidget *src = nullptr, *current = nullptr, *finish = nullptr, *prn = nullptr;
    QCheckBox *vaneNav = nullptr, *csekk = nullptr, *egyenleg = nullptr, *csekkEgyenleg = nullptr, *proba = nullptr;
    // A std::map keeps the mode names sorted, not in table order. Loops over it, such as
    // printJob's, therefore go Dijbeszedo, Egyeb, Kihordo, Plusz1, Plusz2, Posta, Reszletes,
    // SargaCsekk.
    std::map<QString, QCheckBox *> modes;
    QLabel *redNote = nullptr, *status = nullptr;
    QProgressBar *progress = nullptr;
    // Reloaded by fillPrintGrid. The close warning and the double-click on the print grid both
    // read it, so it must match what the grid shows.
    NyomtatandoRacs prnData;
};

// QDialog routes Esc, the window's close button and the Kilép button through reject. The count is
// only a warning, and the dialog closes even when invoices are left.
void CsopSzlaDialog::reject()
{
    const long long left = meg_nyomtatando(a_.prnData);
    if (left > 0)
        ui::MSGBOX(QStringLiteral("Még nyomtatandó számla: %1 darab!").arg(left), QStringLiteral("Figyelem!!!"),
                   ui::Icon::Warning);
    QDialog::reject();
}

// The parent takes ownership of the widget. The object name is what other code can find it by
// through findChild, as deskFilter does on the desk.
template <class T>
T *named(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, const QString &tooltip = {})
{
    auto *b = named<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(tooltip);
    // Without this, a push button in a dialog can become the default, and Enter typed in a field
    // would press it, for example starting the invoice run.
    b->setAutoDefault(false);
    return b;
}

// Read-only grids that select whole rows, one at a time, with no row numbers on the left.
QTableWidget *grid(QWidget *parent, const char *name)
{
    auto *g = named<QTableWidget>(parent, name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    return g;
}

// Rebuilds the grid from scratch: clear drops the old items and headers first. A row shorter than
// the header leaves its last cells empty. The colours are optional per row and per cell, and an
// invalid QColor keeps the default background.
void fill(QTableWidget *g, const QStringList &columns, const std::vector<QStringList> &rows,
          const std::vector<std::vector<QColor>> &colours = {})
{
    g->clear();
    g->setColumnCount(int(columns.size()));
    g->setHorizontalHeaderLabels(columns);
    g->setRowCount(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r][c]);
            if (r < colours.size() && size_t(c) < colours[r].size() && colours[r][size_t(c)].isValid())
                item->setBackground(colours[r][size_t(c)]);
            g->setItem(int(r), int(c), item);
        }
}

// The id in the first column of a row; 0 on the summary rows.
long long rowId(const QTableWidget *g, int row)
{
    const QTableWidgetItem *item = g->item(row, 0);
    // toLongLong gives 0 for empty or non-numeric text. Every caller treats an id of 0 or less as
    // "do nothing".
    return item ? item->text().toLongLong() : 0;
}

CsopSzlaIdoszak idoszak(const Ablak &a)
{
    // The combo index counts from 0 and the month from 1, so index 0 is month 1.
    return {a.year->value(), a.month->currentIndex() + 1, a.cycle->currentText()};
}

void fillSource(Ablak &a)
{
    // The search text is trimmed, so leading or trailing spaces do not change the listed
    // settlements.
    const CsopSzlaRacs r = GRID_FILL_CITIESSRC(idoszak(a), a.search->text().trimmed());
    fill(a.src, r.columns, r.rows);
}

// Refills all three invoicing grids from the same period, so that a settlement moved between lists
// disappears from one grid and appears in the other.
void fillInvoicingGrids(Ablak &a)
{
    fillSource(a);
    const CsopSzlaRacs current = GRID_FILL_CITIESSELECTED(idoszak(a));
    fill(a.current, current.columns, current.rows);
    const CsopSzlaRacs finish = GRID_FILL_CITIESFINISH(idoszak(a));
    fill(a.finish, finish.columns, finish.rows);
}

void fillPrintGrid(Ablak &a)
{
    a.prnData = GRID_FILL_PRN_SRC(a.prnYear->value(), a.prnMonth->currentIndex() + 1);
    // Row 0 of prnData.rows is the header, and the loop below copies only rows 1 onward.
    const auto &heading = a.prnData.rows.front();
    fill(a.prn, QStringList(heading.begin(), heading.end()),
         [&] {
             std::vector<QStringList> rows;
             for (size_t i = 1; i < a.prnData.rows.size(); ++i)
                 rows.emplace_back(a.prnData.rows[i].begin(), a.prnData.rows[i].end());
             return rows;
         }(),
         std::vector<std::vector<QColor>>(a.prnData.background.begin() + 1, a.prnData.background.end()));
    // The status label takes both its text and its colour from the state of the loaded runs.
    const NyomtatasAllapot allapot = nyomtatasAllapot(a.prnData);
    a.status->setText(allapot.text);
    a.status->setStyleSheet(QStringLiteral("color: %1").arg(allapot.colour.name()));
}

// The period changed: the period text follows the month, the grids the period.
void periodChanged(Ablak &a)
{
    // Runs on a change of year, month or cycle. It rewrites the period text from the month alone,
    // which overwrites any hand edit of that field.
    a.vidoszak->setText(SETVIDOSZAK(a.month->currentIndex() + 1));
    fillInvoicingGrids(a);
}

void selectSettlement(Ablak &a, int row)
{
    // A double-click on a header-less or summary row yields id 0 and is ignored.
    const long long cityId = rowId(a.src, row);
    if (cityId <= 0)
        return;
    csopSzlaTelepulesValaszt(idoszak(a), cityId);
    fillInvoicingGrids(a);
}

void allSettlements(Ablak &a)
{
    if (!ui::QUESTION(QStringLiteral("Az összes településnek szeretnél számlázni?")))
        return;
    // Only the rows currently listed are selected. The source grid follows the search text, so a
    // search narrows "all" to the matches. The grids are refilled once, after the whole loop.
    for (int row = 0; row < a.src->rowCount(); ++row)
        if (const long long cityId = rowId(a.src, row); cityId > 0)
            csopSzlaTelepulesValaszt(idoszak(a), cityId);
    fillInvoicingGrids(a);
}

void unselectSettlement(Ablak &a, int row)
{
    // The current grid's first column holds a run id rather than a settlement id, and that id is
    // what is sent back.
    const long long runId = rowId(a.current, row);
    if (runId <= 0)
        return;
    csopSzlaTelepulesVissza(runId);
    fillInvoicingGrids(a);
}

void createInvoices(Ablak &a)
{
    CsopSzlaBeallitas s;
    s.period = idoszak(a);
    s.fulfilment = a.telj->date();
    s.issue = a.kelt->date();
    s.due = a.fizhat->date();
    s.periodText = a.vidoszak->text();
    s.months = a.ho->value();
    s.navChecked = a.vaneNav->isChecked();
    CsopSzlaVisszajelzes fb;
    // The run's feedback goes through callbacks: wait text, progress and yes/no questions asked of
    // the user.
    fb.wait = [](const QString &text) { ui::WAITON(text); };
    fb.progress = [&a](int done, int total) {
        // A 0..0 range would turn the Qt bar into a busy indicator, so the upper bound is at least
        // 1. With total 0 the range is 0..1 and done 0 shows an empty bar.
        a.progress->setRange(0, std::max(total, 1));
        a.progress->setValue(done);
    };
    fb.confirm = [](const QString &question) { return ui::QUESTION(question, QStringLiteral("Kérdés:")); };
    const CsopSzlaEredmeny result = DO_CREATEINVOICES(s, fb);
    // The wait notice is removed and the grids are refilled whatever the outcome. A refused or
    // cancelled run can still have changed the lists.
    ui::WAITOFF();
    fillInvoicingGrids(a);
    fillPrintGrid(a);
    // The message and the online check against the tax authority follow only a finished run, with
    // or without failures.
    if (result.outcome != CsopSzlaKimenet::Done && result.outcome != CsopSzlaKimenet::DoneWithFailures)
        return;
    ui::MSGBOX(result.message, QStringLiteral("Üzenet!"));
    CHECKINVOICESFROMNAV();
}

QWidget *invoicingTab(Ablak &a)
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    auto *top = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    a.year = named<QSpinBox>(tab, "input_Year");
    a.year->setRange(2000, 2100);
    a.year->setValue(today.year());
    a.month = named<QComboBox>(tab, "Combo_CurrentMonth");
    for (int m = 1; m <= 12; ++m)
        a.month->addItem(SETVIDOSZAK(m));
    a.month->setCurrentIndex(today.month() - 1);
    a.cycle = named<QComboBox>(tab, "Combo_BillingCycle");
    a.cycle->addItems(G.BILLINGCYCLE);
    a.cycle->setCurrentText(QStringLiteral("Havi"));
    a.vidoszak = named<QLineEdit>(tab, "Vidoszak");
    a.vidoszak->setText(SETVIDOSZAK(today.month()));
    top->addWidget(new QLabel(QStringLiteral("Év:")));
    top->addWidget(a.year);
    top->addWidget(a.month);
    top->addWidget(a.cycle);
    top->addWidget(new QLabel(QStringLiteral("Időszak:")));
    top->addWidget(a.vidoszak, 1);
    layout->addLayout(top);

    auto *dates = new QHBoxLayout;
    const auto date = [&](const char *name, const QString &caption, const QDate &value) {
        auto *edit = named<QDateEdit>(tab, name);
        edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        edit->setCalendarPopup(true);
        edit->setDate(value);
        dates->addWidget(new QLabel(caption));
        dates->addWidget(edit);
        return edit;
    };
    a.telj = date("VTelj", QStringLiteral("Teljesítés:"), today);
    a.kelt = date("VSzlaKelt", QStringLiteral("Kelt:"), today);
    // The due date defaults to the 22nd of the current month, whatever today's day is.
    a.fizhat = date("VFizHat", QStringLiteral("Fiz.hat.:"), QDate(today.year(), today.month(), 22));
    a.ho = named<QSpinBox>(tab, "VHo");
    a.ho->setRange(0, 24);  // below 1 the run refuses with its message
    a.ho->setValue(1);
    dates->addWidget(new QLabel(QStringLiteral("Hónapok száma:")));
    dates->addWidget(a.ho);
    dates->addStretch(1);
    layout->addLayout(dates);

    auto *grids = new QGridLayout;
    a.search = named<QLineEdit>(tab, "cSearchCityName");
    a.search->setPlaceholderText(QStringLiteral("Település keresése"));
    a.src = grid(tab, "Grid_CitiesSRC");
    a.current = grid(tab, "Grid_CitiesCurrent");
    a.finish = grid(tab, "Grid_CitiesFinish");
    auto *all = button(tab, "Bt_OsszesTelepules", QStringLiteral("Összes település..."));
    grids->addWidget(new QLabel(QStringLiteral("Települések:")), 0, 0);
    grids->addWidget(a.search, 1, 0);
    grids->addWidget(a.src, 2, 0);
    grids->addWidget(all, 3, 0);
    grids->addWidget(new QLabel(QStringLiteral("Aktuális (számlázandó)")), 0, 1);
    grids->addWidget(a.current, 2, 1);
    grids->addWidget(new QLabel(QStringLiteral("Elkészült számlák:")), 0, 2);
    grids->addWidget(a.finish, 2, 2);
    layout->addLayout(grids, 1);

    auto *nav = new QHBoxLayout;
    a.vaneNav = named<QCheckBox>(tab, "Check_VaneNav");
    a.vaneNav->setText(QStringLiteral("Igen, ellenőriztem, hogy elérhető a NAV szervere, nincs-e üzemszünet!"));
    nav->addWidget(a.vaneNav);
    for (const auto &[name, link] :
         {std::pair("Link_Allapot", "<a href=\"https://downdetector.hu/\">Üzemállapot</a>"),
          std::pair("Link_NavUzemszunet", "<a href=\"https://onlineszamla.nav.gov.hu/\">NAV üzemszünetek</a>")}) {
        auto *label = named<QLabel>(tab, name);
        label->setText(QString::fromUtf8(link));
        label->setOpenExternalLinks(true);
        nav->addWidget(label);
    }
    nav->addStretch(1);
    layout->addLayout(nav);

    auto *run = new QHBoxLayout;
    auto *start = button(tab, "Bt_SzamlakKeszitese", QStringLiteral("Számlák készítése"));
    a.progress = named<QProgressBar>(tab, "ProgressBar");
    a.progress->setValue(0);
    run->addWidget(start);
    run->addWidget(a.progress, 1);
    layout->addLayout(run);

    // The signals are connected only after every widget has its starting value. Earlier, setValue
    // or setCurrentIndex would fire periodChanged while a.src and the other grids were still null.
    QObject::connect(a.year, &QSpinBox::valueChanged, tab, [&a] { periodChanged(a); });
    QObject::connect(a.month, &QComboBox::currentIndexChanged, tab, [&a] { periodChanged(a); });
    QObject::connect(a.cycle, &QComboBox::currentIndexChanged, tab, [&a] { periodChanged(a); });
    // Typing refills only the source grid. The current and finished lists do not depend on the
    // search text.
    QObject::connect(a.search, &QLineEdit::textChanged, tab, [&a] { fillSource(a); });
    // Double-clicking moves a settlement one way: from the source grid into the current list, or
    // from the current list back out.
    QObject::connect(a.src, &QTableWidget::cellDoubleClicked, tab, [&a](int row) { selectSettlement(a, row); });
    QObject::connect(a.current, &QTableWidget::cellDoubleClicked, tab, [&a](int row) { unselectSettlement(a, row); });
    QObject::connect(all, &QPushButton::clicked, tab, [&a] { allSettlements(a); });
    QObject::connect(start, &QPushButton::clicked, tab, [&a] { createInvoices(a); });
    return tab;
}

CsopNyomtatas printJob(const Ablak &a)
{
    CsopNyomtatas job;
    job.year = a.prnYear->value();
    job.month = a.prnMonth->currentIndex() + 1;
    // Modes are added in the map's sorted order, whatever order the boxes were ticked in.
    for (const auto &[mode, box] : a.modes)
        if (box->isChecked())
            job.modes << mode;
    job.csekk = a.csekk->isChecked();
    job.egyenlegkozlo = a.egyenleg->isChecked();
    job.csekkEgyenlegre = a.csekkEgyenleg->isChecked();
    job.proba = a.proba->isChecked();
    job.printer = a.printer->currentText();
    return job;
}

// The printer's position (from 1), read back when the window opens.
void rememberPrinter(int index)
{
    // The value is stored as index + 1, so index 0 is saved as 1 and can be told apart from
    // "nothing stored".
    QSettings(QStringLiteral("Kelvos"), QStringLiteral("Kelvos")).setValue(kPrinterSetting, index + 1);
}

void printInvoices(Ablak &a)
{
    const CsopNyomtatas job = printJob(a);
    // Without a ticked mode nothing is printed and no printer is remembered.
    if (job.modes.isEmpty()) {
        ui::MSGBOX(QStringLiteral("Kérlek válassz kihordási módot a nyomtatáshoz"));
        return;
    }
    // The printer is saved before printing, so the choice sticks even when the print fails.
    rememberPrinter(a.printer->currentIndex());
    const CsopNyomtatasEredmeny result = PRINTBYDELIVERYMODES(job);
    fillPrintGrid(a);
    // Errors come first, joined one per line. The closing summary follows every time.
    if (!result.errors.isEmpty())
        ui::MSGBOX(result.errors.join(QStringLiteral("\r\n")), QStringLiteral("Hiba"), ui::Icon::Error);
    ui::MSGBOX(nyomtatasZaroSzoveg(result.invoices), QStringLiteral("Információ"));
}

void markAll(Ablak &a, bool marked)
{
    if (!ui::QUESTION(QStringLiteral("Indulhat az összes nyomtatandó jel \"X\" ") +
                      (marked ? QStringLiteral("beállítása?") : QStringLiteral("törlése?"))))
        return;
    setAllToPrint(a.prnYear->value(), a.prnMonth->currentIndex() + 1, marked);
    // Clearing every mark also unticks every mode box. Each box's toggled signal then stores 0 for
    // its mode and updates the red note.
    if (!marked)
        for (const auto &entry : a.modes)
            entry.second->setChecked(false);
    fillPrintGrid(a);
}

void modesChanged(Ablak &a, const QString &mode, bool checked)
{
    QSettings(QStringLiteral("Kelvos"), QStringLiteral("Kelvos")).setValue(kModeSetting + mode, checked ? 1 : 0);
    // Counts every ticked box after the change. The red note shows from two ticked boxes onward.
    int ticked = 0;
    for (const auto &entry : a.modes)
        ticked += entry.second->isChecked() ? 1 : 0;
    a.redNote->setVisible(ticked > 1);
}

QWidget *printTab(Ablak &a)
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    const QDate today = QDate::currentDate();
    auto *top = new QHBoxLayout;
    a.prnYear = named<QSpinBox>(tab, "input_prn_year");
    a.prnYear->setRange(2000, 2100);
    a.prnYear->setValue(today.year());
    a.prnMonth = named<QComboBox>(tab, "Combo_prn_Month");
    for (int m = 1; m <= 12; ++m)
        a.prnMonth->addItem(SETVIDOSZAK(m));
    a.prnMonth->setCurrentIndex(today.month() - 1);
    a.printer = named<QComboBox>(tab, "Nyomtval");
    const PrinterChoice choice = NYOMTATOVAL();
    a.printer->addItems(choice.printers);
    const int stored = QSettings(QStringLiteral("Kelvos"), QStringLiteral("Kelvos")).value(kPrinterSetting, 0).toInt();
    // A stored position in range wins, so a stored 3 with five printers selects index 2. Otherwise
    // the listed default, which counts from 1, is used and never goes below index 0. Setting the
    // index before the connect below keeps this restore from being saved back.
    a.printer->setCurrentIndex(stored >= 1 && stored <= a.printer->count() ? stored - 1
                                                                           : std::max(0, choice.defaultPosition - 1));
    top->addWidget(new QLabel(QStringLiteral("Dátum:")));
    top->addWidget(a.prnYear);
    top->addWidget(a.prnMonth);
    top->addWidget(new QLabel(QStringLiteral("Nyomtató:")));
    top->addWidget(a.printer, 1);
    layout->addLayout(top);

    auto *modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("Nyomtatandó:")));
    for (const ModDoboz &m : kModDobozok) {
        auto *box = new QCheckBox(QString::fromUtf8(m.caption), tab);
        box->setObjectName(QStringLiteral("CheckBox_Delivery_") + QString::fromLatin1(m.mode));
        if (m.tooltip)
            box->setToolTip(QString::fromUtf8(m.tooltip));
        // The box is owned by the tab, and the map only looks it up by mode name.
        a.modes.emplace(QString::fromLatin1(m.mode), box);
        modes->addWidget(box);
    }
    a.redNote = named<QLabel>(tab, "Label_TobbMod");
    a.redNote->setText(QStringLiteral("Egynél több bejelölve! A nyomtatás több odafigyelést igényel!"));
    a.redNote->setStyleSheet(QStringLiteral("color: red"));
    a.redNote->hide();
    modes->addWidget(a.redNote);
    modes->addStretch(1);
    layout->addLayout(modes);

    auto *options = new QHBoxLayout;
    const auto option = [&](const char *name, const QString &caption, bool checked) {
        auto *box = named<QCheckBox>(tab, name);
        box->setText(caption);
        box->setChecked(checked);
        options->addWidget(box);
        return box;
    };
    a.csekk = option("Check_Csekk", QStringLiteral("Csekk a számlán"), true);
    a.egyenleg = option("Check_Egyenlegkozlo", QStringLiteral("Egyenlegközlő a számlán"), true);
    a.csekkEgyenleg = option("Check_CsekkEgyenleg",
                             QStringLiteral("A csekken az egyenleg legyen, nem a számla végösszege"), true);
    a.proba = option("Check_Proba", QStringLiteral("Próba nyomtatás, nyomtatási előnézettel"), false);
    options->addStretch(1);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    auto *print = button(tab, "Bt_Nyomtatas", QStringLiteral("Nyomtatás"),
                         QStringLiteral("Kérlek válassz kihordási módot a nyomtatáshoz"));
    auto *excel = button(tab, "Bt_ExcelExport", QStringLiteral("Excel export"));
    auto *clear = button(tab, "Bt_XTorles", QStringLiteral("--"), QStringLiteral("Összes nyomtatandó törlése. (X-ek törlése)"));
    auto *mark = button(tab, "Bt_XBeiras", QStringLiteral("+"),
                        QStringLiteral("Összes nyomtatandó beállítása nyomtatásra. (X-ek beírása)"));
    for (QPushButton *b : {print, excel, clear, mark})
        buttons->addWidget(b);
    buttons->addWidget(new QLabel(QStringLiteral("Javító és jóváíró számláknál csak a sor jelölő X ami alapján nyomtat.")));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    layout->addWidget(new QLabel(QStringLiteral("Nyomtatásra váró számlák")));
    a.prn = grid(tab, "Grid_prn_src");
    layout->addWidget(a.prn, 1);
    auto *state = new QHBoxLayout;
    state->addWidget(new QLabel(QStringLiteral("Számlázás állapota:")));
    a.status = named<QLabel>(tab, "Label_Allapot");
    state->addWidget(a.status, 1);
    layout->addLayout(state);

    // The mode key is copied into each lambda. The reference to the map entry is not captured, and
    // only a is captured by reference.
    for (const auto &[mode, box] : a.modes)
        QObject::connect(box, &QCheckBox::toggled, tab, [&a, m = mode](bool on) { modesChanged(a, m, on); });
    // rememberPrinter receives the new index straight from the signal.
    QObject::connect(a.printer, &QComboBox::currentIndexChanged, tab, rememberPrinter);
    QObject::connect(a.prnYear, &QSpinBox::valueChanged, tab, [&a] { fillPrintGrid(a); });
    QObject::connect(a.prnMonth, &QComboBox::currentIndexChanged, tab, [&a] { fillPrintGrid(a); });
    QObject::connect(a.prn, &QTableWidget::cellDoubleClicked, tab, [&a](int row) {
        // The grid row is used directly as an index into runIds, checked against its size. The
        // grid is refilled only when toggleToPrint reports a change.
        if (row >= 0 && size_t(row) < a.prnData.runIds.size() && toggleToPrint(a.prnData.runIds[size_t(row)]))
            fillPrintGrid(a);
    });
    QObject::connect(mark, &QPushButton::clicked, tab, [&a] { markAll(a, true); });
    QObject::connect(clear, &QPushButton::clicked, tab, [&a] { markAll(a, false); });
    QObject::connect(print, &QPushButton::clicked, tab, [&a] { printInvoices(a); });
    QObject::connect(excel, &QPushButton::clicked, tab, [&a] {
        QString error;
        // An empty return counts as failure, and the error text filled in by the export is shown.
        if (exportPrnGrid(a.prnData, &error).isEmpty())
            ui::MSGBOX(error, QStringLiteral("Hiba"), ui::Icon::Error);
    });
    return tab;
}

// Turns the desk to its second page with the filter entry and the first subscriber.
void deskFilter(int entry)
{
    // The desk is opened first, so PULTABLAK can find its window. If it still returns null,
    // nothing else is done.
    PULT();
    QWidget *desk = PULTABLAK();
    if (!desk)
        return;
    if (auto *pages = desk->findChild<QTabWidget *>(QStringLiteral("Tab_2")))
        pages->setCurrentIndex(1);
    if (auto *filter = desk->findChild<QComboBox *>(QStringLiteral("combo_szur")))
        filter->setCurrentIndex(entry - 1);
    // A filter with no matches leaves no rows, so nothing is selected and the desk is not
    // notified.
    if (auto *subs = desk->findChild<QTableWidget *>(QStringLiteral("GridPart")); subs && subs->rowCount() > 0) {
        subs->selectRow(0);
        PULTGRID_CHANGED();
    }
}

// The opening checks; false when the window is not to open.
bool openingChecks()
{
    // The checks run in a fixed order. Missing SSL always stops the window. Each question stops it
    // only when its count is above 0 and the answer is yes; a no moves on to the next check.
    const CsopSzlaNyitasiEllenorzes found = csopSzlaNyitasiEllenorzes();
    if (found.sslMissing) {
        ui::MSGBOX(QStringLiteral("SSL szükséges!! Addig nem lehet számlázni!"));
        return false;
    }
    if (found.subsWithoutFeeItems > 0 && ui::QUESTION(kNincsDijtetel)) {
        deskFilter(kNincsDijtetelSzuro);
        return false;
    }
    if (found.newSubs > 0 &&
        ui::QUESTION(QStringLiteral("Van ") + QString::number(found.newSubs) +
                     QStringLiteral(" ÚJ, MÉG NEM AKTÍV elofizeto.\r\nSzeretné most átnézni a listát?\r\nHA NEM, akkor "
                                    "folytatódik a számlázás modul betöltése."))) {
        deskFilter(kUjElofizetoSzuro);
        return false;
    }
    return true;
}

}  // namespace

void CSOPSZLAKESZ()
{
    if (!openingChecks())
        return;
    // a is declared before the dialog, so it is destroyed after the dialog, and the reference held
    // by CsopSzlaDialog stays valid for the dialog's whole life.
    Ablak a;
    CsopSzlaDialog dialog(a);
    a.w = &dialog;
    dialog.setObjectName(QStringLiteral("CsopSzlaKesz"));
    dialog.setWindowTitle(QStringLiteral("Csoportos számlakészítés és nyomtatás"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *tabs = named<QTabWidget>(&dialog, "Tab_1");
    tabs->addTab(invoicingTab(a), QStringLiteral(" Számla készítés "));
    tabs->addTab(printTab(a), QStringLiteral(" Nyomtatás "));
    layout->addWidget(tabs, 1);
    auto *close = button(&dialog, "Bt_Kilep", QStringLiteral("Kilép"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The first fills come after both tabs are built. fillInvoicingGrids reads the period widgets,
    // and fillPrintGrid needs a.prn and a.status.
    fillInvoicingGrids(a);
    fillPrintGrid(a);
    dialog.resize(1200, 800);
    ui::EXEC(dialog);
}

}  // namespace kelvos
