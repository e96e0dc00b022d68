#pragma once
// Login and logout of the session: the login window over the local server
// list, the check of name and password, the password-age rules.

#include "data/globals.h"
#include "shell/szerverek_tabla.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvos {

// The main window's open event: makes sure the server list exists, reads it,
// runs the login window and opens the desk (PULT) after a successful login;
// a cancelled login closes the main window, which ends the program.
void LOGIN();
// The login window "Login" itself; true when a user logged in (the desk is
// not opened here).
bool LOGINABLAK();

// Checks the typed name and password of the login window and starts the
// session: announces the user, loads the company data, writes the login
// event, enforces the password age and records the login time.
void LOGINSTART();
// Selects the server at `position` (from 1) of the server list, connects and
// loads the users allowed to log in.
void SZERVERINFO(int position);
// Rereads the server list from the local table.
void SZERVERLISTAFRISSIT();
// The server list as last read, sorted by name.
const std::vector<ServerEntry> &SZERVERLISTA();
// The user of this login name (exact apart from surrounding blanks) if
// allowed to log in on the selected server; only this one row is read.
std::optional<LoggedUser> LOGINUSER(const std::string &name);

// Writes the logout event and closes the main connection.
void LOGOUT();

}  // namespace kelvos
