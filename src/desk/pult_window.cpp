// The desk window: its layout, its timers and its start-up.
#include "desk/pult.h"

#include "data/globals.h"
#include "data/sqlfunc.h"
#include "desk/pult_controls.h"
#include "platform/paths.h"
#include "shell/navreportlock.h"
#include "shell/rendszer.h"
#include "shell/start.h"
#include "shell/wineventsalert.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kelvos {

namespace {

std::unique_ptr<PultControls> g_desk;

const QList<int> kGridWidths{80, 70, 300, 200, 200, 100, 140};

// The folders at the root of the drive that the bank, post and card files and the documents use.
const char *const kWorkFolders[] = {
    "Dokumentumok", "Szerzodesek", "LOG", "LOG-TESZT", "OTP", "OTP\\EXPORT", "OTP\\IMPORT", "OTP_SimplePay", "Bank",
    "Bank\\log", "Bank\\kesz",
    // Archive folders of the imported files: general ones and one per collection account.
    "Bank\\kesz\\etc", "Bank\\kesz\\otp", "Bank\\kesz\\otp_felh", "Bank\\kesz\\regiek", "Bank\\kesz\\sarga_csekk",
    "Bank\\kesz\\simplepay", "Bank\\kesz\\boly", "Bank\\kesz\\mohacs", "Bank\\kesz\\mecsek", "Bank\\kesz\\borota",
    "Bank\\kesz\\ugiro_boly", "Bank\\kesz\\ugiro_otp", "Bank\\kesz\\ugiro_otp_felh"};

QLineEdit *searchBox(QWidget *parent, const char *name, int width)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setFixedWidth(width);
    QObject::connect(box, &QLineEdit::textChanged, box, [] { PULTGRID_FILL(); });
    return box;
}

QHBoxLayout *buildTopLine(PultControls &d, QWidget *w)
{
    auto *line = new QHBoxLayout;
    d.combo_szur = new QComboBox(w);
    d.combo_szur->setObjectName("combo_szur");
    d.combo_szur->setFixedWidth(300);
    d.combo_szur->addItems(PULTFILTERS());
    line->addWidget(d.combo_szur);
    line->addWidget(makePultButton(w, "Bt_SzamlaszamKeres"));

    d.Combo_history = new QComboBox(w);
    d.Combo_history->setObjectName("Combo_history");
    d.Combo_history->setFixedWidth(250);
    d.Combo_history->setFont(QFont(QStringLiteral("Courier New"), 10));
    d.Combo_history->view()->setMinimumWidth(450);
    line->addWidget(d.Combo_history);

    line->addWidget(new QLabel(QStringLiteral("Limit:"), w));
    d.Tb_Limit = new QSpinBox(w);
    d.Tb_Limit->setObjectName("Tb_Limit");
    d.Tb_Limit->setRange(0, 999999);
    d.Tb_Limit->setValue(300);
    line->addWidget(d.Tb_Limit);

    d.label_GridpartRecords = new QLabel(QStringLiteral("0 sor"), w);
    d.label_GridpartRecords->setObjectName("label_GridpartRecords");
    d.label_GridpartRecords->setMinimumWidth(120);
    line->addWidget(d.label_GridpartRecords);

    d.fizModok = new QCheckBox(QStringLiteral("Fiz.módok mutatása"), w);
    d.fizModok->setObjectName("CheckBox_FizModok");
    line->addWidget(d.fizModok);
    line->addStretch();

    QObject::connect(d.combo_szur, &QComboBox::currentIndexChanged, w, [] { PULTGRID_FILL(); });
    QObject::connect(d.Combo_history, &QComboBox::activated, w, ONCHANGE_COMBO_HISTORY);
    QObject::connect(d.Tb_Limit, &QSpinBox::valueChanged, w, [] { PULTGRID_FILL(); });
    QObject::connect(d.fizModok, &QCheckBox::toggled, w, [] { PULTGRID_FILL(); });
    return line;
}

QVBoxLayout *buildGridColumn(PultControls &d, QWidget *w)
{
    auto *column = new QVBoxLayout;
    d.GridPart = new QTableWidget(w);
    d.GridPart->setObjectName("GridPart");
    setupGrid(d.GridPart, {"Status", "Kód", "Név", "Település", "Utca", "Házszám", "Valami"}, kGridWidths);
    column->addWidget(d.GridPart, 1);

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(0);
    d.sState = searchBox(w, "sState", kGridWidths[0]);
    d.sId = searchBox(w, "sId", kGridWidths[1]);
    d.sName = searchBox(w, "sName", kGridWidths[2]);
    d.sVaros = searchBox(w, "sVaros", kGridWidths[3]);
    d.sUtca = searchBox(w, "sUtca", kGridWidths[4]);
    d.sHsz = searchBox(w, "sHsz", kGridWidths[5]);
    d.sKieg = searchBox(w, "sKieg", kGridWidths[6]);
    for (QLineEdit *box : {d.sState, d.sId, d.sName, d.sVaros, d.sUtca, d.sHsz, d.sKieg})
        boxes->addWidget(box);
    boxes->addWidget(makePultButton(w, "Bt_KeresoTorles"));
    boxes->addStretch();
    column->addLayout(boxes);

    // The selection model speaks also while a search refills the grid with the
    // grid's own signals blocked, so an emptied selection is never missed.
    QItemSelectionModel *selection = d.GridPart->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, w, [] { ONCHANGE_GRIDPART(); });
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, w, [] { ONCHANGE_GRIDPART(); });
    // A double click edits the subscriber, as "Szerkesztés" does, and only where the user's rights show that button.
    QObject::connect(d.GridPart, &QTableWidget::cellDoubleClicked, w, [] {
        if (QPushButton *edit = pultButton("Bt_Szerkesztes"); !edit->isHidden())
            edit->click();
        PULTGRID_CHANGED();
    });
    return column;
}

QVBoxLayout *buildRightColumn(QWidget *w)
{
    auto *column = new QVBoxLayout;
    for (const char *name : {"Bt_UjElofizeto", "Bt_Szerkesztes", "Bt_StatuszValtoztat", "Bt_SzerzSugo",
                             "Bt_SzerzodesNyomt", "Bt_OfficeExport"})
        column->addWidget(makePultButton(w, name));
    column->addStretch();
    return column;
}

QWidget *buildWindow(QWidget *parent)
{
    auto *w = new QWidget(parent, Qt::Window);
    w->setObjectName("Pult");
    w->setWindowTitle(QStringLiteral("Ügyfélpult"));
    keepOpenDuringNavReport(w);
    // Closing only hides the desk: "Ügyfélpult" (F2) in the main menu brings it back as it was.
    PultControls &d = newPultControls(w);

    auto *layout = new QVBoxLayout(w);
    layout->addLayout(buildTopLine(d, w));
    auto *middle = new QHBoxLayout;
    middle->addLayout(buildGridColumn(d, w), 1);
    middle->addLayout(buildRightColumn(w));
    layout->addLayout(middle, 1);

    d.Tab_2 = new QTabWidget(w);
    d.Tab_2->setObjectName("Tab_2");
    buildPultPages(d);
    layout->addWidget(d.Tab_2, 1);
    QObject::connect(d.Tab_2, &QTabWidget::currentChanged, w, [] { PULTTAB_CHANGED(); });

    // Hidden until the account page shows them: the deposit search always, the
    // rest while the selected invoice or the recovery state asks for them.
    for (const char *name : {"Bt_BefizKereses", "Bt_PdfUjrakuld", "Bt_Hatralekos"})
        pultButton(name)->hide();

    d.history = new QTimer(w);
    d.history->setObjectName("history");
    d.history->setInterval(7500);
    QObject::connect(d.history, &QTimer::timeout, w, [] { PARTHISTORYNEW(); });
    d.events = new QTimer(w);
    d.events->setObjectName("events");
    d.events->setInterval(10000);
    QObject::connect(d.events, &QTimer::timeout, w, [] { EVENTS_ALERT(); });
    d.events->start();
    return w;
}

void createWorkFolders()
{
    for (const char *folder : kWorkFolders)
        ensureFolder(drivePath(folder));
}

void setMainWindowTitle()
{
    QMainWindow *main = FOABLAK();
    if (!main)
        return;
    main->setWindowTitle(G.PROGNEV + QString(10, ' ') + "[ " + G.CEGTOMB.value(0) + " ]" + " Adatbázis: "
                         + QString::fromStdString(G.CDATABASE) + " Felhasználó: "
                         + QString::fromStdString(G.AUSER.login) + "  - [" + QDir::toNativeSeparators(homeDir())
                         + "] " + "; NAV:" + G.CNAVENDPOINTURL);
    if (auto *dev = main->findChild<QLabel *>("DevLabel1"))
        dev->setText(G.LDEV ? "* * * Teszt környezet! * * * Teszt környezet! * * * :: " + G.CNAVENDPOINTURL
                            : QString());
}

// Under the main window's toolbar, as wide as the screen and 140 pixels shorter than it.
void placeOnScreen(QWidget *w)
{
    QScreen *screen = FOABLAK() ? FOABLAK()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    w->setGeometry(area.x(), area.y() + 85, area.width(), area.height() - 140);
}

void openSideConnections()
{
    if (SQL_EXT_CONNECT())
        SQL_EXT_DATABASE_CONNECT();
    if (SQL_TICKET_CONNECT())
        SQL_TICKET_DATABASE_CONNECT();
}

}  // namespace

PultControls *pultControls()
{
    return g_desk && g_desk->window ? g_desk.get() : nullptr;
}

PultControls &newPultControls(QWidget *window)
{
    g_desk = std::make_unique<PultControls>();
    g_desk->window = window;
    return *g_desk;
}

QWidget *PULTABLAK()
{
    PultControls *d = pultControls();
    return d ? d->window.data() : nullptr;
}

void setupGrid(QTableWidget *grid, const QStringList &headers, const QList<int> &widths)
{
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
}

void paintRow(QTableWidget *grid, int row, RowColour colour)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (QTableWidgetItem *item = grid->item(row, c))
            item->setBackground(QColor(colour.r, colour.g, colour.b));
}

void PULT()
{
    if (QWidget *open = PULTABLAK()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    // 1. No current subscriber yet; the bank import's marker of the connection is cleared.
    G.AKTPARTID.clear();
    SQL("SET @csoportos=''");
    // 2. Code lists.
    SETGLOBALARRAYS();
    // 3. The window with its timers.
    QWidget *w = buildWindow(FOABLAK());
    PultControls &d = *pultControls();
    // 4. Working folders (not in the test environment).
    if (!G.LDEV)
        createWorkFolders();
    // 5. and 8. Tax authority and outside-service settings from the settings register.
    SETSERVICESETTINGS();
    // 6. Title of the main window.
    setMainWindowTitle();
    // 7. Position and size.
    placeOnScreen(w);
    // 9. Rights.
    applyPultRights(d);
    // 10. Empty boxes and the first search, the first subscriber, the recent list and the alert light.
    ONACTION_CLEARTHESEARCHFIELDS();
    d.sId->setFocus();
    if (d.GridPart->rowCount() > 0)
        d.GridPart->selectRow(0);
    COMBO_PARTHISTORY_FILLNEW();
    EVENTS_ALERT();
    // 11. Side connections, then the desk comes up.
    openSideConnections();
    w->show();
    w->activateWindow();
}

}  // namespace kelvos
