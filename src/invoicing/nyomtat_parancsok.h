#pragma once
// The printing commands of kelvos-admin: print-invoice and print-slip,
// through the functions the desk uses, on the PDF pseudo-printer.
// Exit codes: 0 done, 1 refused or failed (the message on standard error),
// 2 bad arguments or unknown number.

#include <QString>
#include <QStringList>

namespace kelvos {

struct NyomtatParancsOpciok {
    QString slip, kind, remark, due, invoice, out;
    bool preview = false, pdfLayout = false, noIncrement = false;
};

// True for the commands handled here.
bool isNyomtatParancs(const QString &command);
// Runs one of them on the open main connection; `args` starts with the command.
int nyomtatParancs(const QStringList &args, const NyomtatParancsOpciok &options);

}  // namespace kelvos
