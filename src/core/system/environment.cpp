/*
 * Reads a variable as a whole number within bounds; an unset variable and an unusable text both
 * give nothing, so callers cannot tell them apart.
 */
#include "core/system/environment.h"

#include "core/base/whole_number.h"

namespace palvenor {

std::optional<long long> WholeNumberFromEnvironment(const char* name, long long min,
                                                    long long max) {
    const std::optional<std::string> text = EnvironmentValue(name);
    if (!text) {
        return std::nullopt;
    }
    return ParseWholeNumber(*text, min, max);
}

}  // namespace palvenor
