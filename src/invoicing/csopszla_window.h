#pragma once
// The window CsopSzlaKesz ("Csoportos számlakészítés és nyomtatás"): the
// month's invoicing settlement by settlement, and their print by delivery mode.

namespace kelvos {

// Opens the window after its checks: without SSL it does not open; either
// question answered yes turns the desk to the subscribers to look at instead.
void CSOPSZLAKESZ();

}  // namespace kelvos
