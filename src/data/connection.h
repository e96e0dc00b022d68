#pragma once
// One connection to a MySQL/MariaDB server over MariaDB Connector/C.

#include "data/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;

namespace kelvos {

// The session every connection starts with: utf8mb4, and a fixed sql_mode so
// that the server behaves the same whatever its configuration says.
inline constexpr const char *kSessionSqlMode = "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

class Connection {
public:
    // `server` is "host", "host:port" or the path of a unix socket; port 3306 by default.
    static std::shared_ptr<Connection> open(const std::string &server, const std::string &user,
                                            const std::string &password, const std::string &database = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return mysql_ != nullptr; }
    // Set when opening, selecting a database or running a statement failed.
    bool errorFlag() const { return errorFlag_; }
    const std::string &errorText() const { return errorText_; }
    unsigned errorNumber() const { return errorNumber_; }

    Result run(std::string_view statement);
    std::vector<std::string> databases();  // lower-case names
    std::vector<std::string> tables();
    bool selectDb(const std::string &name);
    bool ping();
    // True while a transaction started on this connection is open.
    bool inTransaction() const;
    void close();

    // Client-side error numbers (lost connection and the like) lie in 2000..2999.
    static bool isClientError(unsigned errnum) { return errnum >= 2000 && errnum < 3000; }

private:
    Connection() = default;
    void setError(unsigned errnum, std::string text);
    void clearError();
    st_mysql *mysql_ = nullptr;
    bool errorFlag_ = false;
    std::string errorText_;
    unsigned errorNumber_ = 0;
};

}  // namespace kelvos
