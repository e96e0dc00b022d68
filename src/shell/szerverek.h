#pragma once
// The server list editor.

#include <QString>

namespace kelvos {

// The editor's master password, kelvos.ini serverlist/master_password.
QString serverListMasterPassword();
void setServerListMasterPassword(const QString &password);

// Asks for the editor's master password (kelvos.ini serverlist/master_password),
// then shows the window "Form_Szerver" over the local server list with new,
// edit and delete. After a change the login window's server list is reread.
void SZERVEREK();

}  // namespace kelvos
