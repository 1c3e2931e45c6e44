#include <cstdlib>

#include "core/system/environment.h"
#include "core/text/wide_text.h"

namespace palvenor {

// getenv gives the ANSI code page's form, which loses every character of a
// folder name outside it.
std::optional<std::string> EnvironmentValue(const char* name) {
    const wchar_t* value = _wgetenv(Widen(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return Narrow(value);
}

std::string EnvironmentText(const char* name) {
    return EnvironmentValue(name).value_or(std::string());
}

}  // namespace palvenor
