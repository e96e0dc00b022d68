#pragma once
// The customer desk.

namespace kelvos {

// Opens the customer desk after a successful login.
void PULT();

}  // namespace kelvos
