// Turning the user's area choice (command line or settings value) into the
// list indexes a run takes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace palvenor::cli {

// "0,12,東京都23区,all": indexes, names as listed in the window, or "all".
// Returns the indexes ascending and without duplicates; on an unknown or empty
// item returns nullopt and sets *error.
std::optional<std::vector<int>> ParseAreaList(const std::string& list, std::string* error);

// The settings value "Area": character i is '1' when area i is ticked.
std::vector<int> AreasFromSettingsValue(const std::string& value);

}  // namespace palvenor::cli
