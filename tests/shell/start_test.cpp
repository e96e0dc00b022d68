// Start-up, the main window FoAblak with its menu, the menu gates and the
// small menu entries.
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "shell/jogosultsag.h"
#include "shell/menu.h"
#include "shell/start.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

// The menu bar as lines: popups flush left, their items indented by two
// blanks, separators "-", submenus "caption >" with their items indented further.
void describeMenu(const QMenu *menu, const QString &indent, QStringList &out)
{
    // Walks a menu's actions in their order and recurses into each submenu, adding two blanks to
    // the indent at each level.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << indent + "-";
        else if (a->menu()) {
            out << indent + a->text() + " >";
            describeMenu(a->menu(), indent + "  ", out);
        } else
            out << indent + a->text();
    }
}

// Each top-level caption is written flush left, with its popup's items indented by two blanks
// below it.
QStringList describeMenuBar(QMainWindow &win)
{
    QStringList out;
    for (QAction *top : win.menuBar()->actions()) {
        out << top->text();
        describeMenu(top->menu(), "  ", out);
    }
    return out;
}

// The menu action reached by captions: popup, [submenu,] item.
QAction *menuAction(QMainWindow &win, const QStringList &path)
{
    // Captions are matched one level at a time, starting from the menu bar's actions.
    QList<QAction *> actions = win.menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &caption : path) {
        found = nullptr;
        // When two actions share a caption the last one wins, because `found` is overwritten.
        for (QAction *a : actions)
            if (a->text() == caption)
                found = a;
        // Any caption not found on its level makes the whole path fail with nullptr.
        if (!found)
            return nullptr;
        // A path may stop at a submenu, in which case the submenu's own action is returned.
        if (found->menu())
            actions = found->menu()->actions();
    }
    return found;
}

struct MainWindow : ::testing::Test {
    // Every test builds a fresh main window with BUILDFOABLAK(false); the unique_ptr destroys it
    // at the end of the test.
    std::unique_ptr<QMainWindow> win{BUILDFOABLAK(false)};

    void trigger(const QStringList &path)
    {
        QAction *a = menuAction(*win, path);
        // A wrong path fails the test and skips the trigger, with the path named in the message.
        ASSERT_NE(a, nullptr) << path.join(" / ").toStdString();
        a->trigger();
    }
    // A user on this computer with the given rights.
    static void user(const std::string &login, const std::string &rights, int admin = 0)
    {
        G.AUSER.id = 7;
        G.AUSER.login = login;
        G.AUSER.machine = computerName();
        G.AUSER.rights = rights;
        G.AUSER.admin = admin;
    }
};

// Lists compared as one text, so that a failure shows readable text.
std::string joined(const QStringList &list)
{
    return list.join(" | ").toStdString();
}

// The refusal JOGOSULT shows at level 3, and the refusal of admin-only items.
const QString kNoRight = QStringLiteral("Önnek nincs jogosultsága, erre a funkcióra!");
const QString kAdminOnly = QStringLiteral("Ezt a funkciót csak a rendszergazda használhatja!");
// The message of a menu entry whose function is not built yet; it names that function.
QString underway(const char *function)
{
    return QStringLiteral("A funkció fejlesztés alatt áll: ") + function;
}

}  // namespace

// ---------------------------------------------------------------------------
// Global settings and run-time values

TEST(Start, YearMonthPrefixHasNoLeadingZero)
{
    // The month has no leading zero: June gives "2020_6_" and December "2020_12_".
    EXPECT_EQ(CYEARMONTHOF(QDate(2020, 6, 9)), "2020_6_");
    EXPECT_EQ(CYEARMONTHOF(QDate(2020, 12, 31)), "2020_12_");
    EXPECT_EQ(CYEARMONTHOF(QDate(2021, 1, 1)), "2021_1_");
    // INITGLOBALS sets CYEARMONTH from today's date.
    INITGLOBALS();
    EXPECT_EQ(G.CYEARMONTH, CYEARMONTHOF(QDate::currentDate()));
}

TEST(Start, DateFormIsYearMonthDayWithDots)
{
    // DTOC pads month and day to two digits, and an invalid date gives empty text.
    EXPECT_EQ(DTOC(QDate(2020, 6, 9)), "2020.06.09");
    EXPECT_EQ(DTOC(QDate()), "");
    // CTOD trims surrounding blanks first, and it accepts only dots as separators, so a dashed
    // date is invalid.
    EXPECT_EQ(CTOD(" 2020.06.09 "), QDate(2020, 6, 9));
    EXPECT_FALSE(CTOD("2020-06-09").isValid());
}

TEST(Start, InstallationSettingsComeFromTheIniFile)
{
    INITGLOBALS();
    const std::string salt = G.CSALT;
    // The salt is 64 lowercase hexadecimal characters.
    ASSERT_EQ(salt.size(), 64u);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(G.CPRODDATABASE, "pardeno_prod");
    EXPECT_EQ(G.CSOFTWARE.size(), 8);
    EXPECT_EQ(G.CSOFTWARE[2], "LOCAL_SOFTWARE");
    EXPECT_EQ(G.CSOFTWARE[6], "HU");
    EXPECT_TRUE(G.CKSAENDPOINTURL.endsWith("/esr-middleware-peer-tsz/ESR112TelephonyService"));
    EXPECT_TRUE(G.CHFCSOAPWSDL.endsWith("/devel/smartconnect/smartconnect.wsdl"));
    EXPECT_TRUE(G.CZOZERADOURL.endsWith("/zozerado/subs_data.php"));
    EXPECT_EQ(G.CTICKETINGDATABASE, "ticketing");
    EXPECT_EQ(G.CTICKETINGTESTDATABASE, "ticketing_dev");
    EXPECT_TRUE(G.CNAVPASSWORD.isEmpty());  // secrets have no compiled-in value

    // The key was written on the first run and is kept; the file's values win.
    {
        // The QSettings object lives only in this scope, so its change is written to the file
        // before the next INITGLOBALS reads it.
        QSettings ini(iniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("security/csalt").toString().toStdString(), salt);
        ini.setValue("database/production_name", "ceg_eles");
    }
    INITGLOBALS();
    EXPECT_EQ(G.CSALT, salt);
    EXPECT_EQ(G.CPRODDATABASE, "ceg_eles");
    // The production name is set back so later tests see the usual value.
    setInstallSetting("database/production_name", "pardeno_prod");
    // randomCsalt gives a different key on each call.
    EXPECT_NE(randomCsalt(), randomCsalt());

    // An emptied key gets a new one.
    setInstallSetting("security/csalt", "");
    INITGLOBALS();
    EXPECT_EQ(G.CSALT.size(), 64u);
    EXPECT_NE(G.CSALT, salt);
    EXPECT_EQ(installSetting("security/csalt", "").toStdString(), G.CSALT);
}

TEST(Start, WorkingFoldersAreCreatedAndFoundWhateverTheirCase)
{
    const QString previous = homeDir();
    QTemporaryDir dir;
    setHomeDir(dir.path());
    // An existing "xml" folder in lower case must be reused rather than joined by a second one in
    // another case.
    QDir(dir.path()).mkdir("xml");  // an existing folder in another letter case
    {
        // A plain file named like a folder the start-up wants; the start-up must leave it alone
        // and go on.
        QFile blocker(QDir(dir.path()).filePath("Import"));  // a file where a folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    CREATEWORKFOLDERS();
    for (const char *folder : {"Ugiro", "Dokumentumok", "Szerzodések", "Rendszer", "xml", "xml/KSA"})
        EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath(QString::fromUtf8(folder))).isDir()) << folder;
    // Only one folder matches "?ml", so no second folder was created in another letter case.
    EXPECT_EQ(joined(QDir(dir.path()).entryList({"?ml"}, QDir::Dirs)), "xml");  // no second "Xml"
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath("Import")).isFile());  // left alone, start-up went on
    setHomeDir(previous);
}

TEST(Start, PrintFontsAndTlsArePresent)
{
    // An empty result means no print font is missing, and the check shows no message.
    EXPECT_EQ(MISSINGPRINTFONT(), "");
    CHECKPRINTFONTS();
    EXPECT_TRUE(scripted().messages.isEmpty());
    EXPECT_TRUE(HASTLS());
}

TEST(Start, EnterRunsTheControlsActionThenMovesTheFocus)
{
    QDialog win;
    auto *layout = new QVBoxLayout(&win);
    auto *first = new QLineEdit(&win);
    auto *second = new QLineEdit(&win);
    auto *ok = new QPushButton("OK", &win);
    ok->setDefault(true);
    // Two boxes and a default button; the filter is installed on the window and on both boxes.
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(ok)})
        layout->addWidget(w);
    int ownAction = 0, pressed = 0;
    QObject::connect(first, &QLineEdit::returnPressed, [&ownAction] { ++ownAction; });
    QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
    for (QObject *o : {static_cast<QObject *>(&win), static_cast<QObject *>(first), static_cast<QObject *>(second)})
        o->installEventFilter(ENTERMOVESFOCUS());
    win.show();
    // The window is made active and the first box focused, and pending events are processed, so
    // the focus is real before any key arrives.
    QApplication::setActiveWindow(&win);
    first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter in the first box runs that box's own returnPressed handler once. It must not press the
    // default button, and focus moves on to the second box.
    QApplication::sendEvent(first, &enter);
    QApplication::processEvents();
    EXPECT_EQ(ownAction, 1);
    EXPECT_EQ(pressed, 0) << "Enter must not press the default button";
    EXPECT_TRUE(second->hasFocus());

    // A control whose own action moved the focus keeps that choice.
    QObject::connect(second, &QLineEdit::returnPressed, [first] { first->setFocus(); });
    // Keypad Enter with KeypadModifier is treated like Return.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(second, &again);
    QApplication::processEvents();
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(pressed, 0);
}

// ---------------------------------------------------------------------------
// Rights

TEST(Jogosult, LevelsFromTheRightsString)
{
    struct Case {
        const char *rights;
        int right;
        int level;
    };
    // Right 1's level is the digit at index 3, and right 2's level is the digit at index 7.
    // "00110023" gives 1 and 3. "0012" has no index 7, so right 2 is 0. A non-digit such as "x"
    // gives 0, and an empty string gives 0 for both rights.
    const Case cases[] = {
        {"00110023", 1, 1}, {"00110023", 2, 3}, {"", 1, 0},      {"", 2, 0},          {"0012", 1, 2},
        {"0012", 2, 0},     {"0013", 1, 3},     {"001x0021", 1, 0}, {"001x0021", 2, 1}, {"00120022", 2, 2},
    };
    for (const Case &c : cases) {
        // The machine is set to this computer so that right 1 is not refused because of the
        // computer.
        G.AUSER.machine = computerName();
        G.AUSER.rights = c.rights;
        EXPECT_EQ(JOGOSULT(c.right), c.level) << c.rights << " right " << c.right;
    }
    EXPECT_TRUE(scripted().messages.isEmpty());  // no message flag, no message
}

TEST(Jogosult, RefusalIsShownOnlyWithTheFlagAndAtLevelThree)
{
    G.AUSER.machine = computerName();
    // Right 2 at level 2 returns quietly even with the flag; right 1 at level 3 with the flag
    // shows the refusal.
    G.AUSER.rights = "00130022";
    EXPECT_EQ(JOGOSULT(2, "T"), 2);
    EXPECT_TRUE(scripted().messages.isEmpty());
    EXPECT_EQ(JOGOSULT(1, "T"), 3);
    EXPECT_EQ(joined(scripted().messages), joined(QStringList{kNoRight}));
}

TEST(Jogosult, InvoicingIsBoundToTheUsersComputer)
{
    const QString here = QString::fromStdString(computerName());
    struct Case {
        std::string machine;
        int level;
    };
    // Blanks before or after this computer's name still match. Another name or an empty one gives
    // level 3 and a refusal naming this computer.
    const Case cases[] = {{"MASIKGEP", 3}, {"", 3}, {computerName() + "  ", 1}, {"  " + computerName(), 1}};
    for (const Case &c : cases) {
        scripted().messages.clear();
        G.AUSER.machine = c.machine;
        G.AUSER.rights = "00110021";
        EXPECT_EQ(JOGOSULT(1, "T"), c.level) << c.machine;
        // Right 2 gives its own level whatever the machine.
        EXPECT_EQ(JOGOSULT(2, "T"), 1) << "right 2 does not depend on the computer";
        if (c.level == 3)
            EXPECT_EQ(joined(scripted().messages), joined(QStringList{"Ezen a gépen [ " + here + " ] ! " + kNoRight}));
        else
            EXPECT_TRUE(scripted().messages.isEmpty());
    }
}

// ---------------------------------------------------------------------------
// The main window

TEST_F(MainWindow, IsBuiltWithItsStripAndHiddenPictures)
{
    EXPECT_EQ(win->objectName(), "FoAblak");
    // FOABLAK() returns the window just built.
    EXPECT_EQ(FOABLAK(), win.get());
    EXPECT_EQ(win->windowTitle(), "Dox Kelvos 4.1");
    EXPECT_EQ(win->palette().color(QPalette::Window), QColor(217, 221, 162));
    auto *strip = win->findChild<QFrame *>("GombKeret");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->height(), 40);
    for (const char *name : {"image_alert", "image_db_error"}) {
        auto *pic = win->findChild<QLabel *>(name);
        ASSERT_NE(pic, nullptr) << name;
        EXPECT_TRUE(pic->isHidden()) << name;
        // Both pictures are loaded but start hidden.
        EXPECT_FALSE(pic->pixmap().isNull()) << name;
    }
    EXPECT_EQ(win->findChild<QLabel *>("image_alert")->size(), QSize(170, 35));
    EXPECT_EQ(win->findChild<QLabel *>("image_db_error")->size(), QSize(336, 35));
    auto *dev = win->findChild<QLabel *>("DevLabel1");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->text(), "");
    EXPECT_TRUE(dev->font().bold());
    auto *help = win->findChild<QToolButton *>("GombSugo");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->toolTip(), "Súgó");
    EXPECT_NE(win->findChild<QWidget *>("Hatterkep"), nullptr);

    // The SQL layer's picture switch finds the picture by its name.
    auto widgets = ui::makeWidgetBackend();
    // The widget backend's indicator finds the picture by its object name and shows or hides it.
    widgets->indicator("image_db_error", true);
    EXPECT_FALSE(win->findChild<QLabel *>("image_db_error")->isHidden());
    widgets->indicator("image_db_error", false);
    EXPECT_TRUE(win->findChild<QLabel *>("image_db_error")->isHidden());

    // Shown on a screen the strip keeps the help button at its right end.
    win->resize(1200, 700);
    win->show();
    QApplication::processEvents();
    // Once shown at 1200 pixels wide, the help button's right edge sits 4 pixels inside the
    // strip's right edge.
    EXPECT_EQ(help->geometry().right(), strip->width() - 4);
    // Building and showing the window asks nothing and opens nothing.
    EXPECT_TRUE(scripted().log.isEmpty()) << "nothing asked without the login";
}

TEST_F(MainWindow, MenuBarIsTheDescribedOne)
{
    const QStringList expected = {
        "&NAPI MUNKA",
        "  Ügyfélpult",
        "  -",
        "  Csoportos befizetések",
        "  Csoportos befizetések ÚJ!",
        "  Befiz.Nyomt. ÚJ!",
        "  Lista könyvelésre",
        "  -",
        "  PDF számla igénylések",
        "  -",
        "  Kézbesítési módok számossága",
        "  Csoportos számla készítés",
        "  -",
        "  Számlák NAV-os állapota",
        "&TÖRZSEK",
        "  Települések",
        "  Közterület típusok",
        "  Utcák",
        "  Pénzintézetek",
        "  Termékek",
        "  Telefonszámok",
        "  Boxok, kártyák típusa",
        "  Digitális eszközök",
        "  -",
        "  Adósság kezelés",
        "&RIPORTOK",
        "  Számlák listája",
        "  Ki nem nyomtatott számlák listája",
        "  Kinek nem készült számla",
        "  Előfizetők, díjcsomagok",
        "  Számlák száma, csomagok szerint",
        "  Lejáró díjcsomagok",
        "  Befizetések >",
        "    Befizetések (új)",
        "  Egyenleg adatok >",
        "    Egyenleg közlő",
        "    Részletes egyenleg közlő",
        "  Felszólítás",
        "  Fogyasztási statisztikák >",
        "    Díjcsomagok",
        "    Program csomagok",
        "    Díjcsomagok településenként",
        "    MKSZ adatszolgáltatás",
        "    Fogyasztási statisztika",
        "    Telefon limit túllépés",
        "    Részletes telefon számla",
        "    Adott szolgáltatást kik vesznek igénybe",
        "  Postai feladójegyzék...",
        "  Díjtétel összesítő (db,ár)",
        "  RtlMost+ havi jelentés táblázatba",
        "&BANKI KAPCSOLATOK",
        "  Ugiro állomány generálás -> OTP Electra",
        "&INFO",
        "  Névjegy",
        "  Cégadatok (info)",
        "  Kézikönyv [F1]",
        "  Levél a szerzőnek...",
        "  Ip cím",
        "  Szabad hely",
        "  Greenwich-i idő",
        "  WorkGroup és a számítógép neve",
        "  Esemény (alert)",
        "Adóhatósági ellenőrzési adatszolgáltatás",
        "  Adóhatósági ellenőrzési adatszolgáltatás",
        "&ADMIN",
        "  Felhasználók",
        "  Cégadatok, paraméterek...",
        "  Információs adatok...",
        "  Eseménynapló",
        "  Jelszó módosítás",
        "VÉGE",
        "  Kilépés a programból :) Bye Bye",
        "&NAV-3-TESZT",
        "  SimplePay befizetések",
        "  Brw_SimplePay()",
        "  1. Nav3TestUpload()",
        "  1. CheckNav3TestUpload()",
        "  1. xml()",
        "  2. xml()",
        "  3. xml()",
        "  4. Token",
    };
    // Both lists are compared as one newline-joined text, so a failure shows the whole menu.
    const QStringList actual = describeMenuBar(*win);
    EXPECT_EQ(actual.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(MainWindow, EntriesNotBuiltYetSayWhichFunctionTheyWillRun)
{
    struct Case {
        QStringList path;
        const char *function;
    };
    const Case cases[] = {
        {{"&TÖRZSEK", "Adósság kezelés"}, "RECUP_INIT"},
        {{"&RIPORTOK", "Egyenleg adatok", "Részletes egyenleg közlő"}, "REGYENLEG"},
        {{"&RIPORTOK", "Fogyasztási statisztikák", "Részletes telefon számla"}, "RTELSZLARESZLETES"},
        {{"&RIPORTOK", "Fogyasztási statisztikák", "Adott szolgáltatást kik vesznek igénybe"}, "RSZOLGVAL"},
        {{"Adóhatósági ellenőrzési adatszolgáltatás", "Adóhatósági ellenőrzési adatszolgáltatás"}, "NAVNEW"},
        {{"&NAV-3-TESZT", "Brw_SimplePay()"}, "BRW_SIMPLEPAY"},
    };
    // Every entry in the table must give the under-construction message naming its function for a
    // user with level 2 on both rights.
    user("kati", "00220022");
    for (const Case &c : cases) {
        scripted().messages.clear();
        trigger(c.path);
        EXPECT_EQ(joined(scripted().messages), joined(QStringList{underway(c.function)})) << c.path.join(" / ").toStdString();
    }
}

TEST_F(MainWindow, RightOneItemsActOnlyAtLevelOne)
{
    // Level 1 acts, level 2 does nothing silently, level 3 shows the refusal.
    struct Case {
        const char *rights;
        QStringList messages;
    };
    // Each triggered item gives one refusal at level 3, three in all. Level 2 and empty rights
    // stay silent, and only level 1 opens windows.
    const Case cases[] = {
        {"00110021", {}},
        {"00120021", {}},
        {"00130021", {kNoRight, kNoRight, kNoRight}},
        {"", {}},
    };
    for (const Case &c : cases) {
        user("kati", c.rights);
        scripted().messages.clear();
        if (QString(c.rights) != "00110021")  // at level 1 this one reads the database (own test)
            trigger({"&NAPI MUNKA", "Kézbesítési módok számossága"});
        // At level 1 the two invoicing items each open a window, so one recorder is queued before
        // each trigger. None is queued at other levels, and `opened` must stay empty.
        const bool levelOne = QString(c.rights) == "00110021";
        QStringList opened;
        const auto record = [&opened](QDialog &w) {
            opened << w.objectName();
            return 0;
        };
        if (levelOne)
            scripted().modals.push_back(record);
        trigger({"&NAPI MUNKA", "Csoportos számla készítés"});
        if (levelOne)
            scripted().modals.push_back(record);
        trigger({"&NAPI MUNKA", "Számlák NAV-os állapota"});
        EXPECT_EQ(joined(scripted().messages), joined(c.messages)) << c.rights;
        EXPECT_EQ(opened, levelOne ? QStringList({"CsopSzlaKesz", "CheckInvoicesFromNav"}) : QStringList()) << c.rights;
    }
    // On another computer a user allowed to invoice is refused, with the computer named.
    user("kati", "00110021");
    // The rights allow invoicing, but a different machine name makes right 1 level 3.
    G.AUSER.machine = "MASIKGEP";
    scripted().messages.clear();
    trigger({"&NAPI MUNKA", "Csoportos számla készítés"});
    EXPECT_EQ(joined(scripted().messages), joined(QStringList{"Ezen a gépen [ " + QString::fromStdString(computerName()) + " ] ! " + kNoRight}));
}

TEST_F(MainWindow, AdminItemsNeedTheAdminNameOrFlag)
{
    // The flag 1 asks for the password first (cancelled here, so nothing more opens).
    struct Case {
        const char *login;
        int admin;
        QStringList messages;
        QStringList windows;
    };
    // The login must be exactly "admin", so "Admin" is refused. With the flag at 1 each item first
    // opens SudoPassword; the recorder returns 0, and nothing else opens.
    const Case cases[] = {
        {"kati", 0, {kAdminOnly, kAdminOnly}, {}},
        {"Admin", 0, {kAdminOnly, kAdminOnly}, {}},  // exactly "admin"
        {"admin", 0, {}, {"Form_Users", "DatumbeNaplo"}},
        {"kati", 1, {}, {"SudoPassword", "SudoPassword"}},
    };
    for (const Case &c : cases) {
        user(c.login, "00110021", c.admin);
        scripted().messages.clear();
        QStringList windows;
        // One recorder is queued per window the case expects.
        for (int i = 0; i < c.windows.size(); ++i)
            scripted().modals.push_back([&windows](QDialog &w) {
                windows << w.objectName();
                return 0;
            });
        trigger({"&ADMIN", "Felhasználók"});
        trigger({"&ADMIN", "Eseménynapló"});
        EXPECT_EQ(joined(scripted().messages), joined(c.messages)) << c.login << " " << c.admin;
        EXPECT_EQ(joined(windows), joined(c.windows)) << c.login << " " << c.admin;
    }
}

TEST_F(MainWindow, AdministratorFlagAsksForThePasswordBeforeTheRegister)
{
    // Cancelling the re-confirmation: nothing else happens.
    user("kati", "00110021", 1);
    for (int i = 0; i < 2; ++i)
        scripted().modals.push_back([](QDialog &w) {
            EXPECT_EQ(w.objectName(), "SudoPassword");
            // Each re-confirmation is cancelled with Bt_Megsem, and its result goes back to the
            // caller.
            w.findChild<QPushButton *>("Bt_Megsem")->click();
            return w.result();
        });
    trigger({"&ADMIN", "Cégadatok, paraméterek..."});
    trigger({"&ADMIN", "Információs adatok..."});
    EXPECT_TRUE(scripted().messages.isEmpty());
    // A cancelled re-confirmation leaves LSUDO false, and the title stays without a company name
    // because the register was not loaded.
    EXPECT_FALSE(G.LSUDO);
    EXPECT_EQ(win->windowTitle(), "Dox Kelvos 4.1");
}

TEST_F(MainWindow, DeveloperTrialsOnlyInTheTestEnvironment)
{
    user("kati", "00110021");
    const QStringList items = {"1. Nav3TestUpload()", "1. CheckNav3TestUpload()", "1. xml()", "2. xml()",
                               "3. xml()", "4. Token"};
    // Outside the test environment all six trials show the same refusal and run nothing.
    G.LDEV = false;
    for (const QString &item : items)
        trigger({"&NAV-3-TESZT", item});
    EXPECT_EQ(joined(scripted().messages), joined(QStringList(6, "Csak teszt környezetben használható.")));
    EXPECT_TRUE(scripted().log.filter("exec:").isEmpty());

    G.LDEV = true;
    // The endpoint is set so the two trial windows can be checked for showing it in Label_Info.
    G.CNAVENDPOINTURL = "https://127.0.0.1:18443/invoiceService/v3";
    scripted().messages.clear();
    QStringList windows;
    for (int i = 0; i < 2; ++i)
        scripted().modals.push_back([&windows](QDialog &w) {
            windows << w.objectName();
            EXPECT_TRUE(w.findChild<QLabel *>("Label_Info")->text().contains("https://127.0.0.1:18443/invoiceService/v3"));
            return 0;
        });
    for (const QString &item : items)
        trigger({"&NAV-3-TESZT", item});
    // Only the first two trials open windows; the other four report their results as four
    // messages.
    EXPECT_EQ(joined(windows), "Nav3TestUpload | CheckNav3TestUpload");
    EXPECT_EQ(joined(scripted().messages), "c2FtcGxlLXRva2VuLWJ5dGVzLTAxMjM0NTY3ODlhYmNkZWY= | "
                                           "2024-03-15T09:15:00.200Z | 2024-03-15T09:20:00.200Z | OK");
}

TEST_F(MainWindow, OlderGroupPaymentWindowLeadsToTheNewOne)
{
    // The older window's Bt_1 leads on to the new window, so both scripted answers are queued in
    // the order they open.
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "CsopBefiz");
        EXPECT_EQ(w.windowTitle(), "Csoportos befizetések");
        auto *next = w.findChild<QPushButton *>("Bt_1");
        EXPECT_EQ(next->text(), "Csoportos befizetések ÚJ!");
        next->click();
        return w.result();
    });
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "CsopBefizNew");
        return 0;
    });
    trigger({"&NAPI MUNKA", "Csoportos befizetések"});
    EXPECT_TRUE(scripted().messages.isEmpty()) << joined(scripted().messages);
}

TEST_F(MainWindow, AlertPictureOpensTheOpenEvents)
{
    auto *alert = win->findChild<QLabel *>("image_alert");
    // A left-button release on the alert picture opens the window of open events, with no message.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "WinEventsAlert");
        return 0;
    });
    QCoreApplication::sendEvent(alert, &release);
    EXPECT_TRUE(scripted().messages.isEmpty());
}

TEST_F(MainWindow, HelpWritesTheManualAndOpensIt)
{
    // F1, the help button and the menu item all run HELP. The offscreen test
    // platform has no associated programs, so the manual's path is shown instead.
    win->findChild<QToolButton *>("GombSugo")->click();
    trigger({"&INFO", "Kézikönyv [F1]"});
    // The manual is written to Sugo/kezikonyv.html under the home folder. The button and the menu
    // item each add one message, two in all.
    const QString manual = QDir(homePath("Sugo")).filePath("kezikonyv.html");
    ASSERT_EQ(scripted().messages.size(), 2);
    EXPECT_EQ(scripted().messages[0], "A kézikönyv nem nyitható meg. Nyissa meg böngészővel: " + manual);
    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The written manual contains the start command and the login section.
    EXPECT_TRUE(text.contains("./kelvos run"));
    EXPECT_TRUE(text.contains("Belépés"));
    EXPECT_EQ(MANUALFILE(), manual);
}

TEST_F(MainWindow, AboutBoxShowsProgramAndCompany)
{
    // With six entries, the name label shows entry 0 and the address label shows "Címe: " followed
    // by entry 1.
    G.CEGTOMB = {"Kelvos Kábel Kft.", "7700 Mohács, Szent István utca 12.", "", "", "", ""};
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "WNevjegy");
        EXPECT_EQ(w.findChild<QLabel *>("Label_Prognev")->text(), "Dox Kelvos 4.1");
        EXPECT_EQ(w.findChild<QLabel *>("Label_Frissites")->text(), "Utolsó frissítés: 2020.06.09.");
        EXPECT_EQ(w.findChild<QLabel *>("Label_CegNev")->text(), "Kelvos Kábel Kft.");
        EXPECT_EQ(w.findChild<QLabel *>("Label_CegCim")->text(), "Címe: 7700 Mohács, Szent István utca 12.");
        auto *close = w.findChild<QPushButton *>("Bt_Bezar");
        EXPECT_EQ(close->text(), "Bezár");
        close->click();
        return w.result();
    });
    trigger({"&INFO", "Névjegy"});
    EXPECT_TRUE(scripted().messages.isEmpty());

    // Before login CEGTOMB holds one empty entry.
    G.CEGTOMB = QStringList{QString()};
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.findChild<QLabel *>("Label_CegCim")->text(), "Címe: ");
        return 0;
    });
    KESZITETTE();
}

TEST_F(MainWindow, InfoItemsTellAboutThisComputer)
{
    trigger({"&INFO", "Ip cím"});
    trigger({"&INFO", "WorkGroup és a számítógép neve"});
    trigger({"&INFO", "Greenwich-i idő"});
    ASSERT_EQ(scripted().messages.size(), 3);
    EXPECT_EQ(scripted().messages[0], "IP cím: " + QString::fromStdString(ownIpAddress()));
    EXPECT_EQ(scripted().messages[1], "Workgroup: " + QString::fromStdString(workgroup()) + " Gépnév: "
                                          + QString::fromStdString(computerName()) + " Felhasználó: "
                                          + QString::fromStdString(osUserName()));
    // The time is the text after ": ", and it must lie within 5 seconds of the current UTC time.
    const QString utc = scripted().messages[2].section(": ", 1);
    const QDateTime shown = QDateTime::fromString(utc, "yyyy.MM.dd hh:mm:ss");
    ASSERT_TRUE(shown.isValid()) << utc.toStdString();
    EXPECT_LE(std::abs(QDateTime(shown.date(), shown.time(), Qt::UTC).secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(MainWindow, FreeSpaceWindowDrawsUsedAndFreeAndClosesWithEsc)
{
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "SzabadHely");
        EXPECT_FALSE(w.windowTitle().isEmpty());
        // Both labels name their amount in GB.
        const QString used = w.findChild<QLabel *>("Label_Foglalt")->text();
        const QString free = w.findChild<QLabel *>("Label_Szabad")->text();
        EXPECT_TRUE(used.startsWith("Foglalt terület: ") && used.endsWith(" GB")) << used.toStdString();
        EXPECT_TRUE(free.startsWith("Szabad terület: ") && free.endsWith(" GB")) << free.toStdString();
        w.resize(400, 400);
        // At 400 by 400 the window renders into a non-null image.
        const QImage image = w.grab().toImage();
        EXPECT_FALSE(image.isNull());
        bool rejected = false;
        QObject::connect(&w, &QDialog::rejected, [&rejected] { rejected = true; });
        // Esc rejects the dialog.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &esc);
        EXPECT_TRUE(rejected);
        return w.result();
    });
    trigger({"&INFO", "Szabad hely"});
}

// ---------------------------------------------------------------------------
// With the database

struct MainWindowDb : MainWindow {
    // The base class is built first, so the main window exists before the database member is set
    // up.
    kelvos::test::FreshDatabase db;
};

TEST_F(MainWindowDb, DeliveryModeCountsOfActiveMonthlySubscribers)
{
    user("kati", "00110021");
    // No active monthly subscriber: an empty box with its title.
    SQL("INSERT INTO subs (name, aktiv, billing_cycle, szla_kezbesites) VALUES ('Kiss Anna','S','Havi','Posta')");
    trigger({"&NAPI MUNKA", "Kézbesítési módok számossága"});
    EXPECT_EQ(joined(scripted().log.filter("msg:")), "msg:Kézbesítési módok számossága::");  // title, empty text

    // Four active monthly subscribers are counted by delivery mode. The active one on a
    // non-monthly cycle is left out, which gives Posta 2, Email 1 and Dijbeszedo 1.
    for (const char *row : {"('Nagy Béla','A','Havi','Posta')", "('Tóth Éva','A','Havi','Posta')",
                            "('Kovács Pál','A','Havi','Email')", "('Szabó Ida','A','Kézi','Email')",
                            "('Varga Ödön','A','Havi','Dijbeszedo')"})
        SQL(std::string("INSERT INTO subs (name, aktiv, billing_cycle, szla_kezbesites) VALUES ") + row);
    scripted().log.clear();
    scripted().messages.clear();
    trigger({"&NAPI MUNKA", "Kézbesítési módok számossága"});
    ASSERT_EQ(scripted().log.filter("msg:").size(), 1);
    EXPECT_TRUE(scripted().log.filter("msg:")[0].startsWith("msg:Kézbesítési módok számossága:"));
    QStringList lines = scripted().messages[0].split('\n');
    // The lines are sorted because this test does not fix the order of the modes.
    lines.sort();
    EXPECT_EQ(joined(lines), joined({"Dijbeszedo: 1 db", "Email: 1 db", "Posta: 2 db"}));
}

TEST_F(MainWindowDb, RegisterEntryReloadsTheCompanyAndSetsTheTitle)
{
    user("admin", "00110021", 0);  // the name "admin" needs no re-confirmation
    scripted().modals.push_back([](QDialog &w) {
        EXPECT_EQ(w.objectName(), "Rendszer");
        return 0;
    });
    trigger({"&ADMIN", "Cégadatok, paraméterek..."});
    EXPECT_TRUE(scripted().messages.isEmpty());
    ASSERT_EQ(G.CEGTOMB.size(), 6);
    const QString name = QString::fromStdString(
        SQL("SELECT Ertek FROM rendszer WHERE Csoport=1 AND Azonositonev='CegNev'").GETROW(1).text("Ertek"));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(G.CEGTOMB[0], name);
    // The title becomes the program name, ten blanks and the company name in square brackets.
    EXPECT_EQ(win->windowTitle(), "Dox Kelvos 4.1          [ " + name + " ]");
}

TEST_F(MainWindowDb, ClosingTheMainWindowLogsOut)
{
    // The fresh database leaves a server connection open. The exit item closes it and hides the
    // window.
    ASSERT_TRUE(G.OSERVER);
    trigger({"VÉGE", "Kilépés a programból :) Bye Bye"});
    EXPECT_FALSE(G.OSERVER);
    EXPECT_FALSE(win->isVisible());
}
