// Any page file read as a detail page.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/site/detail_page.h"
#include "core/text/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> lines;
    palvenor::SplitLineViews(std::string_view(reinterpret_cast<const char*>(data), size), lines);
    palvenor::CleanedLines cleaned;
    const palvenor::Record record =
        palvenor::ScanDetailLines(lines, "http://127.0.0.1/x", cleaned).record;
    // A value never spans lines: no line break may reach the CSV.
    for (const std::string& value : record) {
        if (value.find('\r') != std::string::npos || value.find('\n') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
