/*
 * Reads a PEM file into a Windows certificate context. A failed read, decoding or context creation
 * gives a null Certificate, with no word of which step failed.
 */
#include "core/download/pem_certificate_windows.h"

#include "core/system/text_file.h"

namespace palvenor {

Certificate LoadPemCertificate(const std::string& path) {
    std::string pem;
    if (!LoadText(path, pem).ok()) {
        return nullptr;
    }
    // The first call only reports how many bytes the decoded certificate takes; the second fills a
    // buffer of that size.
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                              nullptr, &size, nullptr, nullptr)) {
        return nullptr;
    }
    std::string der(size, '\0');
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                              reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr)) {
        return nullptr;
    }
    return Certificate(CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), size));
}

}  // namespace palvenor
