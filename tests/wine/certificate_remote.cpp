// The stand-in's certificate for the Windows tests, made by the page host on
// the Linux side (OpenSSL is built for Linux only).
#include <fstream>

#include "page_host_call.h"
#include "standin/certificate.h"
#include "standin_wire.h"

namespace palvenor::standin {

namespace {

bool WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out << bytes);
}

}  // namespace

bool MakeSelfSignedCertificate(const std::string& cert_path, const std::string& key_path) {
    const test::HostAnswer made = test::CallPageHost(L"POST", "/certificates");
    std::string cert_pem, key_pem;
    return made.status == 200 && test::ParsePemPair(made.body, cert_pem, key_pem) &&
           WriteAll(cert_path, cert_pem) && WriteAll(key_path, key_pem);
}

}  // namespace palvenor::standin
