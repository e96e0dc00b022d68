#pragma once
// Reading an invoice for printing: its print lines, the layout version it
// was written for, and the print counters.

#include <QString>
#include <vector>

namespace kelvos {

// One line of an invoice as the layouts print it, with the buyer and the
// header data repeated on every line. Dates are "yyyy.mm.dd" texts.
struct SzlaSor {
    QString helykod;        // 1 service location id
    QString helyVaros;      // 2 location city
    QString helyUtca;       // 3 location street
    QString helyHsz;        // 4 location house number
    QString helyCim;        // 5 city, street and number joined by blanks
    QString biz;            // 6 invoice number
    QString datum;          // 7 issue date
    QString cikk;           // 8 item name
    double db = 0;          // 9 quantity
    double ft = 0;          // 10 gross unit price
    double afa = 0;         // 11 VAT rate
    QString megj;           // 12 remark
    QString storno;         // 13 storno mark
    QString teljesites;     // 14 fulfilment date
    QString hatarido;       // 15 due date
    int nyomtatva = 0;      // 16 print counter
    QString nev;            // 17 buyer name
    QString nev1;           // 18 buyer name 2
    QString irsz;           // 19 buyer postcode
    QString varos;          // 20 buyer city
    QString utca;           // 21 buyer street
    QString hsz;            // 22 buyer house number
    QString fizmod;         // 23 payment method
    QString me;             // 24 unit ("Perc" when empty)
    QString itj;            // 25 classification code ("64.20" when empty)
    QString subId;          // 26 subscriber id
    QString adoszam;        // 27 buyer tax number
    QString oszlop;         // 28 the location's oszlop text
    QString comment;        // 29 line comment
    QString nature;         // 30 line nature
    int sorszam = 0;        // 31 line number
    QString csoportAdoszam; // 32 group member tax number of the header
    QString kozossegiAdoszam; // 33 community VAT number of the header
};

// The print lines of invoice `number` from the ledger, else from the
// archive, in line number order; none when the invoice is in neither.
// SZLAFORG2020 reads all 33 fields; SZLAFORG (layout version 1) reads the
// first 29 and leaves the header's two tax numbers empty.
std::vector<SzlaSor> SZLAFORG2020(const QString &number);
std::vector<SzlaSor> SZLAFORG(const QString &number);

// The layout version of the invoice's first line (ledger, else archive):
// 1, 2 or 3; 0 when the invoice is in neither.
int PrintVersion(const QString &number);

// The lines of the version's reader.
std::vector<SzlaSor> szlaSorokVerzioSzerint(const QString &number, int version);

// Raises the print counter of every line of the invoice (in the ledger when
// it has lines there, else in the archive). False when a statement fails.
bool NYOMTATVA(const QString &number);
// Raises the header's print counter (the count the desk shows).
bool fejlecNyomtatva(const QString &number);

}  // namespace kelvos
