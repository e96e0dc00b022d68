#pragma once
// The settings register (table rendszer): reading keys and lists, the
// company data, the settings the desk loads when it opens, the document
// counters, and the register windows.

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace kelvos {

// The value of a key in a group ("" when there is none). When a key occurs
// twice in the group the row with the larger Id wins.
std::string SQLERTEKKER(std::string_view group, std::string_view key);
// The same as text.
QString GETSYSTEMTEXT(std::string_view group, std::string_view key);
// The list held by a key: "{a|b|c}" gives a, b, c; "{a||b}" a, "", b; "{}"
// nothing; a "|" just before "}" adds no empty item. A value not enclosed in
// braces (also a missing key) shows the register's complaint and gives nothing.
QStringList GETSYSTEMTEXTTOARRAY(std::string_view group, std::string_view key);
// With "1": fills CEGTOMB with the company name, address, tax number, bank
// account, e-mail and telephone of group 1. Other kinds do nothing.
void SQLTOMBTOLT(std::string_view kind);

// The code lists of group 1 ("T_Tipus", "T_FizMod", ...) into TIPUSTOMB,
// FIZMODTOMB and the others; the desk runs it when it opens.
void SETGLOBALARRAYS();
// The tax authority settings (keys with the prefix "NavTeszt" or "Nav" as
// LDEV says), the software block, the telephone VAT rate, and the addresses
// and logins of the outside services; the desk runs it when it opens.
void SETSERVICESETTINGS();

// Draws the next number of a document counter of group 1 ("SzamlaSzam",
// "BizSzam"): raises it by one in a single statement, so two workstations
// never draw the same number. 0 when the counter is missing or the statement failed.
long long KOVETKEZOSZAM(std::string_view key);

// True for settings whose value is a secret: every key of group 3 (logins of
// outside services) and keys naming a password or a key.
bool isSecretSetting(int group, const QString &key);
// What the register windows show instead of a secret.
QString maskedSecret(const QString &value);

// The register window "Rendszer" for one group ("1" company data and
// counters, "2" information data, "3" logins of outside services); opens for
// the login name "admin" and after a confirmed re-confirmation (LSUDO).
void RENDSZER(const QString &group = QStringLiteral("1"));

}  // namespace kelvos
