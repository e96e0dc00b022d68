#pragma once
// Small pieces every stand-in service needs: url-encoded forms in the order
// they were posted, cookies of a request, HTML escaping, random tokens.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvos::sim {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Percent-decoding; '+' is a blank, as in form bodies.
std::string urlDecode(std::string_view text);
// The fields of an application/x-www-form-urlencoded body, decoded, in order.
Fields parseForm(std::string_view body);
// The first value of a field ("" when absent).
std::string fieldValue(const Fields &fields, std::string_view name);

// The value of a cookie in a "Cookie:" request header ("" when absent).
std::string cookieValue(std::string_view cookieHeader, std::string_view name);

// Text made safe to place inside HTML or XML element text and attribute values.
std::string markupEscape(std::string_view text);

// 2 x bytes hexadecimal digits from the system's random source.
std::string randomToken(int bytes = 16);

}  // namespace kelvos::sim
