// The name the result file gets: the window's save step and the command line
// both make it so.
#pragma once

#include <string>

namespace palvenor {

// Appends ".csv" unless the last path component already ends in ".csv" in any
// letter case ("data.txt" becomes "data.txt.csv", "data.CSV" stays).
std::string WithCsvExtension(const std::string& path);

}  // namespace palvenor
