#pragma once
// Changing one's own password.

#include <QString>

namespace kelvos {

// The window "JelszoForm": old password, new password twice; on success the
// new hash and today's date are stored and the current user's hash follows.
void JELSZOCSERE();

// The strength rules of a new password (trimmed): at least 8 characters, a
// digit, an upper-case and a lower-case letter, letter case by the Hungarian
// rules (á is lower case, Á upper case). The message of the first rule broken,
// "" when the password is strong enough.
QString JELSZOEROSSEG(const QString &password);

}  // namespace kelvos
