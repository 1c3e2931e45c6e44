// The proxy of the user's Internet settings, as WinHTTP finds it.
#pragma once

#include <optional>
#include <string>

#include "core/download/proxy.h"

namespace palvenor {

// The proxy for url: the one a configuration script or automatic detection
// names (the script fetched with the signed-in user's credentials when its
// server asks), else the fixed proxy unless its bypass list names the host;
// nullopt: directly.
std::optional<ProxyServer> SystemProxyFor(const std::string& url);

}  // namespace palvenor
