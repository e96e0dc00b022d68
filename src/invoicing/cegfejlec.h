#pragma once
// The operator's letterhead on slips, receipts and letters: logo, title,
// the operator's data, the subscriber's id, name and address, and a rule.

#include "platform/print.h"

#include <QString>
#include <string>

namespace kelvos {

// Prints the letterhead onto the current page of `doc` for subscriber
// `subId`: the title (and the subtitle when given) at the right, the
// subscriber block from `startRow` down (with the subscriber's phone when
// `phone`). Returns the row of the closing rule, where the page goes on.
double CEGFEJLEC(print::Document &doc, const std::string &subId, const QString &title,
                 const QString &subtitle = QString(), double startRow = 45, bool phone = false);

}  // namespace kelvos
