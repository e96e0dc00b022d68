#pragma once
// The register of box and card types "Boxok".

#include <QStringList>

namespace kelvos {

// Opens the register; {id, name} of the chosen box type, or {"", ""}.
QStringList BOX();

}  // namespace kelvos
