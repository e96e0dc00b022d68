#pragma once
// The print tab of the batch invoicing window: the grid of the month's runs
// with what each made and printed by delivery mode, the "X" marks, printing
// the marked runs' invoices mode by mode, the spreadsheet export, and the
// kelvos-admin command "batch print".
//
// For the "batch" dispatcher of kelvos-admin:
//   addBatchPrintOptions(parser);           // before parser.process()
//   return batchPrintCommand(parser);       // for "batch print", on the open main connection
// addBatchPrintOptions adds --modes, --pdf-folder, --no-slip, --no-last-payment,
// --invoice-total-slip and --trial; --year and --month are the dispatcher's
// common options, read from the same parser.

#include "platform/office.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

class QCommandLineParser;

namespace kelvos {

// The print tab's choices.
struct CsopNyomtatas {
    int year = 0, month = 0;
    QStringList modes;             // ticked delivery modes, names of KEZBESITES
    bool csekk = true;             // "Csekk a számlán"
    bool egyenlegkozlo = true;     // "Egyenlegközlő a számlán"
    bool csekkEgyenlegre = true;   // "A csekken az egyenleg legyen, nem a számla végösszege"
    bool proba = false;            // "Próba nyomtatás, nyomtatási előnézettel": nothing is counted
    QString printer;               // empty: the system's default printer
};

struct CsopNyomtatasEredmeny {
    int invoices = 0;              // invoices printed (page groups)
    QStringList files;             // what the PDF pseudo-printer wrote
    QStringList errors;            // documents that could not be printed
};

// The print counter of a delivery mode ("count_prn_posta" for "Posta"); empty
// for a name outside KEZBESITES.
QString nyomtatottSzamlalo(const QString &mode);

// Grid_prn_src: the run rows of the month with status 1, by settlement name
// and postcode, then "=====" and "Össz.:"; the heading row first. Colours:
// a marked row's "Ny." cell yellow, a mode's printed cell light red while it
// is behind the invoices made, light green once all are printed.
struct NyomtatandoRacs {
    office::Table rows;                           // heading, run rows, "=====", "Össz.:"
    std::vector<std::vector<QColor>> background;  // like rows
    std::vector<long long> runIds;                // per run row (the heading and summary rows excluded)
    long long made = 0, printed = 0;
};
NyomtatandoRacs GRID_FILL_PRN_SRC(int year, int month);

// The status label: "Nyomtatandó számlák: N darab" (dark red) or "Az eddig
// elkészült számlák ki lettek nyomtatva. " (green).
struct NyomtatasAllapot {
    QString text;
    QColor colour;
};
NyomtatasAllapot nyomtatasAllapot(const NyomtatandoRacs &grid);
// The closing warning's number: made minus printed, never below 0.
long long meg_nyomtatando(const NyomtatandoRacs &grid);

// The "X" marks: one run toggled (double click), or all of the month's
// rows set or cleared ("+" and "--").
bool toggleToPrint(long long runId);
bool setAllToPrint(int year, int month, bool marked);

// Prints the marked runs' never printed invoices of one delivery mode, one
// document per run, and (unless "Próba") counts each printed invoice on its
// lines, its header and its run. The e-mail mode prints nothing.
void PRINTINVOICES(const QString &mode, const CsopNyomtatas &job, CsopNyomtatasEredmeny &result);
// Every ticked mode in the order of KEZBESITES, then the marked group rows
// (group crediting and group corrective runs) restricted to the ticked modes.
CsopNyomtatasEredmeny PRINTBYDELIVERYMODES(const CsopNyomtatas &job);
// The closing message: the count right-aligned in 10 and " db számla került nyomtatásra".
QString nyomtatasZaroSzoveg(int invoices);

// "Excel export": the grid with its colours into an .xlsx under the working
// folder, opened with the associated program; the path, empty on failure
// (the reason in `error`).
QString exportPrnGrid(const NyomtatandoRacs &grid, QString *error = nullptr);

void addBatchPrintOptions(QCommandLineParser &parser);
// Exit codes: 0 done, 1 a document could not be printed, 2 usage.
int batchPrintCommand(const QCommandLineParser &parser);

}  // namespace kelvos
