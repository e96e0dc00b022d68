/*
 * Builds the main menu bar from one static table of entries and runs the chosen items. makeTable
 * lists popups, submenus, separators and items in display order, and MENUTABLE builds that table
 * once. BUILDMENU walks the table to create the menus and actions; each action's trigger calls
 * MENURUN with a pointer into the table, and MENUDISPATCH finds an item by its function name and
 * runs it the same way. MENURUN checks the entry's gate (right 1, administrator or test
 * environment) and shows a notice for an entry that has no function. It also catches any exception
 * the item throws.
 */
#include "shell/menu.h"

#include "banking/csopbefiz.h"
#include "banking/ugiro.h"
#include "data/globals.h"
#include "data/sqllog.h"
#include "desk/pult.h"
#include "desk/registers.h"
#include "invoicing/csopszla_window.h"
#include "platform/ui.h"
#include "shell/infocegadatok.h"
#include "shell/jelszocsere.h"
#include "shell/jogosultsag.h"
#include "shell/menuwindows.h"
#include "shell/naplo.h"
#include "shell/start.h"
#include "shell/users.h"
#include "shell/wineventsalert.h"
#include "taxauthority/checkinvoices.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <exception>

namespace kelvos {

namespace {

using K = MenuEntry::Kind;

// The builders for the non-item kinds carry no gate and no function, so MENURUN ignores these
// entries. keyed is the only builder that sets a shortcut, and item's gate defaults to Gate::None.
MenuEntry popup(const char *caption) { return {K::Popup, caption, Gate::None, "", nullptr}; }
MenuEntry sub(const char *caption) { return {K::Submenu, caption, Gate::None, "", nullptr}; }
MenuEntry endsub() { return {K::EndSubmenu, "", Gate::None, "", nullptr}; }
MenuEntry sep() { return {K::Separator, "", Gate::None, "", nullptr}; }
MenuEntry item(const char *caption, const char *function, MenuFunction run, Gate gate = Gate::None)
{
    return {K::Item, caption, gate, function, run};
}
MenuEntry keyed(const char *caption, const char *function, MenuFunction run, const char *shortcut)
{
    return {K::Item, caption, Gate::None, function, run, shortcut};
}

// The menu bar. An entry whose window is not built yet has nullptr as its
// function, which shows that it is under development.
std::vector<MenuEntry> makeTable()
{
    // Order is structure here: each Item goes into the last Popup, or into the open Submenu until
    // its EndSubmenu. Several function names repeat (RBEFIZNEW, REGYENLEG, RENDSZERADATOKSUDO,
    // BRW_SIMPLEPAY, GETXMLVALUEV3). MENUDISPATCH always runs the first entry with that name; for
    // example, "RENDSZERADATOKSUDO" runs the group "1" entry, not "Információs adatok...".
    return {
        popup("&NAPI MUNKA"),
        // The desk is the clerk's working screen: it is always one key away.
        keyed("Ügyfélpult", "PULT", PULT, "F2"),
        sep(),
        item("Csoportos befizetések", "CSOPBEFIZ", CSOPBEFIZ),
        item("Csoportos befizetések ÚJ!", "CSOPBEFIZNEW", [] { CSOPBEFIZNEW(); }),
        item("Befiz.Nyomt. ÚJ!", "RBEFIZNEW", nullptr),
        item("Lista könyvelésre", "REP_BANKDEPOSIT", nullptr),
        sep(),
        item("PDF számla igénylések", "BRW_PDFINVOICEREQUESTS", nullptr),
        sep(),
        item("Kézbesítési módok számossága", "KEZBESITESIMODOKSZAMOSSAGA", KEZBESITESIMODOKSZAMOSSAGA, Gate::Right1),
        item("Csoportos számla készítés", "CSOPSZLAKESZ", CSOPSZLAKESZ, Gate::Right1),
        sep(),
        item("Számlák NAV-os állapota", "CHECKINVOICESFROMNAV", [] { CHECKINVOICESFROMNAV(); }, Gate::Right1),

        popup("&TÖRZSEK"),
        item("Települések", "TELEPULES", [] { TELEPULES(); }),
        item("Közterület típusok", "KOZT_TIPUS", [] { KOZT_TIPUS(); }),
        item("Utcák", "UTCA", [] { UTCA(); }),
        item("Pénzintézetek", "BANK", [] { BANK(); }),
        item("Termékek", "CIKK", [] { CIKK(); }),
        item("Telefonszámok", "TELSZAM", [] { TELSZAM(); }),
        item("Boxok, kártyák típusa", "BOX", [] { BOX(); }),
        item("Digitális eszközök", "DIGITS", [] { DIGITS(QString(), QString()); }),
        sep(),
        item("Adósság kezelés", "RECUP_INIT", nullptr),

        popup("&RIPORTOK"),
        item("Számlák listája", "RSZLALISTA", nullptr),
        item("Ki nem nyomtatott számlák listája", "RSZLANONYOMTATVA", nullptr),
        item("Kinek nem készült számla", "RNINCSSZLA", nullptr),
        item("Előfizetők, díjcsomagok", "RUGYFDIJCSOM", nullptr),
        item("Számlák száma, csomagok szerint", "RSZLAKSZAMA", nullptr),
        item("Lejáró díjcsomagok", "RDIJLEJAR", nullptr),
        sub("Befizetések"),
        item("Befizetések (új)", "RBEFIZNEW", nullptr),
        endsub(),
        sub("Egyenleg adatok"),
        item("Egyenleg közlő", "REGYENLEG", nullptr),            // REGYENLEG()
        item("Részletes egyenleg közlő", "REGYENLEG", nullptr),  // REGYENLEG("R")
        endsub(),
        item("Felszólítás", "RFELSZ", nullptr),
        sub("Fogyasztási statisztikák"),
        item("Díjcsomagok", "RDIJCSOM", nullptr),
        item("Program csomagok", "RPROGCSOM", nullptr),
        item("Díjcsomagok településenként", "RDIJCSFALU", nullptr),
        item("MKSZ adatszolgáltatás", "RDIJCSFALU1", nullptr),
        item("Fogyasztási statisztika", "RFOGYSTAT", nullptr),
        item("Telefon limit túllépés", "RTELLIMIT", nullptr),
        item("Részletes telefon számla", "RTELSZLARESZLETES", nullptr),
        item("Adott szolgáltatást kik vesznek igénybe", "RSZOLGVAL", nullptr),
        endsub(),
        item("Postai feladójegyzék...", "REP_POSTAIFELADOJEGYZEK", nullptr),
        item("Díjtétel összesítő (db,ár)", "REP_DIJTETELOSSZESITO", nullptr),
        item("RtlMost+ havi jelentés táblázatba", "WIN_RTLMOSTREPORT", nullptr),

        popup("&BANKI KAPCSOLATOK"),
        item("Ugiro állomány generálás -> OTP Electra", "UGIROTKSZ", UGIROTKSZ),

        popup("&INFO"),
        item("Névjegy", "KESZITETTE", KESZITETTE),
        item("Cégadatok (info)", "INFOCEGADATOK", INFOCEGADATOK),
        item("Kézikönyv [F1]", "HELP", HELP),
        item("Levél a szerzőnek...", "LEVELSZERZONEK", LEVELSZERZONEK),
        item("Ip cím", "IPCIM", IPCIM),
        item("Szabad hely", "SZABADHELY", SZABADHELY),
        item("Greenwich-i idő", "GREENWICHIDO", GREENWICHIDO),
        item("WorkGroup és a számítógép neve", "WORKGROUPGEPNEV", WORKGROUPGEPNEV),
        item("Esemény (alert)", "WINEVENTSALERT", WINEVENTSALERT),

        popup("Adóhatósági ellenőrzési adatszolgáltatás"),
        item("Adóhatósági ellenőrzési adatszolgáltatás", "NAVNEW", nullptr),

        popup("&ADMIN"),
        item("Felhasználók", "USERS", USERS, Gate::Admin),
        item("Cégadatok, paraméterek...", "RENDSZERADATOKSUDO", [] { RENDSZERADATOKSUDO("1"); }, Gate::Admin),
        item("Információs adatok...", "RENDSZERADATOKSUDO", [] { RENDSZERADATOKSUDO("2"); }, Gate::Admin),
        item("Eseménynapló", "NAPLO", NAPLO, Gate::Admin),
        item("Jelszó módosítás", "JELSZOCSERE", JELSZOCSERE),

        popup("VÉGE"),
        item("Kilépés a programból :) Bye Bye", "KILEP", KILEP),

        popup("&NAV-3-TESZT"),
        item("SimplePay befizetések", "BRW_SIMPLEPAY", nullptr),
        item("Brw_SimplePay()", "BRW_SIMPLEPAY", nullptr),
        item("1. Nav3TestUpload()", "NAV3TESTUPLOAD", NAV3TESTUPLOAD, Gate::Dev),
        item("1. CheckNav3TestUpload()", "CHECKNAV3TESTUPLOAD", CHECKNAV3TESTUPLOAD, Gate::Dev),
        // GETXMLVALUEV3 on a fixed sample token-exchange answer: "encodedExchangeToken",
        // "tokenValidityFrom", "tokenValidityTo" of "TokenExchangeResponse", "funcCode" of "result".
        item("1. xml()", "GETXMLVALUEV3", [] { NAVXMLSAMPLE(0); }, Gate::Dev),
        item("2. xml()", "GETXMLVALUEV3", [] { NAVXMLSAMPLE(1); }, Gate::Dev),
        item("3. xml()", "GETXMLVALUEV3", [] { NAVXMLSAMPLE(2); }, Gate::Dev),
        item("4. Token", "GETXMLVALUEV3", [] { NAVXMLSAMPLE(3); }, Gate::Dev),
    };
}

// A user counts as administrator either by the login name "admin" or by an admin flag of 1 in the
// user row.
bool isAdministrator()
{
    return G.AUSER.login == "admin" || G.AUSER.admin == 1;
}

// Only Gate::Right1 needs level 1 exactly. Level 2 ("Belenézhet") and level 0 also refuse, but
// JOGOSULT shows its refusal text only at level 3, so those two refuse without a message. The
// Admin and Dev gates show their own messages.
bool passesGate(Gate gate)
{
    switch (gate) {
    case Gate::None:
        return true;
    case Gate::Right1:
        return JOGOSULT(1, "T") == 1;
    case Gate::Admin:
        if (isAdministrator())
            return true;
        ui::MSGBOX("Ezt a funkciót csak a rendszergazda használhatja!");
        return false;
    case Gate::Dev:
        if (G.LDEV)
            return true;
        ui::MSGBOX("Csak teszt környezetben használható.");
        return false;
    }
    // Reached only by a value outside the enumerators listed above, which is refused.
    return false;
}

}  // namespace

// The function-local static is built on the first call and lives until the program ends. BUILDMENU
// depends on this, because its actions keep pointers into the table.
const std::vector<MenuEntry> &MENUTABLE()
{
    static const std::vector<MenuEntry> table = makeTable();
    return table;
}

// The notice shown for a menu entry whose window is not built yet, naming its function.
void FEJLESZTESALATT(const QString &function)
{
    ui::MSGBOX("A funkció fejlesztés alatt áll: " + function);
}

// Non-items are ignored. The gate runs before the check for a missing function, so a refused user
// gets the refusal rather than the under-development notice.
void MENURUN(const MenuEntry &entry)
{
    if (entry.kind != MenuEntry::Kind::Item || !passesGate(entry.gate))
        return;
    if (!entry.run) {
        FEJLESZTESALATT(QString::fromUtf8(entry.function));
        return;
    }
    // Nothing may escape into the window system's event handling.
    try {
        entry.run();
    } catch (const std::exception &e) {
        // The log entry names the failing function with "()" appended and the menu caption. The
        // user then sees the exception text.
        LOGSTEPERROR(std::string(entry.function) + "()", e.what(), entry.caption, "");
        ui::MSGBOX(QStringLiteral("Váratlan hiba: ") + QString::fromUtf8(e.what()), QStringLiteral("HIBA"),
                   ui::Icon::Error);
    } catch (...) {
        // A thrown value that is not a std::exception carries no text, so the log gets "unknown".
        LOGSTEPERROR(std::string(entry.function) + "()", "unknown", entry.caption, "");
        ui::MSGBOX(QStringLiteral("Váratlan hiba."), QStringLiteral("HIBA"), ui::Icon::Error);
    }
}

// A linear search by exact function name among items only. The result is true whenever an item
// matched, even if its gate refused it or it failed, and false only for an unknown name.
bool MENUDISPATCH(std::string_view function)
{
    for (const MenuEntry &e : MENUTABLE()) {
        if (e.kind == MenuEntry::Kind::Item && function == e.function) {
            MENURUN(e);
            return true;
        }
    }
    return false;
}

void BUILDMENU(QMenuBar *bar)
{
    // top is the current top-level popup; current is where separators and items go, either top or
    // an open submenu.
    QMenu *top = nullptr;
    QMenu *current = nullptr;
    for (const MenuEntry &e : MENUTABLE()) {
        switch (e.kind) {
        case K::Popup:
            // Both pointers move, so the entries that follow land directly in this popup.
            top = current = bar->addMenu(QString::fromUtf8(e.caption));
            break;
        case K::Submenu:
            // A Submenu before any Popup is ignored. Every submenu becomes a child of top, so
            // submenus do not nest.
            if (top)
                current = top->addMenu(QString::fromUtf8(e.caption));
            break;
        case K::EndSubmenu:
            // Returns to the popup, so items after the submenu go into the popup again.
            current = top;
            break;
        case K::Separator:
            if (current)
                current->addSeparator();
            break;
        case K::Item:
            // Separators and items before the first Popup are dropped, because current is still
            // null.
            if (current) {
                QAction *a = current->addAction(QString::fromUtf8(e.caption));
                a->setObjectName(QString::fromUtf8(e.function));
                // An empty shortcut string adds no key. Qt::ApplicationShortcut makes a key such
                // as F2 work from any window of the application, not just the main window.
                if (*e.shortcut) {
                    a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
                    a->setShortcutContext(Qt::ApplicationShortcut);
                }
                const MenuEntry *entry = &e;  // the table lives for the whole run
                // The action is the connection's context object, so the connection is removed when
                // the action is destroyed.
                QObject::connect(a, &QAction::triggered, a, [entry] { MENURUN(*entry); });
            }
            break;
        }
    }
}

}  // namespace kelvos
