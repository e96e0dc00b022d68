#pragma once
// kelvos-admin bank-file: what the deposit import would make of a bank,
// post or card payment file, and what identification would propose. Writes
// nothing. Exit codes: 0 read; 1 unreadable; 2 bad arguments; 3 malformed
// (each malformed line on standard error) or a "#HIBA" file; 4 not recognised.

#include <QDate>
#include <QString>

namespace kelvos {

struct BankFileParancsOpciok {
    QString type;         // forces the type name
    bool fields = false;  // the fields under the detail window's names
    bool identify = false;
    QDate processingDay;  // the date picker's day for identification (default today)
};

// Runs on the open main connection.
int bankFileParancs(const QString &file, const BankFileParancsOpciok &options);

}  // namespace kelvos
