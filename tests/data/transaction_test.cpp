// The main connection's transaction helper: commit outcomes, including a COMMIT
// whose answer is lost with the connection.
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "data/transaction.h"
#include "invoicing/invoicemodel.h"
#include "tests/invoicing/commit_relay.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

using namespace kelvos;
using kelvos::test::CommitCuttingRelay;

namespace {

// The count runs through the main connection, so inside a transaction it sees that transaction's
// rows.
double countRows()
{
    return SQL("SELECT COUNT(*) FROM tr").GETROW(1).FIELDGET(1).num();
}

}  // namespace

TEST(Transaction, CommitKeepsAndRollbackUndoesTheNumberDrawnInside)
{
    kelvos::test::FreshDatabase db;
    G.AUSER.login = "tester";
    SQL("CREATE TABLE tr (id INT PRIMARY KEY)");
    QString first;
    {
        // The object opens a transaction when it is made, and started() confirms it did.
        Transaction t;
        ASSERT_TRUE(t.started());
        first = SZLASZAM();
        ASSERT_FALSE(first.isEmpty());
        SQL("INSERT INTO tr VALUES (1)");
    }  // left without COMMIT: rolled back
    // Leaving the scope undid both the insert and the number drawn inside.
    EXPECT_EQ(countRows(), 0);
    Transaction t;
    EXPECT_EQ(SZLASZAM(), first);  // the rolled-back draw was never handed out
    SQL("INSERT INTO tr VALUES (1)");
    EXPECT_EQ(t.commit(), CommitOutcome::Done);
    EXPECT_EQ(countRows(), 1);
    // A committed draw is kept, so the next one follows it. For example, a first draw of "1000"
    // gives "1001".
    EXPECT_EQ(SZLASZAM(), QString::number(first.toLongLong() + 1));
}

TEST(Transaction, AConnectionLostInsideIsNeverCommittedOnANewOne)
{
    kelvos::test::FreshDatabase db;
    G.AUSER.login = "tester";
    SQL("CREATE TABLE tr (id INT PRIMARY KEY)");
    Transaction t;
    SQL("INSERT INTO tr VALUES (1)");
    const double id = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
    // The connection is killed in the middle of the open transaction.
    Connection::open(kelvos::test::serverSocket(), "root", "")->run("KILL " + NUMTEXT(id));
    EXPECT_TRUE(SQL("INSERT INTO tr VALUES (2)").NETERR());
    // The work was lost with the connection, so commit reports Failed, and no row exists.
    EXPECT_EQ(t.commit(), CommitOutcome::Failed);
    EXPECT_EQ(countRows(), 0);
}

TEST(Transaction, ACommitWhoseAnswerIsLostIsUnknownEitherWay)
{
    kelvos::test::FreshDatabase db;
    const std::string socket = G.CSERVER;
    // Cut before COMMIT arrives, nothing is stored (0 rows). Cut after it, the row stays (1 row).
    // Either way commit cannot tell which happened, so it gives Unknown.
    for (auto [cut, rowsAfter] : {std::pair{CommitCuttingRelay::Cut::BeforeCommit, 0.0},
                                  std::pair{CommitCuttingRelay::Cut::AfterCommit, 1.0}}) {
        CommitCuttingRelay relay(cut);
        // Logging out first makes the next connect go through this pass's relay.
        SQL_LOGOUT();
        G.CSERVER = relay.address();
        G.AUSER.login = "tester";
        ASSERT_TRUE(SQL_CONNECT());
        SQL_DATABASE_CONNECT();
        SQL("DROP TABLE IF EXISTS tr");
        SQL("CREATE TABLE tr (id INT PRIMARY KEY)");
        Transaction t;
        SQL("INSERT INTO tr VALUES (1)");
        // Once armed, the relay cuts the connection around the COMMIT.
        relay.arm();
        EXPECT_EQ(t.commit(), CommitOutcome::Unknown);
        EXPECT_TRUE(relay.cutDone());
        EXPECT_EQ(countRows(), rowsAfter);  // read back on a new connection
    }
    // The old server setting is restored after the relay is gone.
    SQL_LOGOUT();
    G.CSERVER = socket;
}
