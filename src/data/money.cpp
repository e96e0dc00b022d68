/*
 * Formats an amount for display. Any positive decimals value is treated as two. The amount is
 * rounded with ROUND, thousands are grouped with blanks from the right, a comma marks the
 * decimals, and the sign comes from the rounded value.
 */
#include "data/money.h"

#include "data/bproci.h"

#include <cmath>

namespace kelvos {

QString moneyText(double amount, int decimals)
{
    decimals = decimals > 0 ? 2 : 0;
    const double rounded = ROUND(amount, decimals);
    const QString digits = QString::number(std::fabs(rounded), 'f', decimals);
    const qsizetype point = decimals ? digits.indexOf('.') : digits.size();
    QString whole = digits.left(point);
    // Example: whole "1234567" has size 7, so blanks go in at positions 4 and then 1, giving "1
    // 234 567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(' '));
    const QString sign = rounded < 0 ? QStringLiteral("-") : QString();
    return sign + whole + (decimals ? QLatin1Char(',') + digits.mid(point + 1) : QString());
}

}  // namespace kelvos
