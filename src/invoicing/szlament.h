#pragma once
// Saving a single invoice: the clerk's confirmations, then number, header,
// lines, telephone marking and totals in one transaction, then the report
// to the tax authority.

#include "invoicing/ujszamla.h"

#include <QString>
#include <functional>

namespace kelvos {

enum class SzamlaMentesKimenet {
    Refused,       // stopped before writing (a check, a "no", no token): nothing written, no number used
    Reported,      // written and accepted by the tax authority
    ReportFailed,  // written, but its report failed or is not settled: it stays visibly unreported
    WriteFailed,   // the write failed and was rolled back: no number used
};

struct SzamlaMentesEredmeny {
    SzamlaMentesKimenet outcome = SzamlaMentesKimenet::Refused;
    QString number;          // the invoice number once written
    long long headerId = 0;
};

// SZLAMENT on an invoice. Questions and messages go through the user
// interface. `reporting` is called with true before the report starts and
// with false when it ended (the window's save button follows it);
// `statusWindow` opens the status browser for the new number after the report.
SzamlaMentesEredmeny SZLAMENT(const UjSzamlaAdatok &invoice, const std::function<void(bool)> &reporting = {},
                              bool statusWindow = true);

}  // namespace kelvos
