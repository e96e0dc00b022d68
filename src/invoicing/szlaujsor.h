#pragma once
// "Új sor": a line added to the single invoice by hand.

#include "invoicing/invoicemodel.h"

#include <optional>
#include <string>

namespace kelvos {

// The window SzlaUjSor asks for the service location, then the product
// register for the product; the line as the invoice takes it, nothing when
// either is cancelled.
std::optional<PreparedLine> ujSorValasztas(const std::string &subId);

// The open invoice window's handlers: "Új sor", "Sor törlése", and the totals
// recomputed and shown (the VAT content is returned).
void UJSOR();
void SORTOROL();
double SZLAVEGFT();

}  // namespace kelvos
