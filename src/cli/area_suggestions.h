// The areas a mistyped name may have meant, for the message that refuses it.
#pragma once

#include <string>
#include <vector>

namespace palvenor::cli {

// The list indexes, ascending, of the areas whose names begin with name, or
// with a text a few characters away from it: one edit for a name of three or
// four characters, two for a longer one. One or two characters are matched
// only as typed: one edit away from them are names that share nothing with
// what was meant.
std::vector<int> SuggestAreas(const std::string& name);

}  // namespace palvenor::cli
