// The password hash and random texts.
#include "data/bproci.h"

#include "data/globals.h"
#include "platform/text.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace kelvos {

namespace {

// HMAC-SHA-512 of the data under the key, as 128 lower-case hexadecimal digits.
std::string hmacHex(std::string_view data, std::string_view key)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha512(), key.data(), int(key.size()), reinterpret_cast<const unsigned char *>(data.data()),
         data.size(), digest, &length);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace

std::string SHA512SALT(std::string_view password)
{
    const std::string &salt = G.CSALT;
    return hmacHex(hmacHex(trim(password), salt) + hmacHex(salt, salt), salt);
}

std::string RANDOMTEXT(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kAlphabetSize = sizeof(alphabet) - 1;
    // Bytes at or above the largest multiple of the alphabet size are drawn
    // again, so every character is equally likely.
    constexpr unsigned kLimit = 256 - 256 % kAlphabetSize;
    std::string text;
    while (int(text.size()) < length) {
        unsigned char buffer[64];
        if (RAND_bytes(buffer, sizeof buffer) != 1)
            return {};
        for (unsigned char b : buffer)
            if (b < kLimit && int(text.size()) < length)
                text += alphabet[b % kAlphabetSize];
    }
    return text;
}

}  // namespace kelvos
