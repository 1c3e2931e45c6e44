// Any page file read as a result list.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/site/result_list.h"
#include "core/text/lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> lines;
    palvenor::SplitLineViews(std::string_view(reinterpret_cast<const char*>(data), size), lines);
    const palvenor::StopCheck never = [] { return false; };
    palvenor::ResultListReader reader(never);
    for (std::string_view line : lines) {
        reader.AddLine(line);
    }
    // Every entry comes from a line of its own.
    if (reader.Entries().size() > lines.size()) {
        __builtin_trap();
    }
    return 0;
}
