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

// One entry line of a result list: its two identifiers, empty when missing.
struct ListEntry {
    std::string office_serial;
    std::string serial;

    bool operator==(const ListEntry&) const = default;
};

// Reads a result list line by line, keeping only what the walk over its
// entries needs: the announced count and each entry line's identifiers. A
// list of thousands of entries is never held whole.
class ResultListReader {
public:
    explicit ResultListReader(const StopCheck& stop) : stop_(stop) {}

    void AddLine(std::string_view line);

    // The number of entries announced on the line before the first marker
    // line: 0 when none is announced, -1 when the count is not a number.
    int HitTotal() const { return hit_total_; }
    // Whether a marker line came: a list without one is not in the form the
    // scan knows.
    bool FoundMarker() const { return found_marker_; }
    const std::vector<ListEntry>& Entries() const { return entries_; }

private:
    const StopCheck& stop_;
    bool counting_ = true;
    bool has_previous_ = false;
    bool found_marker_ = false;
    std::string previous_;
    int hit_total_ = 0;
    std::vector<ListEntry> entries_;
};

}  // namespace palvenor
