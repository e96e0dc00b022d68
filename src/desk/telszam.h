#pragma once
// The telephone number register "Telefonszámok".

#include <QString>

namespace kelvos {

// Opens the register; the chosen free telephone number, or "".
QString TELSZAM();

}  // namespace kelvos
