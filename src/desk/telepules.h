#pragma once
// The settlement register "Települések".

#include <QStringList>

namespace kelvos {

// Opens the register; {id, name, postal code} of the chosen settlement, or {"0", "", ""}.
QStringList TELEPULES();

}  // namespace kelvos
