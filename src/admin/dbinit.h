#pragma once
// Creating the databases the program works on: schema, server-side routines
// and the settings rows it needs to start.

#include <QString>
#include <string>
#include <vector>

namespace kelvos::admin {

struct ServerLogin {
    std::string server = "localhost";  // "host", "host:port" or a socket path
    std::string user = "root";
    std::string password;
};

struct DatabaseNames {
    std::string main = "kelvos_demo";
    std::string netphone = "netphone";  // statements name it "netphone." directly
    std::string ticketing = "ticketing_dev";
    std::string external = "kelvos_external";
};

// One database's statements from a script with "-- @database ROLE" markers
// (statements before any marker belong to "main").
struct ScriptSection {
    std::string role;
    std::vector<std::string> statements;
};

// Splits a script into statements: ";" at the end of a statement, and
// "DELIMITER xx" lines as the mysql client understands them.
std::vector<ScriptSection> readScript(const std::string &text);

// Database names are letters, digits and "_" only (at most 64 characters).
bool isDatabaseName(const std::string &name);
// The message for the first of the names that is not a database name ("" when all are).
std::string databaseNameProblem(const DatabaseNames &names);
// A name as an SQL identifier: between backquotes, a backquote inside doubled.
std::string quotedIdentifier(const std::string &name);

// The folder holding schema.sql, routines.sql and seed.sql.
QString dbFolder();

// Creates the databases and loads schema, routines and seed into them.
// A main database that already holds tables is refused unless `force` is set
// (then it is emptied first). Side databases that exist are kept as they are.
// Names that are not database names are refused before connecting.
// Returns an empty text on success, else the reason in Hungarian.
std::string initDb(const ServerLogin &login, const DatabaseNames &names, bool force);

}  // namespace kelvos::admin
