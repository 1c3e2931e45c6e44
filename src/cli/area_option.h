// Turning the areas typed on the command line into the list indexes a run
// takes.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"

namespace palvenor::cli {

// "0,12,東京都23区,all,3-7": indexes, names as listed in the window, "all",
// or ranges of indexes; full-width digits, hyphens and commas count as their
// ASCII forms, and spaces around an item are ignored. Gives the indexes
// ascending and without duplicates; an unknown or empty item fails with
// ErrorKind::kBadArgument, its detail saying which (for an unknown name, also
// the areas it may have meant and where the whole list is).
Result<std::vector<int>> ParseAreaList(const std::string& list);

}  // namespace palvenor::cli
