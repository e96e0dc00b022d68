#pragma once
// Printing and viewing one invoice from the desk or from kelvos-admin: the
// printer and slip choice, the PDF invoice branch, rendering by print
// version and the print counters.

#include <QString>

namespace kelvos {

// What to print and where. Empty fields are taken from the desk: the
// invoice selected in Grid_Szamla, the slip kind its slip column preselects,
// and a printer chosen by the user.
struct SzlaNyomtatas {
    int mode = 1;              // 1 print (counted), 2 preview ("Próba", never counted)
    bool noIncrement = false;  // "NoIncrement": print without counting
    QString number;
    QString printer;
    QString csekkFajta;        // kCsakSzamla, kTakszovCsekk or kSargaCsekk
    bool pdfLayout = false;    // the positions of PDF invoices
    QString outFile;           // for the PDF pseudo-printer: this file instead of one named by the time
};

struct SzlaNyomtatasEredmeny {
    bool ok = false;
    QString pdfPath;
    int pages = 0;
};

// Renders one invoice: mode 2 needs right 1 at level 1 or 2; the messages
// of a missing selection, an unknown number and an empty line list; counts
// the print in mode 1 unless noIncrement; refreshes the desk's account page.
SzlaNyomtatasEredmeny EGYSZLANYOM(const SzlaNyomtatas &job);
// The desk's form: mode, "NoIncrement" or nothing, and the number.
SzlaNyomtatasEredmeny EGYSZLANYOM(int mode, const QString &flag = {}, const QString &number = {});

// "Számlát nyomtat": a PDF invoice is offered for viewing; any other is
// printed through the window SzlaNyomtValaszto (printer and slip).
void EGYSZLANYOMNEW(int mode = 1);

// The slip column of the desk's invoice grid for an invoice, as the grid
// fills it: "PDF" for a PDF invoice, "Sárga csekk" for yellow cheque
// delivery, else "Csekk".
QString szamlaCsekkOszlop(const QString &number);
// The slip kind that column preselects: in mode 1 "Csekk" TakszovCsekk,
// "Sárga csekk" SargaCsekk, else CsakSzamla; in mode 2 SargaCsekk for
// "Sárga csekk", else TakszovCsekk.
QString csekkFajtaOszlopSzerint(const QString &column, int mode);

// Where a PDF invoice is kept: "SZAMLA_" + number + ".pdf" under the drive
// root's "Spool/PdfInvoices/<yyyy>/<mm>" of the issue date.
QString pdfSzamlaUtvonal(const QString &number);

}  // namespace kelvos
