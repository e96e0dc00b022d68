#pragma once
// One transaction on the main connection, for writers whose statements must
// all take effect or none (an invoice with its number, lines and totals).
//
// Inside the transaction the statement functions never resend a statement on a
// new connection (it would land outside the transaction): the first failure is
// returned, and the writer rolls back. A COMMIT whose answer was lost with the
// connection may or may not have taken effect; the writer settles that by
// reading back what it wrote (on a new connection) before telling anyone.

#include <memory>
#include <string>

namespace kelvos {

class Connection;

enum class CommitOutcome {
    Done,     // the server confirmed the COMMIT
    Failed,   // the server refused it, or the transaction was already lost: nothing was written
    Unknown,  // the connection broke while the COMMIT was on its way
};

class Transaction {
public:
    // Starts a transaction (START TRANSACTION); started() is false when it could not be.
    Transaction();
    // Rolls back unless committed or rolled back already.
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool started() const { return open_; }
    // COMMIT. After Failed the transaction has been rolled back.
    CommitOutcome commit();
    // ROLLBACK (harmless when the connection died: the server dropped the transaction with it).
    void rollback();
    // The server's text of the last failure (starting or committing).
    const std::string &error() const { return error_; }

private:
    // False when the connection the transaction began on is gone (a statement
    // lost it): a COMMIT now would run on a new connection and confirm nothing.
    bool sameConnection() const;
    bool open_ = false;
    std::weak_ptr<Connection> connection_;
    std::string error_;
};

}  // namespace kelvos
