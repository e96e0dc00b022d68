// A walk through the whole program in one process, as a new user tries it:
// log in, open every menu item and every button of the desk, do the first
// thing each window offers, close it; then the whole round again in the
// other order. A crash, a window left behind or a dialog nobody expected
// fails the walk.
//
// One row per menu item and per desk button. A window built later replaces
// its row's "fejlesztés alatt" message with what the window asks and shows.
#include "desk/pult.h"
#include "platform/office.h"
#include "platform/os.h"
#include "platform/print_printers.h"
#include "shell/login.h"
#include "shell/menu.h"
#include "shell/start.h"
#include "taxauthority/navapi.h"
#include "tests/desk/register_helpers.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/print_readback.h"
#include "tests/taxauthority/nav_fixture.h"
#include "tests/taxauthority/taxpayer_standin.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>

using namespace kelvos;
using namespace kelvos::test;

namespace {

// Every page the program hands to the desktop (manual, mail, web pages).
class Desktop final : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

// Every document the program hands to the desktop.
QStringList &openedDocuments()
{
    static QStringList documents;
    return documents;
}

using Script = std::function<void()>;  // queues the answers a step's windows ask for

// One step of the walk: a menu item ("FUNCTION#n", see collectItems) or a desk button ("Bt_...").
struct Step {
    QString what;
    Script script;               // the first action and the close, as answers to the windows
    QStringList messages;        // the messages shown, in order (a text ending in "…" is a prefix)
    bool hidden = false;         // a desk button the desk shows only in some states
};

QString underway(const char *function)
{
    return QStringLiteral("A funkció fejlesztés alatt áll: ") + function;
}

Step todo(const char *what, const char *function)
{
    return {what, {}, {underway(function)}};
}

// A modal window: checks its name, runs the first action, closes.
Script window(const char *name, std::function<void(QDialog &)> first = {})
{
    return [name = QString::fromLatin1(name), first] {
        scripted().modals.push_back([name, first](QDialog &w) {
            EXPECT_EQ(w.objectName(), name);
            if (first && w.objectName() == name)
                first(w);
            return w.result();
        });
    };
}

// A register: a search for a prefix, then "Bezár".
Script registerWindow(const char *name, const char *closeButton = "Bt_4")
{
    return window(name, [closeButton](QDialog &w) {
        auto *search = control<QLineEdit>(w, "cSearch");
        search->setText("K");
        pressEnter(search);
        click(w, closeButton);
    });
}

Script both(Script a, Script b)
{
    return [a, b] {
        a();
        b();
    };
}

Script answer(bool yes)
{
    return [yes] { scripted().answers.push_back(yes); };
}

Script input(const QString &text)
{
    return [text] { scripted().inputs.push_back(text); };
}

// The program's windows; the wait window is one for the whole run and not counted.
qsizetype windowCount()
{
    const QWidgetList all = QApplication::topLevelWidgets();
    return std::count_if(all.begin(), all.end(), [](QWidget *w) { return w->objectName() != "WaitWindow"; });
}

bool matches(const QStringList &shown, const QStringList &expected)
{
    if (shown.size() != expected.size())
        return false;
    for (int i = 0; i < shown.size(); ++i) {
        const QString &e = expected[i];
        if (e.endsWith(QChar(0x2026)) ? !shown[i].startsWith(e.chopped(1)) : shown[i] != e)
            return false;
    }
    return true;
}

// Every item of the menu bar by the name of its function and its place
// among the items of that function ("REGYENLEG#2"), whatever its caption.
void collectItems(QMenu *menu, std::map<QString, QAction *> &items)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu()) {
            collectItems(a->menu(), items);
            continue;
        }
        for (int n = 1;; ++n) {
            const QString key = a->objectName() + "#" + QString::number(n);
            if (items.emplace(key, a).second)
                break;
        }
    }
}

struct Walk : ShellTest {
    TaxpayerStandIn nav;
    PrivatePreferences preferences;
    QTemporaryDir drive, pdfs;
    Desktop desktop;
    std::string ticketDb = db.name() + "_ticketing";
    std::unique_ptr<QMainWindow> main{BUILDFOABLAK(false)};
    long long kovacs = 0;

    Walk()
    {
        qputenv("KELVOS_DRIVE_ROOT", drive.path().toLocal8Bit());
        print::setPdfFolder(pdfs.path());
        for (const char *scheme : {"file", "mailto", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, &desktop, "open");
        office::setOpener([](const QString &path) {
            openedDocuments() << path;
            return true;
        });
    }
    ~Walk() override
    {
        main.reset();
        for (const char *scheme : {"file", "mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        office::setOpener(nullptr);
        print::setPdfFolder({});
        qunsetenv("KELVOS_DRIVE_ROOT");
        SQL("DROP DATABASE IF EXISTS `" + ticketDb + "`");
    }

    static void setting(const std::string &key, const std::string &value)
    {
        SQL("UPDATE rendszer SET Ertek=" + sqlQuote(value) + " WHERE Azonositonev=" + sqlQuote(key));
    }

    // A small office: subscribers, an alert about one of them, an invoice
    // reported to the tax authority stand-in, a ticketing database.
    void SetUp() override
    {
        serverListOfTheTestDatabase();
        const long long id = addUser("admin", "Admin-2024a", 10, 0, 1, "00110011");
        SQL("UPDATE users SET gepnev=" + sqlQuote(computerName()) + " WHERE id=" + std::to_string(id));
        SQL("INSERT INTO cities (name, irsz, delivery) VALUES ('Mohács', '7700', 'Posta')");
        SQL("INSERT INTO streets (name, kozterulet_neve, kozterulet_tipusa) VALUES ('Kossuth utca', 'Kossuth', 'utca')");
        for (const char *name : {"Kovács Anna", "Nagy Béla", "Kiss Éva"})
            SQL(std::string("INSERT INTO subs (name, city_id, street_id, hsz, aktiv, billing_cycle, fizmod, "
                            "szla_kezbesites) VALUES ('") + name + "', 1, 1, '3', 'A', 'Havi', 'CSEKK', 'Posta')");
        kovacs = (long long)number("SELECT id FROM subs WHERE name='Kovács Anna'");
        SQL("INSERT INTO system_events (modul, msg, `user`, sub_id, type) VALUES ('PartMent', 'adószám hiba', 'admin', "
            + sqlQuote(std::to_string(kovacs)) + ", 'warning')");

        SQL("CREATE DATABASE `" + ticketDb + "`");
        for (const char *table : {"tickets", "tickets_services", "services", "ticket_states", "queues", "users"})
            SQL("CREATE TABLE `" + ticketDb + "`." + table + " LIKE ticketing_dev." + table);
        for (const char *key : {"ExtLoginServer", "TicketingTestServer"})
            setting(key, serverSocket());
        for (const char *key : {"ExtLoginUser", "TicketingTestLoginUser"})
            setting(key, "root");
        for (const char *key : {"ExtLoginPassword", "TicketingTestLoginPassword"})
            setting(key, "");
        setting("TicketingTestDatabase", ticketDb);

        nav.start();
        G.AUSER.login = "admin";
        insertInvoice("500100", mixedLines());
        NAVRESTAPIV3("ManageInvoiceRequest", "500100", "CREATE");
        G.AUSER = LoggedUser();
        scripted().clear();
    }

    void logIn()
    {
        scripted().modals.push_back([](QDialog &w) {
            type(w, "Text_Nev", "admin");
            type(w, "Text_Pw", "Admin-2024a");
            click(w, "Bt_Belepek");
            return w.result();
        });
        LOGIN();
        ASSERT_EQ(G.AUSER.login, "admin");
        ASSERT_NE(PULTABLAK(), nullptr);
        // From here on, windows are shown as they are on a screen and the wait window is the real one.
        scripted().showsModals = true;
        scripted().waitWindows = ui::makeWidgetBackend();
    }

    QWidget &desk() { return *PULTABLAK(); }

    std::vector<Step> menuSteps();
    std::vector<Step> deskSteps();
    void run(const Step &step, const std::map<QString, QAction *> &items);
};

std::vector<Step> Walk::menuSteps()
{
    const auto hideDesk = [this] { desk().close(); };
    const auto deskShown = [this] { EXPECT_TRUE(desk().isVisible()); };
    return {
        {"PULT#1", hideDesk, {}},
        {"CSOPBEFIZ#1", both(window("CsopBefiz", [](QDialog &w) { click(w, "Bt_1"); }),
                             window("CsopBefizNew", [](QDialog &w) { w.reject(); })), {}},
        {"CSOPBEFIZNEW#1", window("CsopBefizNew", [](QDialog &w) { w.reject(); }), {}},
        todo("RBEFIZNEW#1", "RBEFIZNEW"),
        todo("REP_BANKDEPOSIT#1", "REP_BANKDEPOSIT"),
        todo("BRW_PDFINVOICEREQUESTS#1", "BRW_PDFINVOICEREQUESTS"),
        {"KEZBESITESIMODOKSZAMOSSAGA#1", {}, {"Posta: 3 db…"}},
        // The demo has active subscribers without a fee item: go on without the desk's list.
        {"CSOPSZLAKESZ#1", both(answer(false), window("CsopSzlaKesz", [](QDialog &w) { click(w, "Bt_Kilep"); })), {}},
        {"CHECKINVOICESFROMNAV#1", window("CheckInvoicesFromNav", [](QDialog &w) {
             auto *number = control<QLineEdit>(w, "inputInvoiceNumber");
             number->setText("500100");
             pressEnter(number);
             QTableWidget *g = grid(w, "Grid");
             ASSERT_EQ(g->rowCount(), 1);
             selectRow(g, 0);
             click(w, "Button_2");  // re-check the selected invoice
             click(w, "Button_1");
         }),
         {}},

        {"TELEPULES#1", registerWindow("Falu"), {}},
        {"KOZT_TIPUS#1", window("Form_TCsop", [](QDialog &w) {
             control<QLineEdit>(w, "cSearch")->setText("u");
             click(w, "Bt_Kilep");
         }),
         {}},
        {"UTCA#1", registerWindow("Utca"), {}},
        {"BANK#1", registerWindow("Bank"), {}},
        {"CIKK#1", registerWindow("Cikk"), {}},
        {"TELSZAM#1", window("Tel", [](QDialog &w) {
             auto *search = control<QLineEdit>(w, "cSearch1");
             search->setText("69");
             pressEnter(search);
         }),
         {}},
        {"BOX#1", registerWindow("Box"), {}},
        {"DIGITS#1", window("WForm", [](QDialog &w) {
             control<QLineEdit>(w, "cSearch")->setText("A");
         }),
         {}},
        todo("RECUP_INIT#1", "RECUP_INIT"),

        todo("RSZLALISTA#1", "RSZLALISTA"),
        todo("RSZLANONYOMTATVA#1", "RSZLANONYOMTATVA"),
        todo("RNINCSSZLA#1", "RNINCSSZLA"),
        todo("RUGYFDIJCSOM#1", "RUGYFDIJCSOM"),
        todo("RSZLAKSZAMA#1", "RSZLAKSZAMA"),
        todo("RDIJLEJAR#1", "RDIJLEJAR"),
        todo("RBEFIZNEW#2", "RBEFIZNEW"),
        todo("REGYENLEG#1", "REGYENLEG"),
        todo("REGYENLEG#2", "REGYENLEG"),
        todo("RFELSZ#1", "RFELSZ"),
        todo("RDIJCSOM#1", "RDIJCSOM"),
        todo("RPROGCSOM#1", "RPROGCSOM"),
        todo("RDIJCSFALU#1", "RDIJCSFALU"),
        todo("RDIJCSFALU1#1", "RDIJCSFALU1"),
        todo("RFOGYSTAT#1", "RFOGYSTAT"),
        todo("RTELLIMIT#1", "RTELLIMIT"),
        todo("RTELSZLARESZLETES#1", "RTELSZLARESZLETES"),
        todo("RSZOLGVAL#1", "RSZOLGVAL"),
        todo("REP_POSTAIFELADOJEGYZEK#1", "REP_POSTAIFELADOJEGYZEK"),
        todo("REP_DIJTETELOSSZESITO#1", "REP_DIJTETELOSSZESITO"),
        todo("WIN_RTLMOSTREPORT#1", "WIN_RTLMOSTREPORT"),

        {"UGIROTKSZ#1", window("WUgiro", [](QDialog &w) { click(w, "Kilep"); }), {}},

        {"KESZITETTE#1", window("WNevjegy", [](QDialog &w) { click(w, "Bt_Bezar"); }), {}},
        {"INFOCEGADATOK#1", window("InfoCegAdatok", [](QDialog &w) { click(w, "Bt_Bezar"); }), {}},
        {"HELP#1", {}, {}},
        {"LEVELSZERZONEK#1", {}, {}},
        {"IPCIM#1", {}, {"IP cím: …"}},
        {"SZABADHELY#1", window("SzabadHely"), {}},
        {"GREENWICHIDO#1", {}, {"Greenwich-i idő (UTC): …"}},
        {"WORKGROUPGEPNEV#1", {}, {"Workgroup: …"}},
        {"WINEVENTSALERT#1", both(hideDesk, window("WinEventsAlert", [this, deskShown](QDialog &w) {
             QTableWidget *g = grid(w, "Grid_Events");
             const int row = int(column(g, 1).indexOf(QString::number(kovacs)));
             ASSERT_GE(row, 0);
             emit g->cellDoubleClicked(row, 1);  // jumps to the subscriber on the desk
             deskShown();
             EXPECT_EQ(G.AKTPARTID, std::to_string(kovacs));
         })),
         {}},

        todo("NAVNEW#1", "NAVNEW"),

        {"USERS#1", window("Form_Users", [](QDialog &w) { click(w, "Bt_Kilep"); }), {}},
        {"RENDSZERADATOKSUDO#1", window("Rendszer"), {}},
        {"RENDSZERADATOKSUDO#2", window("Rendszer"), {}},
        {"NAPLO#1", window("DatumbeNaplo", [](QDialog &w) {
             find<QDateEdit>(w, "Date_Mettol")->setDate(QDate::currentDate().addDays(-1));
             find<QDateEdit>(w, "Date_Meddig")->setDate(QDate::currentDate());
             find<QComboBox>(w, "Nyomtato")->setCurrentText(print::kPdfPrinter);
             click(w, "Bt_Start");  // prints to a PDF file
         }),
         {"A fájl elkészült: …"}},
        {"JELSZOCSERE#1", window("JelszoForm", [](QDialog &w) { click(w, "Bt_Megsem"); }), {}},

        todo("BRW_SIMPLEPAY#1", "BRW_SIMPLEPAY"),
        todo("BRW_SIMPLEPAY#2", "BRW_SIMPLEPAY"),
        {"NAV3TESTUPLOAD#1", window("Nav3TestUpload"), {}},
        {"CHECKNAV3TESTUPLOAD#1", window("CheckNav3TestUpload"), {}},
        {"GETXMLVALUEV3#1", {}, {"c2FtcGxlLXRva2VuLWJ5dGVzLTAxMjM0NTY3ODlhYmNkZWY="}},
        {"GETXMLVALUEV3#2", {}, {"2024-03-15T09:15:00.200Z"}},
        {"GETXMLVALUEV3#3", {}, {"2024-03-15T09:20:00.200Z"}},
        {"GETXMLVALUEV3#4", {}, {"OK"}},
    };
}

std::vector<Step> Walk::deskSteps()
{
    const Script editor = window("WElofiz", [](QDialog &w) { w.reject(); });
    const Script slipAmountThenNoPrinter = [] {
        scripted().inputs.push_back(QStringLiteral("0"));
        window("NyomtatoValaszto", [](QDialog &w) { w.reject(); })();
    };
    return {
        {"Bt_SzamlaszamKeres", input("999999"), {"Nincs ilyen bizonylatszám!"}},
        {"Bt_KeresoTorles", {}, {}},
        {"Bt_UjElofizeto", editor, {}},
        {"Bt_Szerkesztes", editor, {}},
        {"Bt_StatuszValtoztat", window("StatusCsere", [](QDialog &w) { click(w, "Bt_Megsem"); }), {}},
        todo("Bt_SzerzSugo", "SZERZSUGO"),
        todo("Bt_SzerzodesNyomt", "SZERZODESTNYOMTAT"),
        {"Bt_OfficeExport", answer(false), {}},
        // The data sheet's phone book: new-entry mode, a refused number, nothing selected to delete.
        {"Bt_UjTelefonKonyv", {}, {}},
        {"Bt_PhoneMent", {}, {"NINCS MENTVE!…"}},
        {"Bt_PhoneTorol", {}, {"Kérlek válassz telefonszámot!"}},
        {"Bt_UjHely", window("WHely", [](QDialog &w) { click(w, "Bt_Megsem"); }), {}},
        {"Bt_HelyTorles", {}, {"Válassszon helyet!"}},
        {"Bt_UjDijcsomag", window("WDij", [](QDialog &w) { click(w, "Bt_Megsem"); }), {}},
        {"Bt_DijtetelTorles", {}, {"Válassszon díjcsomagot!"}},
        todo("Bt_UjTelefon", "TELFEL"),
        todo("Bt_TelefonTorles", "TELTOROL"),
        todo("Bt_Interfesz", "TELINTERFESZ"),
        todo("Bt_ReszletesSzamla", "TELSZLARESZLETEZ"),
        todo("Bt_UjEszkoz", "BOXFEL"),
        todo("Bt_EszkozTorles", "BOXTOROL"),
        todo("Bt_DigiFesz", "DIGIPANEL"),
        {"Bt_UjBefizetes", window("Befiz", [](QDialog &w) { click(w, "GNem"); }), {}},
        {"Bt_Nyomtat", {}, {"Válassz nyomtatandó befizetést!"}},
        {"Bt_RontottElo", {}, {"Válassz bizonylatot!"}},
        {"Bt_Jovairas", {}, {"Válassz számlát!"}},
        // The tax authority stand-in answers the opening's token request: the window opens at once.
        {"Bt_UjSzamla", window("UjSzla", [](QDialog &w) { w.reject(); }), {}},
        {"Bt_SzamlatNyomtat", {}, {"Válassz számlát !"}},
        {"Bt_SzamlatNez", {}, {"Válassz számlát !"}},
        {"Bt_CsekkNyomtatas", slipAmountThenNoPrinter, {}},
        {"Bt_SargaCsekk", slipAmountThenNoPrinter, {}},
        {"Bt_PdfUjrakuld", {}, {}, true},
        {"Bt_EgyenlegKozlo", window("NyomtatoValaszto", [](QDialog &w) { w.reject(); }), {}},
        todo("Bt_FizetesiFelszolitas", "RFELSZ"),
        {"Bt_Hatralekos", {}, {}, true},
        {"Bt_NavLekerd", {}, {"Kérem válassza ki az ellenőrizni kívánt számlát…"}},
        {"Bt_BefizKereses", {}, {}, true},
        todo("Bt_HibaFelvetel", "HIBAFELVET"),
        todo("Bt_FelvetelJavit", "HIBAFELVET"),
        todo("Bt_Elharitas", "HIBELHARIT"),
        todo("Bt_HibaTorol", "HIBATOROL"),
        todo("Bt_MunkalapNyomtatas", "MUNKALAP"),
        {"Bt_TicketFrissites", {}, {}},
        {"Bt_TicketMegnyitas", {}, {"Előbb válassz hibajegyet!"}},
        {"Bt_ElofizHibajegyOld", {}, {}},
        {"Bt_PdfBetoltes", {}, {"Válassz dokumentumot!"}},
        todo("Bt_PdfImport", "PDFIMPORT"),
    };
}

// Opens one item or button, with the first action and the close scripted;
// counts the windows before and after.
void Walk::run(const Step &step, const std::map<QString, QAction *> &items)
{
    SCOPED_TRACE(step.what.toStdString());
    scripted().messages.clear();
    const qsizetype windowsBefore = windowCount();
    if (step.what.startsWith("Bt_")) {
        // The clerk works on a subscriber of the list.
        desk().show();
        if (PULTSELECTEDROW() < 0)
            selectRow(grid(desk(), "GridPart"), 0);
        auto *button = desk().findChild<QPushButton *>(step.what);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->isHidden(), step.hidden);
        if (step.hidden)
            return;
        if (step.script)
            step.script();
        button->click();
    } else {
        const auto found = items.find(step.what);
        ASSERT_NE(found, items.end());
        if (step.script)
            step.script();
        found->second->trigger();
    }
    QApplication::processEvents();
    EXPECT_TRUE(scripted().modals.empty() && scripted().answers.empty() && scripted().inputs.empty())
        << "an answer was not asked for";
    scripted().modals.clear();
    scripted().answers.clear();
    scripted().inputs.clear();
    EXPECT_TRUE(matches(scripted().messages, step.messages)) << joined(scripted().messages);
    EXPECT_EQ(windowCount(), windowsBefore) << "a window was left behind";
    EXPECT_TRUE(desk().isVisible()) << "the desk is reachable after every step";
}

}  // namespace

TEST_F(Walk, EveryMenuItemAndDeskButtonTwiceInTwoOrders)
{
    logIn();
    std::map<QString, QAction *> items;
    for (QAction *top : main->menuBar()->actions())
        collectItems(top->menu(), items);

    std::vector<Step> steps = menuSteps();
    for (Step &s : deskSteps())
        steps.push_back(s);

    // Every item and every button has its row; the exit comes last, on its own.
    QSet<QString> rows;
    for (const Step &s : steps)
        rows << s.what;
    for (const auto &[path, action] : items)
        if (path != "KILEP#1") {
            EXPECT_TRUE(rows.contains(path)) << "no row for the menu item " << path.toStdString();
        }
    for (QPushButton *b : desk().findChildren<QPushButton *>())
        EXPECT_TRUE(rows.contains(b->objectName())) << "no row for the desk button " << b->objectName().toStdString();

    const int statusQueries = nav.sim.nav().requestCount("queryTransactionStatus");
    for (const Step &s : steps)
        run(s, items);
    std::reverse(steps.begin(), steps.end());
    for (const Step &s : steps)
        run(s, items);

    // Both re-checks asked the stand-in; the event log was printed to PDF.
    EXPECT_EQ(nav.sim.nav().requestCount("queryTransactionStatus"), statusQueries + 2);
    const QStringList printed = QDir(pdfs.path()).entryList({"*.pdf"}, QDir::Files, QDir::Time);
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(pdfText(pdfs.filePath(printed[0])).contains(QStringLiteral("Eseménynapló")));

    // "VÉGE": the main window closes and logs out; the desk goes with it.
    items.at("KILEP#1")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(G.OSERVER) << "logged out";
}

// Closed or behind the main window, the desk comes back with "Ügyfélpult" or F2.
TEST_F(Walk, TheDeskIsAlwaysOneKeyAway)
{
    logIn();
    QWidget *pult = PULTABLAK();
    pult->close();
    EXPECT_EQ(PULTABLAK(), pult) << "closing hides the desk";
    EXPECT_FALSE(pult->isVisible());

    main->show();
    main->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), main.get());
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);  // goes through the shortcuts, as a typed key does
    QApplication::sendEvent(main.get(), &f2);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(pult->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), pult);

    pult->close();
    ASSERT_TRUE(MENUDISPATCH("PULT"));
    EXPECT_TRUE(pult->isVisible());
    EXPECT_TRUE(scripted().messages.isEmpty()) << joined(scripted().messages);
}

#include "walk_test.moc"
