#pragma once
// One connection to a MySQL/MariaDB server over MariaDB Connector/C.

#include "data/result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct st_mysql;

namespace kelvos {

// The session every connection starts with: utf8mb4, and a fixed sql_mode so
// that the server behaves the same whatever its configuration says.
inline constexpr const char *kSessionSqlMode = "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

// How long a connection waits for the server, in seconds. 0 waits without limit.
struct Timeouts {
    unsigned connect = 10;  // the connection and the server's greeting
    unsigned readWrite = 0;  // sending a statement and waiting for each part of its answer
};

// The time-outs of the statement functions' connections: kelvos.ini
// "database/timeout_seconds" (default 30) for reading and writing, at most 10
// seconds for connecting. Read from the file once per process.
Timeouts statementTimeouts();
// For tests and tools: use these time-outs from now on instead of the setting.
void setStatementTimeouts(Timeouts timeouts);

class Connection {
public:
    // `server` is "host", "host:port" or the path of a unix socket; port 3306 by default.
    static std::shared_ptr<Connection> open(const std::string &server, const std::string &user,
                                            const std::string &password, const std::string &database = {},
                                            Timeouts timeouts = {});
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

    // The login name announced to the server on this connection (SET @username), if any.
    const std::optional<std::string> &announcedUser() const { return announcedUser_; }
    void setAnnouncedUser(std::string login) { announcedUser_ = std::move(login); }

    // Client-side error numbers (lost connection and the like) lie in 2000..2999.
    static bool isClientError(unsigned errnum) { return errnum >= 2000 && errnum < 3000; }

private:
    Connection() = default;
    void setError(unsigned errnum, std::string text);
    void clearError();
    st_mysql *mysql_ = nullptr;
    Timeouts timeouts_;
    std::optional<std::string> announcedUser_;
    bool errorFlag_ = false;
    std::string errorText_;
    unsigned errorNumber_ = 0;
};

}  // namespace kelvos
