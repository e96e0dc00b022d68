// Hashes, base64, AES and the UTC clock of the Online Invoice stand-in, on OpenSSL.
// The stand-in keeps its own helpers so that it stays an independent other side.
#include "nav_detail.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvos::sim {

namespace {

// Returns the digest as upper-case hex, two characters per byte, which gives 128 characters for
// the 64-byte SHA-512 and SHA3-512 digests. Returns an empty string when EVP_Digest fails.
std::string digestHex(const EVP_MD *md, std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr) != 1)
        return {};
    static const char *const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, then low nibble, so byte 0xA5 becomes "A5".
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0f];
    }
    return out;
}

// An empty view counts as all digits. Callers pass only fixed-width fields, or test for emptiness
// first.
bool isDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects isDigits to have passed already. There is no overflow check; the callers' fields of at
// most four digits cannot overflow.
int number(std::string_view s)
{
    int n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    return n;
}

}  // namespace

std::string sha512Hex(std::string_view text)
{
    return digestHex(EVP_sha512(), text);
}

std::string sha3_512Hex(std::string_view text)
{
    return digestHex(EVP_sha3_512(), text);
}

std::string base64Encode(std::string_view bytes)
{
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating NUL, hence
    // the extra byte. Five input bytes need 8 characters and a 9-byte buffer; the resize then
    // drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// Skips whitespace and rejects any other character outside the standard alphabet. Empty input
// gives an empty string, not nothing.
std::optional<std::string> base64Decode(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
                           || c == '/' || c == '=';
        if (!valid)
            return std::nullopt;
        clean += c;
    }
    if (clean.size() % 4 != 0)
        return std::nullopt;
    const size_t firstPad = clean.find('=');
    // Padding may only be the last one or two characters. More than two '=', or any non-'=' after
    // the first '=', is rejected.
    if (firstPad != std::string::npos && (clean.size() - firstPad > 2 || clean.find_first_not_of('=', firstPad) != std::string::npos))
        return std::nullopt;
    // Every 4 characters decode to at most 3 bytes.
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(clean.data()), int(clean.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    const size_t padding = firstPad == std::string::npos ? 0 : clean.size() - firstPad;
    // Example: a final group ending in two '=' counts as 3 bytes in EVP_DecodeBlock's result, and
    // subtracting 2 leaves its one real byte.
    out.resize(size_t(n) - padding);
    return out;
}

std::string aes128EcbEncrypt(std::string_view plain, std::string_view key)
{
    if (key.size() != 16)
        return {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.data()), nullptr) != 1)
        return {};
    // PKCS#7 always adds 1 to 16 bytes, so plain.size()+16 is room enough: 20 input bytes become
    // 32, and exactly 16 input bytes also become 32.
    std::string out(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto *buffer = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), buffer, &written, reinterpret_cast<const unsigned char *>(plain.data()),
                          int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), buffer + written, &last) != 1)
        return {};
    out.resize(size_t(written + last));
    return out;
}

bool sameSecret(std::string_view a, std::string_view b)
{
    // Only the contents are compared in constant time; texts of different lengths return early.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

long long nowMillis()
{
    using namespace std::chrono;
    // Wall-clock milliseconds since the Unix epoch, so the value follows changes to the system
    // clock.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string utcTimestamp(long long millis)
{
    // Splits the moment into whole seconds for gmtime_r and a remainder printed as the three-digit
    // fraction.
    const time_t seconds = time_t(millis / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(millis % 1000));
    return text;
}

std::optional<long long> parseUtcTimestamp(std::string_view text)
{
    // YYYY-MM-DDThh:mm:ss, then optionally "." and 1-3 digits, then Z.
    if (text.size() < 20 || text.back() != 'Z' || text[4] != '-' || text[7] != '-' || text[10] != 'T'
        || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const std::string_view fields[] = {text.substr(0, 4),  text.substr(5, 2),  text.substr(8, 2),
                                       text.substr(11, 2), text.substr(14, 2), text.substr(17, 2)};
    for (std::string_view f : fields)
        if (!isDigits(f))
            return std::nullopt;
    int millis = 0;
    // rest is whatever lies between the seconds and the final Z: either empty, or "." followed by
    // 1 to 3 digits.
    const std::string_view rest = text.substr(19, text.size() - 20);
    if (!rest.empty()) {
        const std::string_view digits = rest.substr(1);
        if (rest[0] != '.' || digits.empty() || digits.size() > 3 || !isDigits(digits))
            return std::nullopt;
        millis = number(digits);
        // Scales the fraction to milliseconds: ".5" gives 5, then 50, then 500, while ".05" gives
        // 50.
        for (size_t i = digits.size(); i < 3; ++i)
            millis *= 10;
    }
    std::tm tm{};
    tm.tm_year = number(fields[0]) - 1900;
    tm.tm_mon = number(fields[1]) - 1;
    tm.tm_mday = number(fields[2]);
    tm.tm_hour = number(fields[3]);
    tm.tm_min = number(fields[4]);
    tm.tm_sec = number(fields[5]);
    // Only coarse ranges are checked here. timegm normalises the rest; for instance, a second of
    // 60 rolls into the next minute.
    if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    // timegm reads the fields as UTC, whatever the process's time zone is.
    return (long long)timegm(&tm) * 1000 + millis;
}

std::string compactTimestamp(std::string_view timestamp)
{
    std::string digits;
    // Keeps the digits among the first 19 characters, which turns "YYYY-MM-DDThh:mm:ss" into 14
    // digits and ignores the fraction and the Z. The format itself is not checked.
    for (char c : timestamp.substr(0, 19))
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

std::string randomUpperAlnum(int n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    // Loops until n characters are kept, and retries when RAND_bytes fails. An n of 0 or less
    // returns an empty string.
    while (int(out.size()) < n) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            continue;
        if (byte < 252)  // 252 = 7 * 36: no bias
            out += alphabet[byte % 36];
    }
    return out;
}

// Writes 16 random bytes as 32 lower-case hex digits, with a dash before bytes 4, 6, 8 and 10,
// giving groups of 8-4-4-4-12. Returns an empty string when RAND_bytes fails.
std::string newExchangeToken()
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static const char *const hex = "0123456789abcdef";
    std::string token;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            token += '-';
        token += hex[bytes[i] >> 4];
        token += hex[bytes[i] & 0x0f];
    }
    return token;
}

}  // namespace kelvos::sim
