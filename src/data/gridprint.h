#pragma once
// Printing and export of any grid of the program, the printer choice and
// the printed width of a text.

#include "platform/office.h"
#include "platform/print.h"
#include "platform/print_printers.h"

#include <QString>
#include <QStringList>
#include <string>

class QTableWidget;
class QWidget;

namespace kelvos {

struct PrinterChoice {
    QStringList printers;     // sorted by name without regard to case
    QString defaultPrinter;   // the system's default, or the PDF pseudo-printer
    int defaultPosition = 0;  // 1-based position of the default in `printers`, 0 when absent
};

// The installed printers (and the PDF pseudo-printer) for the printer combo boxes.
PrinterChoice NYOMTATOVAL();

// The printed width of a text in millimetres at a font size, rounded to 2 decimals.
double PRINTLEN(const std::string &text, double size, const QString &font = QStringLiteral("Arial"));

// Asks for a printer in the window "NyomtatoValaszto" (combo "Nyomtval"):
// the chosen printer's name, "" when cancelled.
QString choosePrinter();

// Asks for a printer and prints the grid `grid` of `window` with the title.
// Returns the PDF file's path when printed on the PDF pseudo-printer.
// A grid without rows is not printed or exported: kNoData is shown instead.
QString GRID_NYOMTAT(const QString &title, QWidget *window, const QString &grid);

// Writes every cell of the grid into a spreadsheet in the "Export" folder and
// opens it. Both return the file's path ("" when nothing was written).
QString GRID_TOEXCEL(QWidget *window, const QString &grid, const QString &title);
QString GRID_TOOPENOFFICE(QWidget *window, const QString &grid);

// The messages around files written at the user's request: the file's path
// once it is written, and a list without rows, for which nothing is written.
inline const QString kNoData = QStringLiteral("Nincs a feltételeknek megfelelő adat.");
void announceWrittenFile(const QString &path);
// After a print: its error, or the PDF file that the PDF pseudo-printer wrote.
void announcePrint(const print::PrintResult &result);

// Every cell of a grid as text, row by row, and the column titles.
office::Table gridCells(const QTableWidget &grid);
QStringList gridHeaders(const QTableWidget &grid);

// The grid print as a document (what GRID_NYOMTAT prints).
print::Document gridPrintDocument(const QString &title, const QStringList &headers, const office::Table &rows);

}  // namespace kelvos
