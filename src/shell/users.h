#pragma once
// User administration: the users' window, the user form, the rights editor
// and the renewal of an expired login.

#include <QString>

namespace kelvos {

// The window "Form_Users": every user with the age of the password; double
// click edits a user, or deletes one in the "Töröl" column ("admin" never).
// Administrators only (the flag 1 re-confirms).
void USERS();

// The user form "Form1": a new user when `id` is empty, else the user with
// that id. `expiredMark` is the row's ">90 napja" mark ("X" offers "Beléphet...").
// True when the user was saved.
bool USERFORM(const QString &id, const QString &expiredMark = QStringLiteral("-"));

// The rights editor "Form_Jog" for the user `login`: the edited rights string,
// or the old one when cancelled.
QString JOGFELVISZ(const QString &rights, const QString &login = QString());

// Lets a user whose password is older than the login allows log in again for
// five days (the password must be changed at that login). True when renewed.
bool ENABLELOGIN(const QString &id, const QString &login);

}  // namespace kelvos
