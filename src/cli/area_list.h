// Turning the areas typed on the command line into the list indexes a run
// takes.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace palvenor::cli {

// "0,12,東京都23区,all": indexes, names as listed in the window, or "all".
// Gives the indexes ascending and without duplicates; an unknown or empty item
// fails with ErrorKind::kBadArgument, its detail saying which.
Result<std::vector<int>> ParseAreaList(const std::string& list);

}  // namespace palvenor::cli
