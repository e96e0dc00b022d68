#pragma once
// The digests, base64 and the AES-128-ECB cipher the Online Invoice protocol
// uses (over OpenSSL's EVP interface).

#include <optional>
#include <string>
#include <string_view>

namespace kelvos::navcrypto {

// Digests written as 128 upper-case hexadecimal digits.
std::string sha512Hex(std::string_view data);
std::string sha3_512Hex(std::string_view data);

// Standard base64 without line breaks.
std::string base64Encode(std::string_view data);
// Nothing when the text is not valid base64 (white space is ignored).
std::optional<std::string> base64Decode(std::string_view text);

// AES-128 in ECB mode with PKCS#7 padding; the key must be exactly 16 bytes.
// Nothing when the key has another length or the data does not decrypt.
std::optional<std::string> aes128EcbDecrypt(std::string_view data, std::string_view key);
std::optional<std::string> aes128EcbEncrypt(std::string_view data, std::string_view key);

}  // namespace kelvos::navcrypto
