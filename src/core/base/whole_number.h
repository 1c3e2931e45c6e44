// Whole numbers typed by people: command-line values and test settings in
// the environment.
#pragma once

#include <optional>
#include <string_view>

namespace palvenor {

// The number when the whole text is decimal digits (a leading minus allowed)
// and the value lies within [min, max]; nothing for anything else: spaces,
// a plus sign, units, or a value too large to hold.
std::optional<long long> ParseWholeNumber(std::string_view text, long long min, long long max);

}  // namespace palvenor
