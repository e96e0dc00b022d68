#pragma once
// Reading the settings register (table rendszer).

#include <QString>
#include <string>
#include <string_view>

namespace kelvos {

// The value of a key in a group ("" when there is none; the last row wins).
std::string SQLERTEKKER(std::string_view group, std::string_view key);
// The same as text.
QString GETSYSTEMTEXT(std::string_view group, std::string_view key);
// With "1": fills CEGTOMB with the company name, address, tax number, bank
// account, e-mail and telephone of group 1. Other kinds do nothing.
void SQLTOMBTOLT(std::string_view kind);

}  // namespace kelvos
