#pragma once
// The administrator's re-confirmation before a protected window.

namespace kelvos {

// The window "SudoPassword": the current user types the password again.
// Sets G.LSUDO to the outcome and returns it: true only for a user whose
// administrator flag is 1 and who typed the right password.
bool GETPASSWDFORSUDO();

}  // namespace kelvos
