#pragma once
// The register of street (public place) types: utca, út, tér, ...

#include <QStringList>

namespace kelvos {

// Opens the register; {id, name} of the chosen street type, or an empty list.
QStringList KOZT_TIPUS();

}  // namespace kelvos
