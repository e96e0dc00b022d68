#pragma once
// The direct-debit commands of kelvos-admin: ugiro-file writes the month's
// collection file, ugiro-mandates applies the mandate notifications.
// Exit codes: 0 done, 1 refused or failed (the reason on standard error),
// 2 bad arguments.

#include <QString>
#include <QStringList>

namespace kelvos {

struct UgiroParancsOpciok {
    QString due, folder, subs;
    bool subsSet = false, replace = false;
};

// True for the commands handled here.
bool isUgiroParancs(const QString &command);
// Runs one of them on the open main connection; `args` starts with the command.
int ugiroParancs(const QStringList &args, const UgiroParancsOpciok &options);

}  // namespace kelvos
