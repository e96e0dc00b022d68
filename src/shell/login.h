#pragma once
// Login and logout of the session (the main window's open and close events).

namespace kelvos {

// Builds and shows the login window. (For now it does nothing: the login
// window, server list and session start are built by a later issue.)
void LOGIN();

// Logs out: closes the main database connection.
void LOGOUT();

}  // namespace kelvos
