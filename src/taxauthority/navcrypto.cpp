/*
 * Wraps OpenSSL's EVP calls as string-in, string-out helpers for the protocol code: digests
 * written as upper-case hex, base64 in both directions, and AES-128-ECB in either direction
 * through one shared routine. Failures come back as an empty digest text or an empty optional,
 * never as an exception.
 */
#include "taxauthority/navcrypto.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>

namespace kelvos::navcrypto {

namespace {

// Each byte becomes two digits, high nibble first, so 0x3A gives "3A" and a 64-byte SHA-512 digest
// gives 128 characters.
std::string upperHex(const unsigned char *data, unsigned size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (unsigned i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// One-shot digest into a buffer sized for any EVP digest; an empty text signals that OpenSSL
// refused.
std::string digestHex(const EVP_MD *md, std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, md, nullptr) != 1)
        return {};
    return upperHex(digest, size);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One routine serves both directions, and the flag picks which. The key length is checked first
// because AES-128 reads exactly 16 key bytes. ECB takes no IV, hence the null IV argument.
std::optional<std::string> aes128Ecb(std::string_view data, std::string_view key, bool encrypt)
{
    if (key.size() != 16)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Encryption can add up to one 16-byte padding block, so data size plus 32 always has room;
    // the resize below trims to what was actually written.
    std::string out(data.size() + 32, '\0');
    int written = 0, last = 0;
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char *>(data.data()),
                         int(data.size()))
        != 1)
        return std::nullopt;
    // On decryption this step checks and strips the PKCS#7 padding, so a wrong key or damaged data
    // usually fails here and yields nullopt.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1)
        return std::nullopt;
    out.resize(size_t(written + last));
    return out;
}

}  // namespace

std::string sha512Hex(std::string_view data)
{
    return digestHex(EVP_sha512(), data);
}

std::string sha3_512Hex(std::string_view data)
{
    return digestHex(EVP_sha3_512(), data);
}

std::string base64Encode(std::string_view data)
{
    // EVP_EncodeBlock writes 4 characters per 3 bytes, rounded up, plus a terminating NUL: 5 bytes
    // need 4*((5+2)/3)=8 characters plus 1. Resizing to the returned count drops the NUL.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    out.resize(size_t(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            clean += c;
    // White space is stripped first so wrapped text still decodes; only then must the length be a
    // multiple of 4.
    if (clean.size() % 4 != 0)
        return std::nullopt;
    if (clean.empty())
        return std::string();
    // Each 4-character group yields at most 3 bytes.
    std::string out(clean.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                                  reinterpret_cast<const unsigned char *>(clean.data()), int(clean.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as data: drop one byte per "=".
    size_t padding = 0;
    // Example: "QQ==" decodes to 3 bytes, padding counts 2, and the result is the single byte the
    // text encodes.
    for (size_t i = clean.size(); i > 0 && clean[i - 1] == '='; --i)
        ++padding;
    out.resize(size_t(n) - padding);
    return out;
}

std::optional<std::string> aes128EcbDecrypt(std::string_view data, std::string_view key)
{
    return aes128Ecb(data, key, false);
}

std::optional<std::string> aes128EcbEncrypt(std::string_view data, std::string_view key)
{
    return aes128Ecb(data, key, true);
}

}  // namespace kelvos::navcrypto
