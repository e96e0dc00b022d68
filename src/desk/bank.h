#pragma once
// The bank register "Pénzintézetek".

#include <QStringList>

namespace kelvos {

// Opens the register; {id, name} of the chosen bank, or {"0", ""}.
QStringList BANK();

}  // namespace kelvos
