#pragma once
// The register of digital devices (set-top boxes, cards, modems).

#include <QString>

namespace kelvos {

// Opens the register. With a mode other than "UJ" the kind list is set to
// `kind` (a DIGITTYPE name). Returns the chosen device's serial number, or "".
QString DIGITS(const QString &mode, const QString &kind);

}  // namespace kelvos
