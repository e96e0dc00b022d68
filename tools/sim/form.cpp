/*
 * Parses url-encoded form bodies and Cookie headers, escapes text for markup and makes random
 * hexadecimal tokens. parseForm splits the body into pairs first and percent-decodes each name and
 * value afterwards through urlDecode. Because of that order, an encoded '&' or '=' stays inside
 * its value. fieldValue then searches that ordered list. None of these functions keeps state
 * between calls.
 */
#include "form.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace kelvos::sim {

namespace {

int hexDigit(char c)
{
    // Returns the value of an ASCII hex digit, or -1. urlDecode uses -1 to leave a malformed
    // escape unchanged.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::string urlDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

Fields parseForm(std::string_view body)
{
    Fields fields;
    size_t start = 0;
    // The "<=" lets the last pair be read even when it is empty. Empty pairs from "a=1&&b" or a
    // trailing '&' are skipped, and a pair without '=' gets an empty value, giving ("a","1"),
    // ("b",""). The split is at the first '=', so "x=a=b" gives ("x","a=b").
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                fields.emplace_back(urlDecode(pair), std::string());
            else
                fields.emplace_back(urlDecode(pair.substr(0, eq)), urlDecode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return fields;
}

std::string fieldValue(const Fields &fields, std::string_view name)
{
    // The first of several same-named fields wins. An absent field and an empty one both give "".
    for (const auto &[n, v] : fields)
        if (n == name)
            return v;
    return {};
}

std::string cookieValue(std::string_view cookieHeader, std::string_view name)
{
    size_t start = 0;
    while (start < cookieHeader.size()) {
        size_t end = cookieHeader.find(';', start);
        if (end == std::string_view::npos)
            end = cookieHeader.size();
        const std::string_view pair = trimmed(cookieHeader.substr(start, end - start));
        // Pairs without '=' are skipped. A name matches only exactly, case included. Only blanks
        // are trimmed, not tabs.
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            return std::string(pair.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

std::string markupEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Escaping both quote marks makes the result fit single- and double-quoted attributes alike.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string randomToken(int bytes)
{
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    if (RAND_bytes(raw.data(), bytes) != 1)
        throw std::runtime_error("no random source");
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        // The high nibble comes first, so byte 0xA7 gives "a7". The default 16 bytes give 32
        // characters.
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace kelvos::sim
