#pragma once
// The street register "Utcanevek".

#include <QStringList>

namespace kelvos {

// Opens the register; {id, street name without its type}, or {"0", ""}.
QStringList UTCA();

}  // namespace kelvos
