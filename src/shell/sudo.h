#pragma once
// The administrator's re-confirmation before a protected window.

namespace kelvos {

// Asks the administrator for the password again; sets G.LSUDO to the outcome
// and returns it. Callers continue only when it is true.
// (For now: the window is built by a later issue; this says so and refuses.)
bool GETPASSWDFORSUDO();

}  // namespace kelvos
