#pragma once
// Pieces the invoice layouts share (internal to the layouts): amount
// pictures, the operator's data, and the rendering of one invoice driven by
// the differences of its layout version.

#include "invoicing/szlanyom.h"

#include <QString>

namespace kelvos::szlanyom {

// An amount through FTPIC ("999 999 999"), rounded to whole forints, trimmed.
QString ft(double amount);
// An amount through "999 999 999.99", trimmed.
QString ft2(double amount);
// A number as its shortest decimal text ("27", "1.5").
QString szam(double number);
// Entry `index` of the operator's data (name, address, tax number, bank
// account, e-mail, phone), loaded from the register when not yet loaded.
QString ceg(int index);
// "ID" + the subscriber id zero-padded to six digits.
QString idSzoveg(const QString &subId);
// Today as "yyyy.mm.dd".
QString maSzoveg();

// What sets the three layouts apart.
struct Elrendezes {
    int verzio = 3;
    double nevOszlop = 20;      // column of the item name
    int nevHatar = 60;          // name + comment this long or longer go on own rows
    bool kerekit2 = false;      // unit net and net rounded to 2 decimals
    bool bruttoFtpic = false;   // gross of a line through FTPIC
    bool helyOszlop = true;     // the location's oszlop text after its address
    bool megjegyzes = true;     // line comments printed
    double sorLepes = 3;        // row step of a line
    double oldalHatar = 245;    // page break beyond this row
    bool telefonOsszevon = false;  // telephone traffic summed per number (version 2)
    bool telefonOsszesito = true;  // telephone summary under the footer texts
    bool egyenlegMindig = false;   // balance printed whatever the print date
    double labLepes = 3;        // row step of the footer text lines
    double lab2Meret = 12;      // size of the SZAMLA2.TXT lines
    bool pdfHelyek = true;      // the PDF positions may be used
};

// Renders one invoice with the layout; the number of pages printed.
int nyomtat(print::Document &doc, std::vector<SzlaSor> &sorok, const SzlaNyomBeallitas &b, const Elrendezes &e);

}  // namespace kelvos::szlanyom
