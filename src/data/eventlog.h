#pragma once
// Writing the event log (system_events).

#include <string_view>

namespace kelvos {

// Writes one event: module, message, subscriber id ("" when none) and type
// ("default" when not given; "hidden", "warning", "error"). Never fails the caller.
void ESEMENYNAPLO(std::string_view module, std::string_view message, std::string_view subId = {},
                  std::string_view type = {});

}  // namespace kelvos
