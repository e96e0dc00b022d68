#pragma once
// The test run's private MariaDB server (started by the ctest fixture) and a
// fresh database per test, loaded from db/.

#include <string>

namespace kelvos::test {

// The socket of the test run's server ($KELVOS_TEST_DB_DIR/mysqld.sock).
std::string serverSocket();

// A new database with schema, routines and seed; the global connection
// settings point at it and the main connection is open. Dropped at the end.
class FreshDatabase {
public:
    FreshDatabase();
    ~FreshDatabase();
    FreshDatabase(const FreshDatabase &) = delete;
    FreshDatabase &operator=(const FreshDatabase &) = delete;
    const std::string &name() const { return name_; }

private:
    std::string name_;
};

}  // namespace kelvos::test
