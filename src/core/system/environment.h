// The process environment, read as UTF-8 on every system.
#pragma once

#include <optional>
#include <string>

namespace palvenor {

// The variable's value; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);
// The value, or an empty text when it is not set.
std::string EnvironmentText(const char* name);
// A whole number (ParseWholeNumber) from the variable; nothing when it is
// not set or not such a number.
std::optional<long long> WholeNumberFromEnvironment(const char* name, long long min, long long max);

}  // namespace palvenor
