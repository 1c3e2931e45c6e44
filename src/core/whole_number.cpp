/*
 * Reads a whole decimal number within the caller's inclusive range, from a string or an
 * environment variable, and gives nullopt for anything else.
 */
#include "core/whole_number.h"

#include <charconv>

#include "core/environment.h"

namespace palvenor {

std::optional<long long> ParseWholeNumber(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr must reach the end, so "12x" is refused; from_chars itself takes no leading space or
    // plus sign and reports overflow in ec.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> WholeNumberFromEnvironment(const char* name, long long min,
                                                    long long max) {
    const std::optional<std::string> text = EnvironmentValue(name);
    if (!text) {
        return std::nullopt;
    }
    return ParseWholeNumber(*text, min, max);
}

}  // namespace palvenor
