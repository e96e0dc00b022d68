// The pages of the desk's tab area Tab_2, and the two pages filled from the
// main database: the subscriber's event log and fault tickets.
#include "desk/pult.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/adatlap.h"
#include "desk/folyoszla.h"
#include "desk/pult_controls.h"
#include "platform/text.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kelvos {

namespace {

// Row backgrounds of SYSTEMEVENTS for events of type "hidden" and "warning".
constexpr RowColour kHiddenEvent{255, 220, 220};
constexpr RowColour kWarningEvent{240, 240, 180};

// Each page is appended to Tab_2 and named after its caption, so the order of the calls in
// buildPultPages sets the tab order that PultPage numbers from 1.
QWidget *newPage(PultControls &d, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(caption);
    d.Tab_2->addTab(page, caption);
    return page;
}

// A grid named for findChild, set up by setupGrid with the given headers and widths.
QTableWidget *newGrid(QWidget *page, const char *name, const QStringList &headers, const QList<int> &widths)
{
    auto *grid = new QTableWidget(page);
    grid->setObjectName(name);
    setupGrid(grid, headers, widths);
    return grid;
}

// A row of the page's buttons, in order.
QHBoxLayout *buttonRow(QWidget *page, std::initializer_list<const char *> names)
{
    auto *row = new QHBoxLayout;
    for (const char *name : names)
        row->addWidget(makePultButton(page, name));
    // The stretch keeps the row's buttons packed to the left.
    row->addStretch();
    return row;
}

void buildDataSheet(PultControls &d)
{
    buildAdatlapPage(d, newPage(d, QStringLiteral("Adatlap")));
}

// The three button rows, then the expired items checkbox, the red warning label and the tree. Only
// the tree takes the stretch factor 1, so it takes up the page's extra height.
void buildServicesPage(PultControls &d)
{
    QWidget *page = newPage(d, QStringLiteral("Szolgáltatások díjtételek"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttonRow(page, {"Bt_UjHely", "Bt_HelyTorles", "Bt_UjDijcsomag", "Bt_DijtetelTorles"}));
    layout->addLayout(buttonRow(page, {"Bt_UjTelefon", "Bt_TelefonTorles", "Bt_Interfesz", "Bt_ReszletesSzamla"}));
    layout->addLayout(buttonRow(page, {"Bt_UjEszkoz", "Bt_EszkozTorles", "Bt_DigiFesz"}));
    d.expiredItems = new QCheckBox(QStringLiteral("Lejárt díjtételek mutatása"), page);
    d.expiredItems->setObjectName("CheckBox_LejartDijtetelek");
    d.expiredItems->setToolTip(QStringLiteral("Még nincs teljesen kész, de már működik!"));
    layout->addWidget(d.expiredItems);
    d.Label_Warning = new QLabel(page);
    d.Label_Warning->setObjectName("Label_Warning");
    d.Label_Warning->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    layout->addWidget(d.Label_Warning);
    d.Tree1 = new QTreeWidget(page);
    d.Tree1->setObjectName("Tree1");
    d.Tree1->setHeaderHidden(true);
    QFont fixed(QStringLiteral("DejaVu Sans Mono"), 12);
    // The style hint lets Qt choose another fixed-width font when DejaVu Sans Mono is not
    // installed.
    fixed.setStyleHint(QFont::Monospace);
    d.Tree1->setFont(fixed);
    layout->addWidget(d.Tree1, 1);
    // Toggling the checkbox rebuilds the tree, and a double click on a line hands over to
    // TREEVISSZA.
    QObject::connect(d.expiredItems, &QCheckBox::toggled, page, [] { TREETOLT(); });
    QObject::connect(d.Tree1, &QTreeWidget::itemDoubleClicked, page, [] { TREEVISSZA(); });
}

void buildAccountPage(PultControls &d)
{
    QWidget *page = newPage(d, QStringLiteral("Folyószámla"));
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttonRow(page, {"Bt_UjBefizetes", "Bt_Nyomtat", "Bt_RontottElo", "Bt_Jovairas",
                                       "Bt_BefizKereses", "Bt_Hatralekos"}));
    layout->addLayout(buttonRow(page, {"Bt_UjSzamla", "Bt_SzamlatNyomtat", "Bt_SzamlatNez", "Bt_CsekkNyomtatas",
                                       "Bt_SargaCsekk", "Bt_PdfUjrakuld", "Bt_NavLekerd"}));
    layout->addLayout(buttonRow(page, {"Bt_EgyenlegKozlo", "Bt_FizetesiFelszolitas"}));
    // buildAccountControls adds the rest of the account page below the three button rows.
    buildAccountControls(page, layout);
}

void buildEventLogPage(PultControls &d)
{
    QWidget *page = newPage(d, QStringLiteral("Eseménynapló"));
    auto *layout = new QVBoxLayout(page);
    d.allEvents = new QCheckBox(QStringLiteral("Minden eseményt mutat"), page);
    d.allEvents->setObjectName("CheckBox_MindenEsemeny");
    layout->addWidget(d.allEvents);
    // Columns 0 to 4 are date, module, user, message and type; the type column is kept nearly
    // hidden at 5 pixels.
    d.Grid_SystemEvents = newGrid(page, "Grid_SystemEvents", {"Dátum", "Modul", "User", "Esemény", "Típus"},
                                  {160, 120, 70, 980, 5});
    layout->addWidget(d.Grid_SystemEvents, 1);
    QObject::connect(d.allEvents, &QCheckBox::toggled, page, [] { SYSTEMEVENTS(); });
    // The lambda captures the grid pointer and takes only the row. It shows the full message kept
    // in column 3, since the cell itself holds the simplified text.
    QObject::connect(d.Grid_SystemEvents, &QTableWidget::cellDoubleClicked, page, [grid = d.Grid_SystemEvents](int row) {
        if (const QTableWidgetItem *text = grid->item(row, 3))
            ui::MSGBOX(text->data(Qt::UserRole).toString());
    });
}

void buildFaultTicketsPage(PultControls &d)
{
    QWidget *page = newPage(d, QStringLiteral("Hibajegyek"));
    auto *layout = new QVBoxLayout(page);
    d.Grid_UserEvents = newGrid(page, "Grid_UserEvents",
                                {"Id", "Dátum", "Időpont", "Panasz", "Panasz kat.", "Hiba leírás", " Elhárítás"},
                                {70, 100, 80, 100, 130, 400, 400});
    layout->addWidget(d.Grid_UserEvents, 1);
    layout->addLayout(buttonRow(page, {"Bt_HibaFelvetel", "Bt_FelvetelJavit", "Bt_Elharitas", "Bt_HibaTorol",
                                       "Bt_MunkalapNyomtatas"}));
    // A double click works through the button's own click, so it passes the same subscriber check
    // as the button.
    QObject::connect(d.Grid_UserEvents, &QTableWidget::cellDoubleClicked, page,
                     [] { pultButton("Bt_FelvetelJavit")->click(); });
}

void buildTicketsPage(PultControls &d)
{
    QWidget *page = newPage(d, QStringLiteral("ÚJ hibajegyek"));
    auto *layout = new QVBoxLayout(page);
    auto *top = buttonRow(page, {"Bt_TicketFrissites", "Bt_TicketMegnyitas", "Bt_ElofizHibajegyOld"});
    top->addWidget(new QLabel(QStringLiteral("ZozErado-hoz szolg.hely:"), page));
    d.Combo_SzolgHelyZozEradohoz = new QComboBox(page);
    d.Combo_SzolgHelyZozEradohoz->setObjectName("Combo_SzolgHelyZozEradohoz");
    d.Combo_SzolgHelyZozEradohoz->setMinimumWidth(400);
    // activated is sent only when the user picks an entry, not when the list is refilled or its
    // index is set in code.
    QObject::connect(d.Combo_SzolgHelyZozEradohoz, &QComboBox::activated, page, ONCHANGE_COMBO_SZOLGHELYZOZERADOHOZ);
    top->addWidget(d.Combo_SzolgHelyZozEradohoz);
    layout->addLayout(top);
    d.GridTickets = newGrid(page, "GridTickets",
                            {"#id", "Leírás", "Tulaj", "Nyitó", "Állapot", "Váró sor", "Szolg.-ok", "Nyitva", "Lezárva"},
                            {65, 300, 140, 140, 70, 150, 200, 130, 130});
    layout->addWidget(d.GridTickets, 1);
    // A double click on a ticket does what "<- Ticket megnyitás" does.
    QObject::connect(d.GridTickets, &QTableWidget::cellDoubleClicked, page,
                     [] { pultButton("Bt_TicketMegnyitas")->click(); });
}

void buildDocumentsPage(PultControls &d)
{
    QWidget *page = newPage(d, QStringLiteral("Dokumentumok"));
    auto *layout = new QVBoxLayout(page);
    d.Grid_ScannedPages = newGrid(page, "Grid_ScannedPages", {"Id", "File neve", "Leírás", "File dátum"},
                                  {60, 350, 450, 120});
    layout->addWidget(d.Grid_ScannedPages, 1);
    layout->addLayout(buttonRow(page, {"Bt_PdfBetoltes", "Bt_PdfImport"}));
    // A double click on a document opens it through "PDF betöltése".
    QObject::connect(d.Grid_ScannedPages, &QTableWidget::cellDoubleClicked, page,
                     [] { pultButton("Bt_PdfBetoltes")->click(); });
}

void clearGrid(QTableWidget *grid)
{
    // Setting the row count to 0 also deletes the grid's items.
    grid->setRowCount(0);
}

// Puts a new item into each cell, from column 0; the row must already be allotted by setRowCount.
void putRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// Reads a column with FIELDGET, converts it with AUTOCONVERT and trims it.
QString text(Row &row, const char *column)
{
    return QString::fromStdString(trim(AUTOCONVERT(row.FIELDGET(column))));
}

}  // namespace

// The order of these calls sets the tab positions that PultPage names, from Adatlap as 1 to
// Dokumentumok as 7.
void buildPultPages(PultControls &d)
{
    buildDataSheet(d);
    buildServicesPage(d);
    buildAccountPage(d);
    buildEventLogPage(d);
    buildFaultTicketsPage(d);
    buildTicketsPage(d);
    buildDocumentsPage(d);
}

void SYSTEMEVENTS()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    QTableWidget *grid = d->Grid_SystemEvents;
    // The grid is emptied first, so with no current subscriber it stays empty.
    clearGrid(grid);
    if (G.AKTPARTID.empty())
        return;
    // With "Minden eseményt mutat" the hidden events written since the event log got its types show too.
    const std::string hidden = d->allEvents->isChecked() ? " AND (type!='hidden' OR date>'2019-07-01')"
                                                         : " AND type!='hidden'";
    // The newest events come first; the chosen type filter is appended to the subscriber's
    // condition.
    Result r = SQL("SELECT date, modul, msg, User, type from system_events WHERE sub_id=" + sqlQuote(G.AKTPARTID)
                   + hidden + " ORDER by id desc, date desc");
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.SystemEvents()"), QString::fromStdString(r.errorText()));
    grid->setRowCount(int(r.LASTREC()));
    for (int n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        const QString type = text(row, "type");
        // simplified() turns line breaks and runs of blanks into single spaces, so the message
        // fits one cell line; the untouched text is stored on the same cell.
        putRow(grid, n - 1, {text(row, "date"), text(row, "modul"), text(row, "User"),
                             text(row, "msg").simplified(), type});
        grid->item(n - 1, 3)->setData(Qt::UserRole, text(row, "msg"));
        // Hidden events are painted pink and warnings yellow; other types keep the default
        // background.
        if (type == "hidden")
            paintRow(grid, n - 1, kHiddenEvent);
        else if (type == "warning")
            paintRow(grid, n - 1, kWarningEvent);
    }
}

void USEREVENTS()
{
    PultControls *d = pultControls();
    if (!d)
        return;
    QTableWidget *grid = d->Grid_UserEvents;
    // Emptied first, like the event log, so no subscriber means an empty grid.
    clearGrid(grid);
    if (G.AKTPARTID.empty())
        return;
    Result r = SQL("Select id, datum, ora, panasz, panaszkat, c1, c2, c3, hibaleir, elharleir from events where sub_id="
                   + sqlQuote(G.AKTPARTID) + " order by id desc, datum desc");
    if (r.NETERR())
        return pultLogError(QStringLiteral("Pult.UserEvents()"), QString::fromStdString(r.errorText()));
    grid->setRowCount(int(r.LASTREC()));
    for (int n = 1; n <= r.LASTREC(); ++n) {
        Row row = r.GETROW(n);
        // The fault description with the three category columns after it: hibaleir "X" with c1
        // "a", c2 "b" and c3 "c" gives "X a; b; c", and empty parts leave their separators, as in
        // "X ; ; ".
        const QString fault = text(row, "hibaleir") + " " + text(row, "c1") + "; " + text(row, "c2") + "; "
                              + text(row, "c3");
        // The seven cells follow the grid's columns, with the joined fault text in "Hiba leírás".
        putRow(grid, n - 1, {text(row, "id"), text(row, "datum"), text(row, "ora"), text(row, "panasz"),
                             text(row, "panaszkat"), fault, text(row, "elharleir")});
    }
}

}  // namespace kelvos
