// The stand-in site's settings as text, for the page host and the Windows
// tests that ask it for sites: one "key value" a line. The two sides share no
// files, so a certificate and its key travel as their PEM text.
#pragma once

#include <string>

#include "standin/standin_site.h"

namespace palvenor::test {

struct SiteRequest {
    standin::Options options;       // cert_file and key_file unused
    std::string cert_pem, key_pem;  // TLS when both are set
};

std::string SiteRequestText(const SiteRequest& request);
SiteRequest ParseSiteRequest(const std::string& text);

std::string FaultRuleText(const standin::FaultRule& rule);
standin::FaultRule ParseFaultRule(const std::string& text);

// Two lines: the certificate's PEM and the key's, each as hex.
std::string PemPairText(const std::string& cert_pem, const std::string& key_pem);
bool ParsePemPair(const std::string& text, std::string& cert_pem, std::string& key_pem);

}  // namespace palvenor::test
