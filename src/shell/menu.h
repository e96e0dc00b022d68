#pragma once
// The main menu: one table that wires each caption to its gate, the name of
// its entry function and the function itself, and the menu bar built from it.

#include <QString>
#include <string_view>
#include <vector>

class QMenuBar;

namespace kelvos {

// Who may run an entry.
enum class Gate {
    None,    // every user
    Right1,  // JOGOSULT(1, "T") must give 1 (level 3 shows the refusal, level 2 nothing)
    Admin,   // login name "admin" or administrator flag 1
    Dev,     // developer trials: only in the test environment (LDEV)
};

using MenuFunction = void (*)();

struct MenuEntry {
    enum class Kind { Popup, Item, Separator, Submenu, EndSubmenu };
    Kind kind = Kind::Item;
    const char *caption = "";
    Gate gate = Gate::None;
    const char *function = "";   // name of the entry function
    MenuFunction run = nullptr;  // nullptr while the function's Part is not built
    const char *shortcut = "";   // a key that runs the entry from every window of the program
};

// The whole menu bar in order: a Popup starts a top-level menu, Submenu ...
// EndSubmenu nest, Separator lines come before the item that follows them.
const std::vector<MenuEntry> &MENUTABLE();

// Runs an entry: its gate, then its function, or the notice that the function
// is not built yet.
void MENURUN(const MenuEntry &entry);
// Runs the first entry of the table whose function has this name (with its gate);
// false when the table has none.
bool MENUDISPATCH(std::string_view function);
// Fills the menu bar from the table.
void BUILDMENU(QMenuBar *bar);

// "A funkció fejlesztés alatt áll: " + the function's name.
void FEJLESZTESALATT(const QString &function);

}  // namespace kelvos
