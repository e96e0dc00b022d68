#pragma once
// kelvos-admin match-deposits: the processing grid's work from a script.
// Loads and identifies the grid's rows, applies the clerk's choices, prints
// one tab-separated line per row (id, status, subscriber or marker, amount,
// date, text) and, with --save, books them as the save button does and
// prints the counts. Exit codes: 0 done, 1 a payable row left unbooked, the
// save lock busy, or a choice that does not apply; 2 bad arguments.

#include <QString>
#include <QStringList>

namespace kelvos {

struct MatchDepositsOpciok {
    QString sub, from, to, date;
    QStringList assign, set;  // DEP=SUB, DEP=STATUS
    bool save = false;
};

// Runs the command on the open main connection (the questions of "<< Átír"
// answered yes by the caller's interface).
int matchDeposits(const MatchDepositsOpciok &options);

}  // namespace kelvos
