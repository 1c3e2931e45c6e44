/*
 * Reads bounded integers through std::from_chars, which ignores the locale.
 */
#include "core/base/whole_number.h"

#include <charconv>

namespace palvenor {

std::optional<long long> ParseWholeNumber(std::string_view text, long long min, long long max) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // For "12x" from_chars succeeds but stops at the x, so ptr falls short of end.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace palvenor
