/*
 * Cuts the typed list at its commas and appends each item's indexes to one vector, which is put in
 * list order at the end. The first item refused ends the parse, and the indexes gathered so far
 * are dropped. No spaces are trimmed here.
 */
#include "cli/area_list.h"

#include <utility>

#include "cli/cli_texts.h"
#include "core/areas.h"
#include "core/whole_number.h"

namespace palvenor::cli {

namespace {

// An index written in digits, or -1.
int ParseIndex(const std::string& item) {
    return static_cast<int>(ParseWholeNumber(item, 0, kAreaCount - 1).value_or(-1));
}

Status AddItem(const std::string& item, const std::string& whole, std::vector<int>& areas) {
    if (item.empty()) {
        return Error{ErrorKind::kBadArgument, text::kEmptyArea + whole, {}};
    }
    if (item == "all") {
        for (int i = 0; i < kAreaCount; ++i) {
            areas.push_back(i);
        }
        return {};
    }
    // An item of digits alone is not looked up as a name, so a number out of range is refused as
    // unknown.
    const bool digits = item.find_first_not_of("0123456789") == std::string::npos;
    const int index = digits ? ParseIndex(item) : FindAreaByName(item);
    if (index < 0) {
        return Error{ErrorKind::kBadArgument, text::kUnknownArea + item, {}};
    }
    areas.push_back(index);
    return {};
}

}  // namespace

Result<std::vector<int>> ParseAreaList(const std::string& list) {
    std::vector<int> areas;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma - start);
        if (Status added = AddItem(item, list, areas); !added.ok()) {
            return added.error();
        }
        // The end is tested after the item is added, so "0," still yields an empty last item and
        // is refused.
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return InListOrder(std::move(areas));
}

}  // namespace palvenor::cli
