/*
 * Wraps one transaction on the main connection: the constructor starts it, commit ends it, and the
 * destructor rolls back whatever is still open. The connection in use after START TRANSACTION is
 * kept as a weak pointer, so a commit after that connection has been replaced is refused and
 * rolled back.
 */
#include "data/transaction.h"

#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"

namespace kelvos {

Transaction::Transaction()
{
    Result r = SQL("START TRANSACTION");
    open_ = !r.NETERR();
    if (!open_)
        error_ = r.errorText();
    connection_ = G.OSERVER;
}

bool Transaction::sameConnection() const
{
    const std::shared_ptr<Connection> now = G.OSERVER;
    // An expired weak pointer locks to null and fails the comparison.
    return now && now == connection_.lock() && now->isOpen() && now->inTransaction();
}

Transaction::~Transaction()
{
    if (open_)
        rollback();
}

CommitOutcome Transaction::commit()
{
    if (!open_)
        return CommitOutcome::Failed;
    if (!sameConnection()) {
        error_ = "A kapcsolat a tranzakció közben megszakadt";
        rollback();
        return CommitOutcome::Failed;
    }
    Result r = SQL("COMMIT");
    if (!r.NETERR()) {
        open_ = false;
        return CommitOutcome::Done;
    }
    error_ = r.errorText();
    // This returns Unknown because whether the commit took effect cannot be told.
    if (Connection::isClientError(r.errorNumber())) {
        // The statement functions dropped the broken connection; nothing to roll back on.
        open_ = false;
        return CommitOutcome::Unknown;
    }
    rollback();
    return CommitOutcome::Failed;
}

void Transaction::rollback()
{
    // The flag is cleared first so the destructor never rolls back a second time.
    open_ = false;
    SQL("ROLLBACK");
}

}  // namespace kelvos
