/*
 * Makes a P-256 key and a certificate signed with that same key, then writes both as PEM, the key
 * first. Nothing reaches the disk until the certificate is complete, but a failure during writing
 * can leave a file behind. The OpenSSL objects made here sit in owning pointers, so early returns
 * free them.
 */
#include "standin/certificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace palvenor::standin {

namespace {

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const {
        Free(p);
    }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, because it signs itself; identifiers
    // taken from the issuer are thus read from this same object.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

bool SetName(X509* cert) {
    X509_NAME* name = X509_get_subject_name(cert);
    const auto* cn = reinterpret_cast<const unsigned char*>("127.0.0.1");
    const auto* org = reinterpret_cast<const unsigned char*>("palvenor stand-in");
    // The issuer is a copy of the subject, so both entries have to be in place before it is set.
    return X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, org, -1, -1, 0) == 1 &&
           X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, cn, -1, -1, 0) == 1 &&
           X509_set_issuer_name(cert, name) == 1;
}

bool SetSerialAndDates(X509* cert) {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    bytes[0] &= 0x7F;  // a positive serial
    uint64_t serial = 0;
    for (unsigned char b : bytes) {
        serial = serial << 8 | b;
    }
    // Offsets are seconds from now. Ten years are counted as 3650 days, so the end falls two or
    // three days before the calendar anniversary.
    return ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert), serial) == 1 &&
           X509_gmtime_adj(X509_getm_notBefore(cert), -24L * 3600) != nullptr &&
           X509_gmtime_adj(X509_getm_notAfter(cert), 10L * 365 * 24 * 3600) != nullptr;
}

CertPtr MakeCertificate(EVP_PKEY* key) {
    CertPtr cert(X509_new());
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1 || !SetSerialAndDates(cert.get()) ||
        X509_set_pubkey(cert.get(), key) != 1 || !SetName(cert.get())) {
        return nullptr;
    }
    // Order matters: the subject key identifier hashes the public key set above, and the authority
    // key identifier is then taken from it. Signing comes last because the signature covers all of
    // these fields.
    const bool extended =
        AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") &&
        AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
        AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") &&
        AddExtension(cert.get(), NID_subject_key_identifier, "hash") &&
        AddExtension(cert.get(), NID_authority_key_identifier, "keyid:always") &&
        AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    if (!extended || X509_sign(cert.get(), key, EVP_sha256()) == 0) {
        return nullptr;
    }
    return cert;
}

template <typename Write>
bool WriteFile(const std::string& path, mode_t mode, Write write) {
    // Created with its final mode, so the key is never readable by others.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // Once fdopen succeeds, fclose closes the descriptor too; only on this path must it be
        // closed by hand.
        close(fd);
        return false;
    }
    // The mode given to open is reduced by the umask and ignored for an existing file, so it is
    // set again before any content is written.
    const bool ok = fchmod(fd, mode) == 0 && write(file);
    // fclose comes first so that it runs even after a failed write. Its own result counts because
    // buffered data may reach the disk only here.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

bool MakeSelfSignedCertificate(const std::string& cert_path, const std::string& key_path) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) {
        return false;
    }
    CertPtr cert = MakeCertificate(key.get());
    if (!cert) {
        return false;
    }
    const bool key_written = WriteFile(key_path, 0600, [&](std::FILE* f) {
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return key_written && WriteFile(cert_path, 0644, [&](std::FILE* f) {
               return PEM_write_X509(f, cert.get()) == 1;
           });
}

}  // namespace palvenor::standin
