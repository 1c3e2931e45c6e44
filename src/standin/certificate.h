// A certificate for serving the stand-in site over TLS on the loopback.
#pragma once

#include <string>

namespace palvenor::standin {

// Writes a new self-signed certificate (PEM, for 127.0.0.1 and localhost,
// valid from yesterday for ten years, usable as its own trust anchor) and its
// private key (PEM, unencrypted, owner-only). False when either file cannot
// be made.
bool MakeSelfSignedCertificate(const std::string& cert_path, const std::string& key_path);

}  // namespace palvenor::standin
