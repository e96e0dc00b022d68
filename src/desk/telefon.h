#pragma once
// The telephone service: the commands written for the telephone provider.

#include <QString>

namespace kelvos {

// Writes a SER command for a number (operation "UPD", the number's cost
// limit, the phones row id) carrying the subscriber's telephone package in
// force. True when the command was written.
bool SERKOD(const QString &operation, double limit, long long phoneId);

}  // namespace kelvos
