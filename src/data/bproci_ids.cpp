// The payer identifier: "1", the subscriber id in six digits and a Luhn check
// digit, and how it (or "ID" + six digits) is recognised in transfer texts.
#include "data/bproci.h"

#include "data/sqlfunc.h"
#include "platform/text.h"

namespace kelvos {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view s)
{
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

char checkDigit(std::string_view digits)
{
    int sum = 0;
    bool doubled = true;  // the rightmost digit is position 1 counting from the right
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (doubled) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        doubled = !doubled;
    }
    return char('0' + (10 - sum % 10) % 10);
}

// An eight-digit payer identifier that is valid: starts with "1" and its check digit holds.
bool validPayerId(std::string_view id)
{
    return id.size() == 8 && id[0] == '1' && allDigits(id) && CHECKLUHN(id);
}

// Position of the last `needle` that starts at or after `from` (npos when none).
size_t lastFrom(std::string_view text, std::string_view needle, size_t from)
{
    const size_t at = text.rfind(needle);
    return (at != std::string_view::npos && at >= from) ? at : std::string_view::npos;
}

// Twelve characters of the text from `at`, from the start when there is no position.
std::string_view window12(std::string_view text, size_t at)
{
    return text.substr(at == std::string_view::npos ? 0 : at, 12);
}

}  // namespace

std::string LUHN(std::string_view digits)
{
    return std::string(digits) + checkDigit(digits);
}

bool CHECKLUHN(std::string_view digits)
{
    if (digits.size() < 2 || !allDigits(digits))
        return false;
    return checkDigit(digits.substr(0, digits.size() - 1)) == digits.back();
}

std::string SUBID2LUHN(long long subId)
{
    if (subId < 0 || subId > 999999)
        return {};
    std::string six = std::to_string(subId);
    six.insert(0, 6 - six.size(), '0');
    return LUHN("1" + six);
}

std::string GETIDFROMLUHN(std::string_view sixDigits)
{
    const std::string digits = trim(sixDigits);
    if (digits.empty() || !allDigits(digits))
        return "0";
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

std::string GETIDSFROMCSVRECORD(std::string_view text)
{
    const std::string t = trim(text);
    const size_t at = t.find("IDS");
    if (at == std::string::npos)
        return {};

    // The identifier is the eight digits right after "IDS", and only those: a
    // ninth digit means a longer number. Searching the digits of the next eight
    // characters for "10" instead, as older versions did, can only find the same
    // eight digits or a shorter run that misses the check digit and may pass the
    // check by chance, naming a wrong subscriber.
    const std::string_view after = std::string_view(t).substr(at + 3);
    const std::string_view payerId = after.substr(0, 8);
    const bool ninthDigit = after.size() > 8 && isDigit(after[8]);
    if (ninthDigit || !validPayerId(payerId))
        return "NotFound";
    return GETIDFROMLUHN(payerId.substr(1, 6));
}

std::string GETIDFROMCSVRECORD(std::string_view text)
{
    const std::string t = huUpper(trim(text));
    const std::string_view v(t);
    size_t p = v.find("ID");
    std::string_view c = window12(v, p);
    const auto third = [&c] { return c.size() > 2 ? c[2] : '\0'; };

    if (third() != '0') {
        p = lastFrom(v, "ID", p == std::string_view::npos ? 0 : p + 2);
        c = window12(v, p);
    }
    if (third() != '0') {
        p = lastFrom(v, "ID", p == std::string_view::npos ? 0 : p + 2);
        const std::string_view from = v.substr(p == std::string_view::npos ? 0 : p, 8);
        const size_t run = from.find_first_not_of("ID0123456789");
        c = from.substr(0, run);
    }

    // Valid: "ID", six digits, and no further digit in the text right after them.
    const size_t start = p == std::string_view::npos ? 0 : p;
    if (c.substr(0, 2) != "ID" || c.size() < 8 || !allDigits(c.substr(2, 6)))
        return {};
    if (start + 8 < v.size() && isDigit(v[start + 8]))
        return {};
    const std::string_view six = c.substr(2, 6);
    const size_t first = six.find_first_not_of('0');
    return first == std::string_view::npos ? std::string() : std::string(six.substr(first));
}

}  // namespace kelvos
