// The proxy the pages go through: none (the site directly, unless the user
// chooses otherwise), the system's, or one named by its address. A user name
// and password travel with the address for the run only: whatever a person
// reads names the proxy by Shown(), without them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace palvenor {

struct ProxyServer {
    std::string host;  // a name or an IPv4 address, or an IPv6 one in brackets
    int port = 0;
    std::string user;  // percent-decoded; empty: none
    std::string password;

    // "http://host:port".
    std::string Shown() const;
    bool HasCredentials() const { return !user.empty() || !password.empty(); }
};

enum class ProxyMode { kDirect, kSystem, kNamed };

struct ProxyChoice {
    ProxyMode mode = ProxyMode::kDirect;
    ProxyServer server;  // kNamed only
};

// "http://[user[:password]@]host[:port][/]"; without a scheme it is read as
// http, without a port as 80. Fails with ErrorKind::kBadArgument, its detail
// the value with any user and password left out.
Result<ProxyServer> ParseProxyServer(std::string_view text);

// Empty or "none": direct; "system": the system's settings; otherwise an
// address as ParseProxyServer reads it.
Result<ProxyChoice> ParseProxyChoice(std::string_view text);

// A variable of the environment by name; empty when unset.
using EnvironmentLookup = std::function<std::string(const char*)>;

// The proxy the environment gives for url: https_proxy (or HTTPS_PROXY) for
// an https address, http_proxy for an http one (never HTTP_PROXY, which a
// web server's scripts take from a request header), else all_proxy (or
// ALL_PROXY); nullopt when none is set, it cannot be read, or no_proxy (or
// NO_PROXY) names the host: "*", a host, or a domain whose subdomains go
// direct too ("example.com" and ".example.com" alike).
std::optional<ProxyServer> EnvironmentProxyFor(const std::string& url,
                                               const EnvironmentLookup& lookup);

// Whether the user has a proxy set up for this system: on Windows a fixed
// proxy, a configuration script or automatic detection in the Internet
// settings; elsewhere one of the proxy variables of the environment.
bool SystemProxyConfigured();

// Whether a site lost this way, on a direct connection, may be reachable
// through a proxy: the connection or the name look-up failed, or nothing
// answered in time. A certificate that cannot be trusted or an answer of
// the site's own is no matter of the way out.
bool ProxyMightReach(const Error& site_lost);

}  // namespace palvenor
