// Puts a PEM certificate into the current user's Root store, or takes it out
// again, as a user trusting a site would; the tests use it to
// make the stand-in site's self-signed certificate trusted by the system.
//   root_store add CERT.pem      exit 0 once the store holds it
//   root_store remove CERT.pem   exit 0 once the store no longer holds it
#include <windows.h>
// Order matters: the security headers need windows.h first.
#include <wincrypt.h>

#include <cstdio>
#include <string>

#include "core/download/pem_certificate_windows.h"

namespace {

bool Add(HCERTSTORE store, const CERT_CONTEXT* certificate) {
    return CertAddCertificateContextToStore(store, certificate, CERT_STORE_ADD_REPLACE_EXISTING,
                                            nullptr) != FALSE;
}

// Every copy goes; none there is not a failure.
bool Remove(HCERTSTORE store, const CERT_CONTEXT* certificate) {
    for (;;) {
        const CERT_CONTEXT* found = CertFindCertificateInStore(
            store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, certificate, nullptr);
        if (found == nullptr) {
            return true;
        }
        // Frees found, whatever the outcome.
        if (!CertDeleteCertificateFromStore(found)) {
            return false;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string action = argc == 3 ? argv[1] : "";
    if (action != "add" && action != "remove") {
        std::fprintf(stderr, "usage: root_store add|remove CERT.pem\n");
        return 2;
    }
    const palvenor::Certificate certificate = palvenor::LoadPemCertificate(argv[2]);
    if (certificate == nullptr) {
        std::fprintf(stderr, "root_store: no certificate in %s\n", argv[2]);
        return 1;
    }
    // The registry store under the system store: Wine 8 deletes from the
    // system store (CertOpenSystemStoreW) without an error but keeps the
    // certificate.
    const HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0,
                                           CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (store == nullptr) {
        std::fprintf(stderr, "root_store: cannot open ROOT (error %lu)\n", GetLastError());
        return 1;
    }
    const bool done =
        action == "add" ? Add(store, certificate.get()) : Remove(store, certificate.get());
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!done) {
        std::fprintf(stderr, "root_store %s: error %lu\n", action.c_str(), error);
        return 1;
    }
    return 0;
}
