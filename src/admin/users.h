#pragma once
// Users and the local server list from the command line: the demo's logins
// and the launcher's server entry.

#include "admin/dbinit.h"

#include <string>

namespace kelvos::admin {

struct NewUser {
    std::string login, password;
    std::string fullName, machine;
    std::string rights = "00120012";  // may look at invoicing and subscribers
    bool admin = false;
    bool passwordChanged = false;  // false: the first login demands a new password
};

// Adds a user to the main database, the password hashed with the installation's
// key (CSALT of kelvos.ini, which must be loaded). Refuses a login name that
// exists. Returns "" on success, else the reason in Hungarian.
std::string addUser(const ServerLogin &login, const std::string &database, const NewUser &user);

struct ServerListEntry {
    std::string name, server, database, user, password;
};

// Writes the entry into the working folder's server list (created with its
// "Localhost" entry when missing); an entry of the same name is rewritten.
// Returns "" on success, else the reason.
std::string writeServerEntry(const ServerListEntry &entry);
// True when the server list holds an entry of that name.
bool hasServerEntry(const std::string &name);

}  // namespace kelvos::admin
