#pragma once
// Saving a single invoice: the clerk's confirmations, then number, header,
// lines, telephone marking and totals in one transaction, then the report
// to the tax authority.

#include "data/result.h"
#include "data/transaction.h"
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

// The write step shared with batch invoicing: number, header, lines, the
// telephone records and the totals in one transaction.
struct SzamlaIras {
    CommitOutcome commit = CommitOutcome::Failed;
    QString number;
    long long headerId = 0;
    std::string error;
    bool skipped = false;  // beforeDraw said no: nothing written, no number drawn
};
struct SzamlaIrasOpciok {
    long long runId = 0;  // cities_for_invoices_id
    bool batch = false;   // keszites_mod "csoportos", the e-mail address, upload flag set by the caller
    // Inside the transaction before the draw; false rolls back without a number.
    std::function<bool()> beforeDraw;
    // Inside the transaction after the totals; false rolls back.
    std::function<bool(const SzamlaIras &written)> beforeCommit;
};
// `buyer` holds the subscriber columns of the invoice (Nev, Nev1, Irsz, Varos,
// Utca, ..., subTipus, and email for a batch invoice).
SzamlaIras szamlaIras(const UjSzamlaAdatok &invoice, const Row &buyer, const SzamlaIrasOpciok &options = {});
// A COMMIT whose answer was lost, settled by reading the header back.
CommitOutcome settleUnknownCommit(const SzamlaIras &written);

}  // namespace kelvos
