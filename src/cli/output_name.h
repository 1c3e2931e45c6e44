// The name the result file gets, as the window's save step makes it.
#pragma once

#include <string>

namespace palvenor::cli {

// Appends ".csv" unless the last path component already ends in ".csv" in any
// letter case ("data.txt" becomes "data.txt.csv", "data.CSV" stays).
std::string WithCsvExtension(const std::string& path);

}  // namespace palvenor::cli
