// A self-signed certificate for the stand-ins' HTTPS listener, so that the
// program's client can verify it against the CA file of its installation.
#include "sim.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace kelvos::sim {

namespace {

// Deleter for the unique_ptr in writePem; unique_ptr calls it only for a non-null FILE, so a
// failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

bool isIpAddress(const std::string &host)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool addSubjectAltName(X509 *cert, const std::string &host)
{
    const std::string san = (isIpAddress(host) ? "IP:" : "DNS:") + host;
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are both the certificate itself, since it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores its own copy, so the local extension is freed whether or not the add
    // worked.
    X509_EXTENSION_free(ext);
    return ok;
}

bool writePem(const std::string &path, const std::function<int(FILE *)> &write)
{
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "w"));
    return f && write(f.get()) == 1;
}

bool restrictToOwner(const std::string &path)
{
    std::error_code error;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    return !error;
}

}  // namespace

bool writeSelfSignedCertificate(const std::string &certPath, const std::string &keyPath, const std::string &host)
{
    // A 2048-bit RSA key. Any failed allocation returns false before anything is written.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        return false;
    // The version is zero-based, so 2 makes an X.509 v3 certificate, which the
    // subject-alternative-name extension requires.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from an hour back to 365 days ahead, so a client clock slightly behind still accepts
    // it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("kelvos-sim"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(host.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!addSubjectAltName(cert.get(), host) || X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return false;
    // The key is written and narrowed to owner read-write before the certificate. The first
    // failing step stops the chain and returns false.
    return writePem(keyPath,
                    [&](FILE *f) {
                        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                    })
           && restrictToOwner(keyPath) && writePem(certPath, [&](FILE *f) { return PEM_write_X509(f, cert.get()); });
}

}  // namespace kelvos::sim
