#pragma once
// The payment commands of kelvos-admin: pay, receipt, balance and statement,
// through the functions the desk uses. Exit codes: 0 done, 1 refused or
// failed (the message on standard error), 2 bad arguments or unknown number.

#include <QString>
#include <QStringList>

namespace kelvos {

struct BefizParancsOpciok {
    QString date, type, remark, receipt, out, upto;
    bool typeSet = false, remarkSet = false, archive = false;
};

// True for the commands handled here.
bool isBefizParancs(const QString &command);
// Runs one of them on the open main connection; `args` starts with the command.
int befizParancs(const QStringList &args, const BefizParancsOpciok &options);

}  // namespace kelvos
