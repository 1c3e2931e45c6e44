// The scan of a detail page, apart from fetching it: what the run, the
// benchmarks and the fuzz targets share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/site/record.h"

namespace palvenor {

// A detail-page line cleaned: its value in UTF-8 (CleanUtf8Cell), and that
// value in code page 932, the form the labels are compared in so that a page
// is read as the Shift-JIS file has always read it.
struct CleanedLine {
    std::string value;
    std::string cp932;
};

// Cleaned lines remembered by line position from one page to the next: the
// label lines come from the site's template and are mostly byte for byte
// those of the page before, so a repeated line is compared instead of
// cleaned again. Bounded in size.
class CleanedLines {
public:
    const CleanedLine& Get(size_t index, std::string_view line);

private:
    static constexpr size_t kMaxLines = 256;
    static constexpr size_t kMaxLineBytes = 256;
    struct Entry {
        std::string raw;
        CleanedLine cleaned;
        bool valid = false;
    };
    std::vector<Entry> entries_;
    CleanedLine scratch_;  // lines too long or too far down to remember
};

// The record of one detail page, in UTF-8: every column from its labels but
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
