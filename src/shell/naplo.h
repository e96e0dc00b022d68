#pragma once
// The printed event log of one user.

#include "platform/print.h"

#include <QDate>
#include <QString>
#include <functional>

namespace kelvos {

// The window "DatumbeNaplo": date range, printer and user; "Start" prints the
// user's events of the range. Administrators only (the flag 1 re-confirms).
void NAPLO();

// The event log of `user` from `from` to `to` as pages: header, one line per
// event, the closing rule and the count. `progress` hears each event printed.
print::Document NAPLOLISTA(const QDate &from, const QDate &to, const QString &user,
                           const std::function<void(int done, int total)> &progress = {});

}  // namespace kelvos
