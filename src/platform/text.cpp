/*
 * Byte-level helpers for UTF-8 text: trimming of the six ASCII whitespace characters, character
 * counts and cuts that step over UTF-8 continuation bytes, blank-only comparisons, and conversion
 * between UTF-8 and Windows-1250 through a 128-entry table for the high bytes. utf8Left and
 * utf8Mid both find character positions through utf8Offset. The case and code-page functions go
 * through QString: they decode UTF-8 with qs and encode back with toStdString.
 */
#include "platform/text.h"

#include <QString>

#include <array>

namespace kelvos {

namespace {

bool isSpace(char c)
{
    // Only the six ASCII whitespace characters count, so bytes 0x80 and above, and with them every
    // UTF-8 multibyte character, are never trimmed.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Code points of the bytes 0x80..0xFF of Windows-1250; 0 where the code page has none.
constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0, 0x201A, 0, 0x201E, 0x2026, 0x2020, 0x2021, 0, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString qs(std::string_view s)
{
    // The explicit length lets a view that is not NUL-terminated, or that holds NUL bytes, convert
    // whole.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

std::string ltrim(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && isSpace(s[b]))
        ++b;
    return std::string(s.substr(b));
}

std::string rtrim(std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && isSpace(s[e - 1]))
        --e;
    return std::string(s.substr(0, e));
}

std::string trim(std::string_view s)
{
    // rtrim runs first; the string it returns lives until the end of the full expression, so the
    // view that ltrim reads stays valid.
    return ltrim(rtrim(s));
}

size_t utf8Length(std::string_view s)
{
    // Counts every byte that is not a continuation byte (10xxxxxx): "áb" is the bytes C3 A1 62 and
    // gives 2. Invalid UTF-8 is counted the same way, without checks.
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

namespace {
// Byte offset of character `chars` (0-based) in a UTF-8 text, or its size.
size_t utf8Offset(std::string_view s, size_t chars)
{
    // Each step passes one lead byte and then its continuation bytes. For "áb" and chars 1, i
    // becomes 1, then 2 after skipping A1, giving 2. A count beyond the text stops at its size.
    size_t i = 0;
    while (i < s.size() && chars > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}
}  // namespace

std::string padRight(std::string_view s, size_t width)
{
    std::string out(s);
    // Width is measured in characters, not bytes: "á" is already 2 bytes but still gets two blanks
    // to reach width 3. A longer text comes back whole.
    size_t len = utf8Length(s);
    if (len < width)
        out.append(width - len, ' ');
    return out;
}

std::string utf8Left(std::string_view s, size_t count)
{
    return std::string(s.substr(0, utf8Offset(s, count)));
}

std::string utf8Mid(std::string_view s, size_t from, size_t count)
{
    // `from` is located in the whole text and `count` in the remainder, both in characters; a
    // `from` beyond the end gives an empty text.
    size_t b = utf8Offset(s, from);
    std::string_view rest = s.substr(b);
    if (count == std::string::npos)
        return std::string(rest);
    return std::string(rest.substr(0, utf8Offset(rest, count)));
}

bool isBlank(std::string_view s)
{
    // Only the space counts as blank, so a tab or newline makes the text non-blank; an empty text
    // is blank.
    for (char c : s)
        if (c != ' ')
            return false;
    return true;
}

bool sameText(std::string_view a, std::string_view b)
{
    // Only trailing spaces are cut, not leading ones or other whitespace, so "AB " equals "AB" but
    // " AB" does not.
    auto cut = [](std::string_view s) {
        size_t e = s.size();
        while (e > 0 && s[e - 1] == ' ')
            --e;
        return s.substr(0, e);
    };
    return cut(a) == cut(b);
}

std::string toCp1250(std::string_view utf8)
{
    std::string out;
    const QString text = qs(utf8);
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        // ASCII passes through unchanged. Anything else is found by a linear search of
        // kCp1250High, and the byte is 0x80 plus the index found. The table's zero entries can
        // never match, because u is at least 0x80 here.
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        char byte = '?';
        for (size_t i = 0; i < kCp1250High.size(); ++i) {
            if (kCp1250High[i] == u) {
                byte = char(0x80 + i);
                break;
            }
        }
        out += byte;
    }
    return out;
}

std::string fromCp1250(std::string_view cp1250)
{
    QString text;
    text.reserve(qsizetype(cp1250.size()));
    for (unsigned char c : cp1250) {
        if (c < 0x80) {
            text += QChar(char16_t(c));
        } else {
            // A byte whose table entry is 0 becomes U+FFFD, the Unicode replacement character.
            char16_t u = kCp1250High[c - 0x80];
            text += QChar(u ? u : char16_t(0xFFFD));
        }
    }
    return text.toStdString();
}

std::string huUpper(std::string_view s)
{
    // QString's case mapping is the locale-independent Unicode one, which maps accented letters
    // such as ő and ű as well.
    return qs(s).toUpper().toStdString();
}

std::string huLower(std::string_view s)
{
    return qs(s).toLower().toStdString();
}

}  // namespace kelvos
