// The scan of an area's result list, apart from fetching it: what the run,
// the benchmarks and the fuzz targets share.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace palvenor {

// Polled between lines; true ends the scan early.
using StopCheck = std::function<bool()>;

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
    int AnnouncedCount() const { return announced_count_; }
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
    int announced_count_ = 0;
    std::vector<ListEntry> entries_;
};

}  // namespace palvenor
