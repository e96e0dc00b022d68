#pragma once
// The controls of the open desk, shared by the desk's own files.

#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class QTreeWidget;
class QWidget;

namespace kelvos {

struct PultControls {
    QPointer<QWidget> window;
    QComboBox *combo_szur = nullptr;
    QComboBox *Combo_history = nullptr;
    QSpinBox *Tb_Limit = nullptr;
    QLabel *label_GridpartRecords = nullptr;
    QCheckBox *fizModok = nullptr;
    QTableWidget *GridPart = nullptr;
    QLineEdit *sState = nullptr, *sId = nullptr, *sName = nullptr, *sVaros = nullptr, *sUtca = nullptr,
              *sHsz = nullptr, *sKieg = nullptr;
    QTabWidget *Tab_2 = nullptr;
    QLabel *payerCode = nullptr;  // the data sheet's "Befiz. azonosító"
    QTreeWidget *Tree1 = nullptr;  // the services page's tree (TREETOLT)
    QCheckBox *expiredItems = nullptr;  // "Lejárt díjtételek mutatása"
    QLabel *Label_Warning = nullptr;  // the tree's warnings, above it
    QTableWidget *Grid_SystemEvents = nullptr;
    QCheckBox *allEvents = nullptr;  // "Minden eseményt mutat"
    QTableWidget *Grid_UserEvents = nullptr;
    QTableWidget *GridTickets = nullptr;
    QComboBox *Combo_SzolgHelyZozEradohoz = nullptr;
    QTableWidget *Grid_ScannedPages = nullptr;
    QTimer *history = nullptr;
    QTimer *events = nullptr;
    bool pdfResendAllowed = true;  // the invoicing right may hide "PDF újraküld" for good
};

// The controls of the open desk; nullptr when no desk is open.
PultControls *pultControls();
// Called once by the window builder.
PultControls &newPultControls(QWidget *window);

// The pages of Tab_2, numbered from 1 as the desk numbers them.
enum PultPage { Adatlap = 1, Szolgaltatasok, Folyoszamla, Esemenynaplo, Hibajegyek, UjHibajegyek, Dokumentumok };
// Builds the seven pages into Tab_2.
void buildPultPages(PultControls &d);
// Builds every button of the desk (right of the grid and on the pages) and wires it.
void buildPultButtons(PultControls &d, QWidget *rightColumn);
// Hides and renames the buttons the user's rights do not allow.
void applyPultRights(PultControls &d);
// "selected row / rows sor" under the filter line.
void updatePultRowCounter();
// Refills the network administration location list for the current subscriber.
void fillZozEradoLocations();
// The desk's log for the timers' and the selection's errors.
void pultLogError(const QString &where, const QString &error);

// A button of the desk by its object name (nullptr when there is none).
QPushButton *pultButton(const char *name);
// Makes one of the desk's buttons (caption, tool tip and action come from the
// desk's button table) on `parent`.
QPushButton *makePultButton(QWidget *parent, const char *name);
// A new current row or selection of GridPart: the current subscriber follows it.
void ONCHANGE_GRIDPART();
// Choosing an entry of the recent list.
void ONCHANGE_COMBO_HISTORY(int index);
// Choosing a location of the network administration list.
void ONCHANGE_COMBO_SZOLGHELYZOZERADOHOZ(int index);
// Opening a web page of the ticketing site or the network administration.
void openPultLink(const QString &url);

// Row colours of the grids (r, g, b).
struct RowColour {
    int r, g, b;
};
// Sets the background of every cell of a grid row.
void paintRow(QTableWidget *grid, int row, RowColour colour);
// Sets up a read-only grid with one selected row at a time and the given columns.
void setupGrid(QTableWidget *grid, const QStringList &headers, const QList<int> &widths);

}  // namespace kelvos
