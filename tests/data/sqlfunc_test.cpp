// The statement function, its retries and the value kinds, against the real server.
#include "tests/support/loopback_listener.h"
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kelvos;
using kelvos::test::scripted;

namespace {

// How often the server received a statement text, from its general log.
double timesReceived(const std::string &text)
{
    // The count is made on a separate root connection through the server socket, so it never goes
    // through the connection under test.
    auto admin = Connection::open(kelvos::test::serverSocket(), "root", "");
    // Only Query entries whose argument equals the text exactly are counted. Callers append the
    // database name to make their statements unique.
    Result r = admin->run("SELECT COUNT(*) FROM mysql.general_log WHERE command_type='Query' AND argument="
                          + sqlQuote(text));
    return r.GETROW(1).FIELDGET(1).num();
}

// The general log is server-wide and goes to a table. Tests switch it on only around the statement
// they count.
void generalLog(bool on)
{
    auto admin = Connection::open(kelvos::test::serverSocket(), "root", "");
    admin->run(on ? "SET GLOBAL log_output='TABLE', GLOBAL general_log=1" : "SET GLOBAL general_log=0");
}

struct Kinds : ::testing::Test {
    kelvos::test::FreshDatabase db;
    void SetUp() override
    {
        // The columns cover a number, a date, fixed and variable text, a datetime, a timestamp and
        // a time, read back in this order by the first test.
        SQL("CREATE TABLE k (id INT AUTO_INCREMENT PRIMARY KEY, n DECIMAL(10,2), d DATE, c VARCHAR(8), "
            "dt DATETIME, t TEXT, ts TIMESTAMP NULL, tm TIME)");
    }
};

}  // namespace

TEST_F(Kinds, ValuesComeBackInTheirKinds)
{
    // The date is given with dots and read back as QDate(2020, 6, 9).
    ASSERT_FALSE(SQL("INSERT INTO k SET n='12.5', d='2020.06.09', c='ab', dt='2020-06-09 10:11:12', t='long', "
                     "ts='2021-01-02 03:04:05', tm='10:20:30'").NETERR());
    // The second row leaves n, d and c NULL.
    ASSERT_FALSE(SQL("INSERT INTO k SET n=NULL, d=NULL, c=NULL").NETERR());
    Result r = SQL("SELECT n, d, c, dt, t, ts, tm FROM k ORDER BY id");
    ASSERT_EQ(r.LASTREC(), 2);
    Row a = r.GETROW(1);
    EXPECT_EQ(a.FIELDGET(1).num(), 12.5);
    // The name "D" finds column d, so lookup by name ignores case.
    EXPECT_EQ(a.FIELDGET("D").date(), QDate(2020, 6, 9));
    EXPECT_EQ(a.FIELDGET("c").str(), "ab      ");  // padded to the column's width
    EXPECT_EQ(a.FIELDGET("dt").str(), "2020-06-09 10:11:12");
    EXPECT_EQ(a.FIELDGET("t").str(), "long");
    EXPECT_EQ(a.FIELDGET("ts").str(), "2021-01-02 03:04:05");
    EXPECT_EQ(a.FIELDGET("tm").str(), "10:20:30");
    std::string kinds;
    for (int i = 1; i <= r.FCOUNT(); ++i)
        kinds += r.FIELDTYPE(i);
    // One letter per column: n gives N, d gives D, c and dt give C, t gives M, and ts and tm give
    // U.
    EXPECT_EQ(kinds, "NDCCMUU");
    // The length of c is its declared width, 8, the same width str() pads "ab" to.
    EXPECT_EQ(r.FIELDLEN(3), 8);
    Row b = r.GETROW(2);
    // A NULL number keeps its number kind and reads as 0.
    EXPECT_TRUE(b.FIELDGET(1).isNumber());
    EXPECT_EQ(b.FIELDGET(1).num(), 0);
    EXPECT_FALSE(b.FIELDGET(2).date().isValid());
    EXPECT_EQ(b.FIELDGET(3).str(), "");
    // Rows outside the result give empty values of the column kinds.
    for (long n : {0L, 3L}) {
        Row e = r.GETROW(n);
        EXPECT_EQ(e.FIELDGET(1).num(), 0);
        EXPECT_TRUE(e.FIELDGET(1).isNumber());
        EXPECT_EQ(e.FIELDGET(3).str(), "");
    }
    // An unknown field name gives a nil value, not an empty value of some kind.
    EXPECT_TRUE(r.GETROW(1).FIELDGET("nosuch").isNil());
}

TEST_F(Kinds, QuotedTextIsStoredExactlyAsTyped)
{
    // The text holds a quote, a backslash, double quotes, CR LF, a semicolon, a comment marker and
    // the \x1a byte, all of which must survive quoting.
    const std::string tricky = "O'Brien \\ \"x\"\r\nsor;--\x1a";
    ASSERT_FALSE(SQL("INSERT INTO k SET t=" + sqlQuote(tricky)).NETERR());
    // Built from name and value pairs, the empty QDate is written as NULL, as the check at the end
    // shows.
    ASSERT_FALSE(SQLBE("INS", "k", {{"c", Value("a'b\\")}, {"n", Value(5)}, {"d", Value(QDate())}}).NETERR());
    Result r = SQL("SELECT t FROM k WHERE t=" + sqlQuote(tricky));
    ASSERT_EQ(r.LASTREC(), 1);
    // Finding the row by its quoted text and reading it back proves that no byte changed in either
    // direction.
    EXPECT_EQ(r.GETROW(1).FIELDGET(1).str(), tricky);
    Result s = SQL("SELECT c, n, d FROM k WHERE c=" + sqlQuote("a'b\\"));
    ASSERT_EQ(s.LASTREC(), 1);
    EXPECT_EQ(s.GETROW(1).FIELDGET("n").num(), 5);
    EXPECT_FALSE(s.GETROW(1).FIELDGET("d").date().isValid());  // empty date written as NULL
}

TEST_F(Kinds, InsertIdsBelongToTheInsertThatMadeThem)
{
    Result ok = SQL("INSERT INTO k SET c='x'");
    ASSERT_FALSE(ok.NETERR());
    EXPECT_GT(ok.insertId(), 0u);
    // UTOLSO_ID gives the same id as the result's insertId, as text.
    EXPECT_EQ(UTOLSO_ID(), std::to_string(ok.insertId()));
    // A failed insert must not leave the earlier row's id behind.
    Result bad = SQL("INSERT INTO k SET c='much too long for eight'");
    EXPECT_TRUE(bad.NETERR());
    EXPECT_EQ(UTOLSO_ID(), "");
}

TEST_F(Kinds, RejectedStatementIsSentTwiceAndReported)
{
    G.AUSER.login = "tester";
    generalLog(true);
    // Appending the database name makes the broken text unique, so the log count finds only this
    // test's sends.
    const std::string statement = "SELEC broken_" + db.name();
    Result r = SQL(statement);
    generalLog(false);
    // Received twice: the first send, then one resend after a reconnect.
    EXPECT_EQ(timesReceived(statement), 2);
    EXPECT_TRUE(r.NETERR());
    EXPECT_NE(r.ERROR().find("SQL syntax"), std::string::npos);
    EXPECT_FALSE(r.NETERR());  // reading the error clears the flag
    // One reconnect between the two sends, no waits.
    EXPECT_EQ(scripted().pausedMs, 0);
    EXPECT_TRUE(scripted().log.contains("hide:image_db_error"));
    EXPECT_FALSE(scripted().indicators["image_db_error"]);
}

TEST_F(Kinds, SeveralStatementsInOneTextRunOneByOne)
{
    // The semicolon inside 'b;c' belongs to the literal, so the text splits into two statements,
    // not three.
    Result r = SQL("INSERT INTO k SET c='a'; INSERT INTO k SET c='b;c'");
    EXPECT_FALSE(r.NETERR());
    Result n = SQL("SELECT COUNT(*) FROM k WHERE c IN ('a','b;c')");
    EXPECT_EQ(n.GETROW(1).FIELDGET(1).num(), 2);
    // A failing part stops the rest and is not resent.
    Result bad = SQL("INSERT INTO k SET c='d'; INSERT INTO nosuch SET c='e'; INSERT INTO k SET c='f'");
    EXPECT_TRUE(bad.NETERR());
    EXPECT_EQ(SQL("SELECT COUNT(*) FROM k WHERE c='d'").GETROW(1).FIELDGET(1).num(), 1);
    EXPECT_EQ(SQL("SELECT COUNT(*) FROM k WHERE c='f'").GETROW(1).FIELDGET(1).num(), 0);
}

TEST_F(Kinds, SqlkeresAndTheUsernamePrelude)
{
    SQL("INSERT INTO k SET c='here'");
    // SQLKERES tells whether any row of the table matches the condition.
    EXPECT_TRUE(SQLKERES("k", "c='here'"));
    EXPECT_FALSE(SQLKERES("k", "c='gone'"));
    // Before login no user is announced; after it every statement carries the name.
    EXPECT_EQ(SQL("SELECT @username").GETROW(1).FIELDGET(1).str(), "");
    // A login holding a quote checks that the announced name is quoted intact.
    G.AUSER.login = "O'Kelly";
    EXPECT_EQ(SQL("SELECT @username").GETROW(1).FIELDGET(1).trimmed(), "O'Kelly");
}

TEST(SqlLost, ReadIsRetriedAfterTheServerDroppedTheConnection)
{
    kelvos::test::FreshDatabase db;
    G.AUSER.login = "tester";
    // The connection's own thread id is killed from a separate root connection, so the next SQL()
    // meets a connection the server has dropped.
    const double id = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
    auto killer = Connection::open(kelvos::test::serverSocket(), "root", "");
    killer->run("KILL " + NUMTEXT(id));
    Result r = SQL("SELECT 41+1");
    ASSERT_FALSE(r.NETERR());
    // A read is resent after the reconnect and still gives 41+1 = 42.
    EXPECT_EQ(r.GETROW(1).FIELDGET(1).num(), 42);
}

TEST(SqlLost, WriteOnADeadConnectionIsSentOnceAfterReconnect)
{
    kelvos::test::FreshDatabase db;
    SQL("CREATE TABLE w (id INT AUTO_INCREMENT PRIMARY KEY, c INT)");
    // The loop runs once with a login and once without one, so the reconnect is checked both with
    // and without the username prelude.
    for (const char *login : {"tester", ""}) {
        G.AUSER.login = login;
        const double id = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
        Connection::open(kelvos::test::serverSocket(), "root", "")->run("KILL " + NUMTEXT(id));
        EXPECT_FALSE(SQL("INSERT INTO w SET c=1").NETERR()) << "login '" << login << "'";
    }
    // One insert per pass makes 2 rows. Any resend after the reconnect would have made more.
    EXPECT_EQ(SQL("SELECT COUNT(*) FROM w").GETROW(1).FIELDGET(1).num(), 2);
}

TEST(SqlLost, UnreachableServerGivesAnEmptyErrorResultAfterSixAttempts)
{
    // The socket path cannot exist, so every connection attempt fails at once.
    G.CSERVER = "/nonexistent/mysqld.sock";
    G.CUSER = "root";
    G.CDATABASE = "x";
    G.AUSER.login = "tester";
    EXPECT_FALSE(SQL_CONNECT());
    Result r = SQL("SELECT 1");
    EXPECT_TRUE(r.NETERR());
    // The failed result carries no rows.
    EXPECT_EQ(r.LASTREC(), 0);
    EXPECT_EQ(scripted().pausedMs, 6000);  // six waits of one second, not slept in tests
    // Exactly one pause names attempt 6, so the attempts stop there.
    EXPECT_EQ(scripted().log.filter("pause:SQL() • Próba:6. ").size(), 1);
    EXPECT_FALSE(scripted().indicators["image_db_error"]);
}

TEST(SqlConnect, MissingDatabaseIsReportedAndTheConnectionClosed)
{
    kelvos::test::FreshDatabase db;
    // The login works but the database does not exist. SQL_DATABASE_CONNECT reports this and
    // leaves no open connection in G.OSERVER.
    G.CDATABASE = "no_such_db";
    // Logging out drops the fresh database's connection, so SQL_CONNECT starts anew with the
    // changed settings.
    SQL_LOGOUT();
    ASSERT_TRUE(SQL_CONNECT());
    SQL_DATABASE_CONNECT();
    EXPECT_TRUE(scripted().messages.contains("Adatbázis no_such_db nem létezik!"));
    EXPECT_EQ(G.OSERVER, nullptr);
}

TEST(SqlConnect, RefusedLoginReturnsFalseAtOnce)
{
    kelvos::test::FreshDatabase db;
    SQL_LOGOUT();
    G.CUSER = "nobody";
    G.CPASSWORD = "wrong";
    EXPECT_FALSE(SQL_CONNECT());
    // Unlike the unreachable server with its six waits, a refused login is not retried.
    EXPECT_EQ(scripted().pausedMs, 0);
    EXPECT_EQ(G.OSERVER, nullptr);
}

TEST(SqlLost, WriteCutOffWhileRunningIsNotResent)
{
    kelvos::test::FreshDatabase db;
    SQL("CREATE TABLE w (id INT AUTO_INCREMENT PRIMARY KEY, c INT)");
    G.AUSER.login = "tester";
    const double id = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
    // The kill comes 400 ms into an INSERT whose SLEEP(3) keeps it running far longer, so the cut
    // falls while the write is running.
    std::thread killer([id] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Connection::open(kelvos::test::serverSocket(), "root", "")->run("KILL " + NUMTEXT(id));
    });
    generalLog(true);
    // The comment holding the database name makes the text unique for the log count.
    const std::string statement = "INSERT INTO w (c) SELECT SLEEP(3) /* " + db.name() + " */";
    Result r = SQL(statement);
    killer.join();
    generalLog(false);
    EXPECT_TRUE(r.NETERR());
    // A write cut off mid-run may already have taken effect, so it was received only once.
    EXPECT_EQ(timesReceived(statement), 1);
    // The program goes on: the next statement reconnects.
    EXPECT_FALSE(SQL("SELECT 1").NETERR());
}

TEST(SqlTransaction, FailuresInsideATransactionAreNotResentOnANewConnection)
{
    kelvos::test::FreshDatabase db;
    SQL("CREATE TABLE tr (id INT PRIMARY KEY)");
    G.AUSER.login = "tester";
    // A rejected statement inside the transaction is reported, not resent after a reconnect.
    ASSERT_FALSE(SQL("START TRANSACTION").NETERR());
    ASSERT_FALSE(SQL("INSERT INTO tr VALUES (1)").NETERR());
    generalLog(true);
    const std::string statement = "INSERT INTO tr VALUES (1) /* " + db.name() + " */";
    // The duplicate key 1 is rejected inside the open transaction and is received only once.
    EXPECT_TRUE(SQL(statement).NETERR());
    generalLog(false);
    EXPECT_EQ(timesReceived(statement), 1);
    // The transaction is still open, which the rollback leaving zero rows confirms.
    ASSERT_FALSE(SQL("INSERT INTO tr VALUES (2)").NETERR());  // still the same transaction
    SQL("ROLLBACK");
    Result none = SQL("SELECT COUNT(*) FROM tr");
    ASSERT_FALSE(none.NETERR());
    EXPECT_EQ(none.GETROW(1).FIELDGET(1).num(), 0);

    // A connection lost inside the transaction: the next statement fails instead of
    // running on its own on a new connection.
    ASSERT_FALSE(SQL("START TRANSACTION").NETERR());
    ASSERT_FALSE(SQL("INSERT INTO tr VALUES (3)").NETERR());
    const double id = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
    Connection::open(kelvos::test::serverSocket(), "root", "")->run("KILL " + NUMTEXT(id));
    // Instead of reconnecting and running on its own outside the lost transaction, the insert
    // fails.
    EXPECT_TRUE(SQL("INSERT INTO tr VALUES (4)").NETERR());
    EXPECT_FALSE(SQL("ROLLBACK").NETERR());  // on the new connection
    Result count = SQL("SELECT COUNT(*) FROM tr");
    ASSERT_FALSE(count.NETERR());
    // Zero rows: row 3 died with the killed connection's transaction, and row 4 never ran.
    EXPECT_EQ(count.GETROW(1).FIELDGET(1).num(), 0);
}

namespace {

// A TCP relay in front of the test server's socket that can be frozen: it
// then keeps every connection open and passes nothing on, like a server that
// stopped answering (its port still accepts, its greeting never comes).
class FreezableRelay {
public:
    // The listener opens before the thread starts, because serve() polls listener_ from its first
    // pass.
    FreezableRelay()
    {
        listener_ = test::loopbackListener(port_);
        thread_ = std::thread([this] { serve(); });
    }
    // stop_ is seen within one 50 ms poll. Every accepted and upstream descriptor is closed only
    // here, since serve() merely shuts pairs down.
    ~FreezableRelay()
    {
        stop_ = true;
        thread_.join();
        for (int fd : fds_)
            close(fd);
        close(listener_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    void freeze() { frozen_ = true; }

private:
    // A new Unix stream socket is connected to the test server's socket path, which snprintf cuts
    // to fit sun_path.
    int upstream() const
    {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = kelvos::test::serverSocket();
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        return fd;
    }
    // One thread relays every pair of connections until the relay stops.
    void serve()
    {
        // Each pair holds the client descriptor and its server descriptor.
        std::vector<std::pair<int, int>> pairs;
        while (!stop_) {
            // The listener is always slot 0, and pair p's two sides sit in slots 2p+1 and 2p+2,
            // which the relay loop below relies on.
            std::vector<pollfd> polled{{listener_, POLLIN, 0}};
            // While frozen, no pair is polled, so nothing passes in either direction and every
            // connection stays open.
            if (!frozen_)
                for (auto [a, b] : pairs) {
                    polled.push_back({a, POLLIN, 0});
                    polled.push_back({b, POLLIN, 0});
                }
            // The 50 ms limit lets stop_ be checked often. A timeout or a poll error just starts
            // the next pass.
            if (poll(polled.data(), polled.size(), 50) <= 0)
                continue;
            if (polled[0].revents & POLLIN) {
                const int client = accept(listener_, nullptr, nullptr);
                fds_.push_back(client);
                // While frozen, a new client is accepted and kept in fds_ but never paired, so no
                // server greeting ever reaches it.
                if (!frozen_) {
                    const int server = upstream();
                    fds_.push_back(server);
                    pairs.emplace_back(client, server);
                }
            }
            std::vector<std::pair<int, int>> open;
            for (size_t p = 0; p < pairs.size(); ++p) {
                bool alive = true;
                // The size check skips pairs added in this pass, which were not polled. When
                // frozen, polled holds only the listener, so every pair is kept without being
                // read.
                for (size_t side = 0; side < 2 && p * 2 + 1 + side < polled.size(); ++side) {
                    const pollfd &polledFd = polled[p * 2 + 1 + side];
                    if (!(polledFd.revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const int to = polledFd.fd == pairs[p].first ? pairs[p].second : pairs[p].first;
                    char buffer[16384];
                    const ssize_t n = read(polledFd.fd, buffer, sizeof buffer);
                    // A read of zero or less, meaning a peer closed or an error, ends the pair. A
                    // hangup wakes poll and is handled by this read.
                    if (n <= 0)
                        alive = false;
                    else
                        (void)!write(to, buffer, size_t(n));
                }
                if (alive)
                    open.push_back(pairs[p]);
                else
                    shutdown(pairs[p].first, SHUT_RDWR), shutdown(pairs[p].second, SHUT_RDWR);
            }
            // Only live pairs are polled on the next pass.
            pairs = std::move(open);
        }
    }
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fds_;
    std::thread thread_;
    // These flags are set by the test thread and read by the relay thread.
    std::atomic<bool> stop_ = false, frozen_ = false;
};

// Short time-outs for one test, the setting's afterwards.
struct ShortTimeouts {
    // Member initializers run before the constructor body, so saved holds the setting from before
    // {1, 1} is set.
    Timeouts saved = statementTimeouts();
    ShortTimeouts() { setStatementTimeouts({1, 1}); }
    ~ShortTimeouts() { setStatementTimeouts(saved); }
};

}  // namespace

TEST(SqlTimeout, FrozenServerEndsTheStatementWithAClearMessage)
{
    kelvos::test::FreshDatabase db;
    ShortTimeouts timeouts;
    FreezableRelay relay;
    // After logging out, connecting to the relay's address routes the whole connection through the
    // relay.
    SQL_LOGOUT();
    G.CSERVER = relay.address();
    G.AUSER.login = "tester";
    ASSERT_TRUE(SQL_CONNECT());
    SQL_DATABASE_CONNECT();
    SQL("CREATE TABLE f (id INT AUTO_INCREMENT PRIMARY KEY, c INT)");
    // Before the freeze, the relay passes traffic both ways.
    ASSERT_EQ(SQL("SELECT 41+1").GETROW(1).FIELDGET(1).num(), 42);

    relay.freeze();
    // The statement waits one time-out; the six reconnects find no answer either.
    Result read = SQL("SELECT COUNT(*) FROM f");
    EXPECT_TRUE(read.NETERR());
    EXPECT_NE(read.errorText().find("1 másodpercen belül nem válaszolt az utasításra"), std::string::npos)
        << read.errorText();
    EXPECT_EQ(scripted().log.filter("pause:SQL() • Próba:").size(), 6);
    EXPECT_FALSE(scripted().indicators["image_db_error"]);

    // Nothing can be sent any more: the failure says why.
    Result write = SQL("INSERT INTO f SET c=1");
    EXPECT_TRUE(write.NETERR());
    EXPECT_NE(write.errorText().find("nem válaszolt a kapcsolódásra"), std::string::npos) << write.errorText();
}

TEST(SqlPrelude, UserIsAnnouncedOncePerConnectionAndAgainAfterAReconnect)
{
    kelvos::test::FreshDatabase db;
    // Names made unique per database keep the log counts to this test.
    const std::string login = "bejelentett_" + db.name(), other = "masik_" + db.name();
    const auto announcements = [](const std::string &name) { return timesReceived("SET @username='" + name + "'"); };
    G.AUSER.login = login;
    generalLog(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SQL("SELECT @username").GETROW(1).FIELDGET(1).trimmed(), login);
    EXPECT_FALSE(SQL("DO 1").NETERR());
    // Six statements on one connection, five SELECTs and DO 1, yet the login was announced once.
    EXPECT_EQ(announcements(login), 1);

    // The connection's thread is killed: the reconnect announces the user anew.
    const double id = SQL("SELECT CONNECTION_ID()").GETROW(1).FIELDGET(1).num();
    Connection::open(kelvos::test::serverSocket(), "root", "")->run("KILL " + NUMTEXT(id));
    EXPECT_EQ(SQL("SELECT @username").GETROW(1).FIELDGET(1).trimmed(), login);
    // After the kill, the reconnect announces the user again, making the count 2.
    EXPECT_EQ(announcements(login), 2);

    // Another user on the same connection is announced before the next statement.
    G.AUSER.login = other;
    // Changing the login sends a new announcement before the statement, so @username already reads
    // the new name.
    EXPECT_EQ(SQL("SELECT @username").GETROW(1).FIELDGET(1).trimmed(), other);
    generalLog(false);
    EXPECT_EQ(announcements(other), 1);
}
