// The system's proxy here is the one the environment names.
#include "core/download/proxy.h"
#include "core/system/environment.h"

namespace palvenor {

bool SystemProxyConfigured() {
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"}) {
        if (!EnvironmentText(name).empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace palvenor
