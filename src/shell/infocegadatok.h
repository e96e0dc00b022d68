#pragma once
// The information data viewer.

namespace kelvos {

// The window "InfoCegAdatok": the information data of the settings register
// (group 2), read only and open to every user.
void INFOCEGADATOK();

}  // namespace kelvos
