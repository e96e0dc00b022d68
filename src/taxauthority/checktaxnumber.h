#pragma once
// The tax number check: the taxpayer registered under a tax number, as the
// tax authority knows it, shown for the clerk to compare with the customer's data.

#include <QString>
#include <QStringList>

namespace kelvos {

// Queries the taxpayer of the number's first 8 characters and shows the window
// "CheckTaxNumberNav" (modal). True when the authority returned a taxpayer and
// the window was shown; false after a message otherwise.
bool CHECKTAXNUMBERNAV(const QString &taxNumber);

// The address type of the answer as the window shows it ("HQ: Székhely", ...).
QString TAXPAYERADDRESSTYPE(const QString &type);

}  // namespace kelvos
