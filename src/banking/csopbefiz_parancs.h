#pragma once
// kelvos-admin import-deposits [FILE...] [--type NAME]: without FILE the
// deposit window's import (the waiting mandate files, every listed file that
// has a type, the mandate files again); with FILE those files. One
// tab-separated line per file: name, type, outcome.
// Exit codes: 0 no file was left in its folder, 1 one was (refused, failed,
// not recognised, busy), 2 bad arguments.

#include <QString>
#include <QStringList>

namespace kelvos {

// Runs on the open main connection; `files` may be empty.
int importDepositsParancs(const QStringList &files, const QString &type);

}  // namespace kelvos
