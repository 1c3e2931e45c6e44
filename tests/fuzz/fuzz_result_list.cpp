// Any page file read as a result list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ansi_text.h"
#include "core/page_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto lines =
        palvenor::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    palvenor::FindHitTotal(lines, [] { return false; });
    std::string office, serial;
    for (const std::string& line : lines) {
        if (palvenor::IsEntryLine(line)) {
            palvenor::ReadSerials(line, office, serial);
        }
    }
    return 0;
}
