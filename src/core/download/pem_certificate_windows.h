// A certificate read from a PEM file, for the Windows download's extra
// trusted certificate and the tools that put one into a system store.
#pragma once

#include <windows.h>
// Order matters: the security headers need windows.h first.
#include <wincrypt.h>

#include <memory>
#include <string>

namespace palvenor {

struct CertificateCloser {
    void operator()(const CERT_CONTEXT* certificate) const {
        CertFreeCertificateContext(certificate);
    }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateCloser>;

// The first certificate of a PEM file; null when the file holds none.
Certificate LoadPemCertificate(const std::string& path);

}  // namespace palvenor
