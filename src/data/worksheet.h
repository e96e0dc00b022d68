#pragma once
// A work order (ticket) on the operator's ticketing web site.

#include <array>
#include <string>
#include <string_view>

namespace kelvos {

// Logs in to the ticketing site (CTICKETINGWEBTESTSERVER in the test
// environment, else CTICKETINGWEBSERVER) with CTICKETINGPOSTUSER and
// CTICKETINGPOSTPASSWORD and posts a new ticket for the subscriber and
// location in the queue, with the services whose flag (1 to 4) is not "0"
// and the story as one HTML paragraph. The site answers a created ticket
// with a 2xx page holding "ticket_id=<number>"; anything else is a failure.
// Every outcome is written to the event log, failures as warnings.
// True when the ticket was created.
bool CREATE_WORKSHEET(long long subId, long long locationId, int queueId, const std::array<std::string, 4> &services,
                      std::string_view story);

}  // namespace kelvos
