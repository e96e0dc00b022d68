#pragma once
// The invoice layouts on the page model: the page header, the current layout
// (2020) and the two older ones, the telephone summary of an invoice, and
// the choice among them by the invoice's print version. Each renders one
// invoice onto a document that may already hold others (the batch print puts
// many invoices into one).

#include "invoicing/szlaforg.h"
#include "platform/print.h"

#include <QString>
#include <vector>

namespace kelvos {

// Slip kinds under an invoice.
inline const QString kCsakSzamla = QStringLiteral("CsakSzamla");
inline const QString kTakszovCsekk = QStringLiteral("TakszovCsekk");
inline const QString kSargaCsekk = QStringLiteral("SargaCsekk");

struct SzlaNyomBeallitas {
    int mode = 1;                  // 1 print, 2 preview ("Próba"), 3 PDF invoice
    bool utolsoBefizetes = true;   // print the last payment and the balance
    bool csekkEgyenlegre = true;   // the slip carries the debt, not the invoice sum
    bool nincsCsekk = false;       // no slip at all
    QString csekkFajta = kTakszovCsekk;
    bool pdf = false;              // the positions of PDF invoices
    bool novel = true;             // count the print (mode 1 and PDF output)
};

// The page header of the invoice whose print lines are `sorok` (not empty).
void SZLAFEJLEC(print::Document &doc, const std::vector<SzlaSor> &sorok, int mode, bool pdf = false);

// The layouts. Each starts a new page for the invoice, counts the print
// first when the settings say so (raising the counter of `sorok` too), and
// returns the number of pages it printed (0 for an empty line list).
int SZLANYOM2020(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b);
int SZLANYOM(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b);
int SZLANYOM2014(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b);
// The layout of the print version: 1 SZLANYOM2014, 2 SZLANYOM, else SZLANYOM2020.
int szlaNyomVerzioSzerint(print::Document &doc, int version, std::vector<SzlaSor> &sorok,
                          const SzlaNyomBeallitas &b);

// One row of the telephone summary under an invoice.
struct TelefonSor {
    QString szam;         // calling number
    QString leiras;       // description, or "Kapcsolási díj"
    double mennyiseg = 0; // whole minutes or pieces
    QString me;           // "Perc" or "db"
    double brutto = 0;
};
// The telephone records of invoice `number` (nf_invoices), sorted by number
// and description.
std::vector<TelefonSor> TELFELGYUJTNYOMTATNI2020(const QString &number);

}  // namespace kelvos
