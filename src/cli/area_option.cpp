/*
 * Turns the typed areas into list indexes in steps: full-width forms become ASCII, the text is cut
 * at commas and trimmed, and each item is read as "all", a range, an index or a name. The indexes
 * gather in one vector, which is sorted out only at the end. The first item refused ends the parse
 * with a sentence for the user.
 */
#include "cli/area_option.h"

#include <array>
#include <string_view>
#include <utility>

#include "cli/area_suggestions.h"
#include "cli/cli_texts.h"
#include "core/base/whole_number.h"
#include "core/config/areas.h"

namespace palvenor::cli {

namespace {

// Full-width forms a Japanese keyboard gives, and the ASCII the list means.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kFullWidth = {{
    {"０", "0"},
    {"１", "1"},
    {"２", "2"},
    {"３", "3"},
    {"４", "4"},
    {"５", "5"},
    {"６", "6"},
    {"７", "7"},
    {"８", "8"},
    {"９", "9"},
    {"－", "-"},
    {"，", ","},
    {"、", ","},
    {"　", " "},
    {"〜", "-"},
    {"～", "-"},
}};

// Tries the table at each position and copies a byte that starts no entry as it is. In UTF-8 an
// entry cannot match from the middle of another character, so other multi-byte characters pass
// through whole.
std::string ToHalfWidth(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [wide, narrow] : kFullWidth) {
            if (std::string_view(text).substr(at, wide.size()) == wide) {
                plain += narrow;
                at += wide.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            plain += text[at++];
        }
    }
    return plain;
}

// Text of spaces alone comes back empty, which AddItem refuses like a missing item.
std::string_view TrimSpaces(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// An index written in digits, or -1.
int ParseIndex(std::string_view item) {
    if (!AllDigits(item)) {
        return -1;
    }
    return static_cast<int>(ParseWholeNumber(std::string(item), 0, kAreaCount - 1).value_or(-1));
}

Error Refused(std::string sentence) {
    return Error{ErrorKind::kBadArgument, std::move(sentence), {}};
}

// The name, the areas it may have meant, and where the list is. Only
// suggested: a run never guesses which area was meant.
Error UnknownName(const std::string& item) {
    std::string sentence = text::kUnknownArea + item;
    std::string candidates;
    for (const int area : SuggestAreas(item)) {
        candidates += candidates.empty() ? "" : ", ";
        candidates += AreaNames[area];
    }
    if (!candidates.empty()) {
        sentence += "\n" + std::string(text::kAreaCandidates) + candidates;
    }
    return Refused(sentence + "\n" + text::kSeeListAreas);
}

// "3-7": both ends included, the smaller first.
Status AddRange(std::string_view item, size_t dash, std::vector<int>& areas) {
    const int first = ParseIndex(TrimSpaces(item.substr(0, dash)));
    const int last = ParseIndex(TrimSpaces(item.substr(dash + 1)));
    // An empty end counts as -1, so "3-" is refused. So is "3-5-7": the cut is at the first
    // hyphen, and "5-7" is no index. Equal ends, as in "3-3", give one area.
    if (first < 0 || last < 0 || first > last) {
        return Refused(text::kBadAreaRange + std::string(item));
    }
    for (int i = first; i <= last; ++i) {
        areas.push_back(i);
    }
    return {};
}

Status AddItem(std::string_view item, const std::string& whole, std::vector<int>& areas) {
    if (item.empty()) {
        return Refused(text::kEmptyArea + whole);
    }
    if (item == "all") {
        for (int i = 0; i < kAreaCount; ++i) {
            areas.push_back(i);
        }
        return {};
    }
    // A hyphen anywhere past the start makes the item a range, so such an item never reaches the
    // name lookup. With the hyphen in front, as in "-3", it is looked up as a name.
    if (const size_t dash = item.find('-'); dash != std::string_view::npos && dash > 0) {
        return AddRange(item, dash, areas);
    }
    const int index = AllDigits(item) ? ParseIndex(item) : FindAreaByName(std::string(item));
    if (index < 0) {
        // A number out of range gets no suggestions; those are for names.
        return AllDigits(item) ? Refused(text::kUnknownArea + std::string(item))
                               : UnknownName(std::string(item));
    }
    areas.push_back(index);
    return {};
}

}  // namespace

Result<std::vector<int>> ParseAreaList(const std::string& list) {
    // Kept for the whole loop because the items are views into it. AddItem still gets the original
    // list, so that the message for an empty item quotes what was typed.
    const std::string plain = ToHalfWidth(list);
    std::vector<int> areas;
    size_t start = 0;
    while (true) {
        const size_t comma = plain.find(',', start);
        const std::string_view item =
            TrimSpaces(std::string_view(plain).substr(start, comma - start));
        if (Status added = AddItem(item, list, areas); !added.ok()) {
            return added.error();
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    // Overlaps are settled here: "5,3-5" gathers 5, 3, 4, 5 and gives 3, 4, 5.
    return InListOrder(std::move(areas));
}

}  // namespace palvenor::cli
