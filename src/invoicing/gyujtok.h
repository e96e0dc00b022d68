#pragma once
// The collectors that assemble an invoice's prepared lines from what a
// subscriber has today: subscribed fee items, unbilled telephone charges and
// promotional discounts, and the order the lines are invoiced in. Shared by
// the single invoice, batch invoicing and reports.

#include "invoicing/invoicemodel.h"

#include <string>
#include <vector>

namespace kelvos {

// The fee items in force today at the subscriber's locations. Mode "A" (the
// invoices' form) leaves out promotional packages (group 8) and items priced
// 0; without a mode every item in force is listed. Empty when the query fails.
std::vector<PreparedLine> DIJFELGYUJT(const std::string &subId, const QString &mode = QString());

// The unbilled telephone charges: one line per calling number and VAT key.
// `recordIds` (when given) receives the ids of the records the lines were
// summed from, so that the save marks exactly those as billed.
std::vector<PreparedLine> TELFELGYUJT2020(const std::string &subId, std::vector<std::string> *recordIds = nullptr);

// The discount lines of the promotional packages the locations subscribe to today.
std::vector<PreparedLine> KEDVEZMENYGYUJT(const std::vector<std::string> &locationIds);

// The older telephone collector the telephone service counts a subscriber's
// unbilled charge lines with: one line per call record outside group "KD",
// then one connection-fee line per calling number, tariff package and unit price.
std::vector<PreparedLine> TELFELGYUJT(const std::string &subId);

// The text key lines are invoiced in: location + code + a suffix that puts
// a location's fees first, then its telephone traffic and its discounts.
QString invoiceLineKey(const PreparedLine &line);
// Sorts by that key as text (location "100" before "99"), equal keys keeping their order.
void sortInvoiceLines(std::vector<PreparedLine> &lines);

// Everything billable today for the subscriber, in invoice order: fees,
// telephone charges (their record ids into `phoneRecordIds`) and discounts.
std::vector<PreparedLine> collectInvoiceLines(const std::string &subId, std::vector<std::string> *phoneRecordIds);

}  // namespace kelvos
