#pragma once
// The demo database's share of the tax authority: the invoices it reported and
// its companies, from the file `kelvos-admin nav-demo-export` writes.

#include "nav.h"

#include <string>
#include <vector>

namespace kelvos::sim {

struct NavDemoData {
    std::vector<NavStoredInvoice> invoices;  // each with its transaction id, status and document
    std::vector<NavTaxpayer> taxpayers;
};

// Reads the export file; false with the reason when it cannot be read or a line is malformed.
bool readNavDemo(const std::string &file, NavDemoData &data, std::string &error);

}  // namespace kelvos::sim
