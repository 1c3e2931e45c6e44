// The scans of a loaded page, apart from fetching it: what the run, the
// benchmarks and the fuzz targets share.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result_file.h"

namespace palvenor {

// Polled between lines; true ends the scan early.
using StopCheck = std::function<bool()>;

// The record of one detail page: columns 0 to 14 from its labels, column 15
// the page's address. A stop ends the scan with what was found so far.
Record ScanDetailLines(const std::vector<std::string>& lines, std::string_view address,
                       const StopCheck& stop);

// The number of entries a result list announces: 0 when it announces none,
// -1 when the count is not a number.
int FindHitTotal(const std::vector<std::string>& lines, const StopCheck& stop);

// An entry line of a result list, and its two identifiers (empty when missing).
bool IsEntryLine(const std::string& line);
void ReadSerials(const std::string& line, std::string& office_serial, std::string& serial);

}  // namespace palvenor
