#pragma once
// Text helpers shared by every layer: trimming, padding in characters,
// the comparison rule for codes and keys, Windows-1250 conversion and
// Hungarian upper/lower case. Program text is UTF-8 throughout.

#include <string>
#include <string_view>

namespace kelvos {

std::string trim(std::string_view s);
std::string ltrim(std::string_view s);
std::string rtrim(std::string_view s);

// Number of characters (code points) of a UTF-8 text.
size_t utf8Length(std::string_view s);
// The text right-padded with blanks to `width` characters (never cut).
std::string padRight(std::string_view s, size_t width);
// The first `count` characters of a UTF-8 text.
std::string utf8Left(std::string_view s, size_t count);
// `count` characters of a UTF-8 text from character `from` (0-based).
std::string utf8Mid(std::string_view s, size_t from, size_t count = std::string::npos);

// Comparison of codes and keys: equal apart from trailing blanks; a text
// equals "" only when it is empty or blank; no prefix matching.
bool sameText(std::string_view a, std::string_view b);
// True when the text is empty or consists of blanks only.
bool isBlank(std::string_view s);

// Windows-1250 <-> UTF-8 for files whose format is Windows-1250.
// Characters that Windows-1250 cannot hold become '?'.
std::string toCp1250(std::string_view utf8);
std::string fromCp1250(std::string_view cp1250);

// Hungarian upper and lower case (á é í ó ö ő ú ü ű and the rest of Unicode).
std::string huUpper(std::string_view s);
std::string huLower(std::string_view s);

}  // namespace kelvos
