// Reads stand-in pages with the engine's own scanners, as a run reads them.
#pragma once

#include <string_view>
#include <vector>

#include "core/site/detail_page.h"
#include "core/site/record.h"
#include "core/site/result_list.h"
#include "core/text/lines.h"

namespace palvenor::standin::test {

struct ListRead {
    int entries_announced = 0;  // 0 also when the page has no list at all
    std::vector<ListEntry> entries;
};

inline ListRead ReadList(std::string_view page) {
    std::vector<std::string_view> lines;
    SplitLineViews(page, lines);
    const StopCheck never = [] { return false; };
    ResultListReader reader(never);
    for (std::string_view line : lines) {
        reader.AddLine(line);
    }
    return {reader.AnnouncedCount(), reader.Entries()};
}

inline Record ReadDetail(std::string_view page, std::string_view address) {
    std::vector<std::string_view> lines;
    SplitLineViews(page, lines);
    CleanedLines cleaned;
    return ScanDetailLines(lines, address, cleaned).record;
}

}  // namespace palvenor::standin::test
