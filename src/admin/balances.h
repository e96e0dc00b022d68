#pragma once
// The desk's maintained values (subs_desk_state) against their sources: the
// balances against the ledger (check-balances) and the daily recomputation
// of the fee-item dates (refresh-desk).

#include "admin/dbinit.h"
#include "data/connection.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvos::admin {

// A subscriber whose maintained balance differs from the ledger's.
struct BalanceDifference {
    long long subId = 0;
    std::string stored;    // "" when the subscriber has no maintained row
    std::string computed;  // F_Egyenleg's figure (opening balance + payments - invoice lines)
};

struct BalanceCheck {
    std::string error;  // "" when the check ran
    long long subscribers = 0;
    std::vector<BalanceDifference> differences;  // before any repair
};

// Recomputes every subscriber's balance from the ledger in one pass and
// compares it with the maintained one; with `repair` the differing rows are
// corrected (and missing rows added) in the same transaction.
BalanceCheck checkBalances(Connection &conn, bool repair);

// Recomputes the status copy and the fee-item date of every subscriber (and
// adds missing rows, with their balance), the list of locations without a
// subscriber, and the name pieces of subscribers that have none (added by a
// bulk loader) or are gone. Returns "" or the error text.
std::string refreshDesk(Connection &conn);

// The same for a server login and database, for the command line.
std::shared_ptr<Connection> openDatabase(const ServerLogin &login, const std::string &database, std::string &error);

}  // namespace kelvos::admin
