#pragma once
// The crediting and voiding commands of kelvos-admin, through the functions
// the desk uses:
//   credit NUMBER                               JOVAIR(NUMBER); prints "Jóváíró számla M" and its header
//   void-payment NUMBER [--recovery-confirmed]  "Rontott / Élő" on that payment; prints the new mark
// "Biztosan javít?" is answered yes; the debt recovery question by the flag.
// Exit codes: 0 done (the crediting invoice's report accepted); 1 refused,
// nothing written; 2 bad arguments or unknown number; 3 written but its
// report failed; 4 the write failed and was rolled back.

#include <QString>
#include <QStringList>

namespace kelvos {

struct JovairParancsOpciok {
    bool recoveryConfirmed = false;
};

// True for the commands handled here.
bool isJovairParancs(const QString &command);
// Runs one of them on the open main connection; `args` starts with the command.
int jovairParancs(const QStringList &args, const JovairParancsOpciok &options);

}  // namespace kelvos
