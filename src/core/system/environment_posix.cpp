/*
 * Reads variables through getenv, copying the text at once because a later change to the
 * environment may overwrite it.
 */
#include <cstdlib>

#include "core/system/environment.h"

namespace palvenor {

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// A variable set to nothing and an unset one look alike here.
std::string EnvironmentText(const char* name) {
    return EnvironmentValue(name).value_or(std::string());
}

}  // namespace palvenor
