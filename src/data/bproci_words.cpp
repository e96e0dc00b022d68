// Amounts in Hungarian words for invoices and postal cheques.
#include "data/bproci.h"

#include "platform/text.h"

#include <array>
#include <cmath>

namespace kelvos {

namespace {

// Indexed by digit value; entry 0 is empty, so a zero digit adds no word.
constexpr std::array<const char *, 10> kDigits = {"", "egy", "kettő", "három", "négy", "öt", "hat", "hét", "nyolc", "kilenc"};
constexpr std::array<const char *, 10> kTens = {"",       "tizen",  "huszon", "harminc",  "negyven",
                                                "ötven",  "hatvan", "hetven", "nyolcvan", "kilencven"};
// Billions, millions, thousands, units.
constexpr std::array<const char *, 4> kSuffixes = {"milliárd", "millio", "ezer", ""};

// A group of 0 gives no text at all, suffix included. For 345, h=3, t=4, u=5 gives "háromszáz" +
// "negyven" + "öt".
std::string groupWords(int group, const char *suffix)
{
    if (group == 0)
        return {};
    const int h = group / 100, t = group / 10 % 10, u = group % 10;
    std::string words;
    if (h > 0)
        words += std::string(kDigits[h]) + "száz";
    // kTens holds the forms used before a units digit ("tizen", "huszon"), so round 10 and 20 need
    // the stand-alone words: 20 gives "husz" while 25 gives "huszonöt".
    if ((t == 1 || t == 2) && u == 0)
        return words + (t == 1 ? "tiz" : "husz") + suffix;
    words += kTens[t];
    words += kDigits[u];
    return words + suffix;
}

// The four groups of an amount below a thousand billions, in words; the
// amount is rounded to whole forints and taken without its sign.
std::array<std::string, 4> groups(double amount)
{
    // Rounded, then the sign dropped; index 3 takes the units. For 1234567: 567 "ötszázhatvanhét",
    // 234 "kettőszázharmincnégyezer", 1 "egymillio", and index 0 stays empty.
    long long n = std::llabs(std::llround(amount));
    std::array<std::string, 4> out;
    for (int i = 3; i >= 0; --i) {
        out[size_t(i)] = groupWords(int(n % 1000), kSuffixes[size_t(i)]);
        n /= 1000;
    }
    return out;
}

bool writable(double amount)
{
    // Below 1e12 an amount fits the four groups; NaN, infinity or a larger amount gives empty
    // output.
    return std::isfinite(amount) && std::fabs(amount) < 1e12;
}

std::string upperGroups(const std::array<std::string, 4> &g)
{
    // Only the three upper groups, each followed by a hyphen and then upper-cased; the units group
    // is left to the caller.
    std::string text;
    for (int i = 0; i < 3; ++i)
        if (!g[size_t(i)].empty())
            text += g[size_t(i)] + "-";
    return huUpper(text);
}

}  // namespace

std::string FTKI(double amount)
{
    if (!writable(amount))
        return {};
    const auto g = groups(amount);
    std::string text;
    // For 1234567 this gives "egymillio-kettőszázharmincnégyezer-ötszázhatvanhét".
    for (int i = 0; i < 3; ++i)
        if (!g[size_t(i)].empty())
            text += g[size_t(i)] + "-";
    text = trim(text + g[3]);
    // The -0.5 bound matches the rounding: -0.4 rounds to 0 and gets no sign, and a zero amount
    // gives no text and no "mínusz".
    if (amount <= -0.5 && !text.empty())
        return "mínusz " + text;
    return text;
}

std::pair<std::string, std::string> FTKICSEKK(double amount)
{
    if (!writable(amount))
        return {};
    const auto g = groups(amount);
    std::string upper = upperGroups(g);
    // The units go separately, upper-cased with a leading hyphen, or empty when the units group is
    // zero.
    const std::string units = g[3].empty() ? std::string() : "-" + huUpper(g[3]);
    if (amount <= -0.5)
        upper = trim("MÍNUSZ " + upper);
    return {upper, units};
}

}  // namespace kelvos
