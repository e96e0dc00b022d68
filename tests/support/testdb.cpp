/*
 * Gives each FreshDatabase its own database on the run's server, points the global connection
 * settings at it and opens the main connection. The destructor logs out and drops it over a
 * separate root connection. Failures become test failures, not exceptions.
 */
#include "tests/support/testdb.h"

#include "admin/dbinit.h"
#include "data/connection.h"
#include "data/globals.h"
#include "data/sqlfunc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace kelvos::test {

std::string serverSocket()
{
    const char *dir = std::getenv("KELVOS_TEST_DB_DIR");
    return std::string(dir ? dir : "") + "/mysqld.sock";
}

FreshDatabase::FreshDatabase()
{
    static std::atomic<int> counter{0};
    // The process id and a per-process counter keep names apart across parallel test processes and
    // within one, e.g. kt_4242_0, then kt_4242_1.
    name_ = "kt_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    admin::DatabaseNames names;
    names.main = name_;
    const std::string error = admin::initDb({serverSocket(), "root", ""}, names, false);
    if (!error.empty())
        ADD_FAILURE() << "initDb: " << error;
    G.CSERVER = serverSocket();
    G.CUSER = "root";
    G.CPASSWORD = "";
    G.CDATABASE = name_;
    if (!SQL_CONNECT())
        ADD_FAILURE() << "cannot connect to the test server at " << serverSocket();
    SQL_DATABASE_CONNECT();
}

FreshDatabase::~FreshDatabase()
{
    SQL_LOGOUT();
    auto conn = Connection::open(serverSocket(), "root", "");
    if (!conn->errorFlag())
        conn->run("DROP DATABASE IF EXISTS `" + name_ + "`");
}

}  // namespace kelvos::test
