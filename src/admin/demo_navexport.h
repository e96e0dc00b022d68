#pragma once
// What the tax authority stand-in must know of a demo database so that the
// demo works end to end: the reported invoices (transaction, status and the
// invoice data as sent) and the companies as taxpayers.

#include <string>

namespace kelvos::admin {

// How many of the newest accepted invoices carry their invoice data document.
inline constexpr int kNavDemoDocuments = 1000;

struct NavDemoCounts {
    long invoices = 0;
    long taxpayers = 0;
};

// Writes the file that `kelvos-sim --nav-demo FILE` loads, from the database of
// the main connection; the tax authority settings must be loaded. Empty text
// when done, else the reason.
//
// The file is UTF-8 text, one record a line, fields separated by tabs:
//   T  taxpayerId vatCode countyCode name postalCode city streetName publicPlaceCategory number
//   I  invoiceNumber transactionId status validationResultCode validationErrorCode message
//      issueDate (yyyy-mm-dd) invoiceData (the document as base64; only for the newest
//      kNavDemoDocuments accepted invoices, else empty)
std::string exportNavDemo(const std::string &file, NavDemoCounts &counts);

}  // namespace kelvos::admin
