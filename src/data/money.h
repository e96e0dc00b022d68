#pragma once
// Amounts as the screens show them. Stored values are never formatted: this
// is for grids, labels and messages only.

#include <QString>

namespace kelvos {

// Rounded half away from zero to whole forints (decimals 0) or to two
// decimals, thousands separated by a blank, decimals after a comma:
// -105312.9882 → "-105 313", 1234.5 with 2 decimals → "1 234,50".
QString moneyText(double amount, int decimals = 0);

}  // namespace kelvos
