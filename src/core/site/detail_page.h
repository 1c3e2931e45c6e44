// The scan of a detail page, apart from fetching it: what the run, the
// benchmarks and the fuzz targets share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/site/record.h"

namespace palvenor {

// The cleaned form (CleanCell) of detail-page lines, remembered by line
// position from one page to the next: the label lines come from the site's
// template and are mostly byte for byte those of the page before, so a
// repeated line is compared instead of cleaned again. Bounded in size.
class CleanedLines {
public:
    const std::string& Get(size_t index, std::string_view line);

private:
    static constexpr size_t kMaxLines = 256;
    static constexpr size_t kMaxLineBytes = 256;
    struct Entry {
        std::string raw;
        std::string cleaned;
        bool valid = false;
    };
    std::vector<Entry> entries_;
    std::string scratch_;  // lines too long or too far down to remember
};

// The record of one detail page: every column from its labels but
// Column::PageUrl, which is the page's address; always the whole page.
// understood: at least one of the labels was on it.
struct DetailRecord {
    Record record;
    bool understood = false;
};

// Lines are cleaned through a cache kept across pages.
DetailRecord ScanDetailLines(const std::vector<std::string_view>& lines, std::string_view address,
                             CleanedLines& cleaned);

}  // namespace palvenor
