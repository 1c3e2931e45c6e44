#include "cli/area_suggestions.h"

#include <algorithm>
#include <string_view>

#include "core/config/areas.h"
#include "core/text/utf8.h"

namespace palvenor::cli {

namespace {

// The text cut into its characters; a byte that begins none is one on its
// own, so that any text can be compared.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8CharLength(text, at);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// The fewest insertions, deletions and replacements of characters that turn
// typed into some beginning of name (the whole name included).
size_t DistanceToAStart(const std::vector<std::string_view>& typed,
                        const std::vector<std::string_view>& name) {
    // One row per character typed; column j stands for name's first j
    // characters.
    std::vector<size_t> row(name.size() + 1);
    for (size_t j = 0; j < row.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 0; i < typed.size(); ++i) {
        std::vector<size_t> next(name.size() + 1);
        next[0] = i + 1;
        for (size_t j = 0; j < name.size(); ++j) {
            const size_t replace = row[j] + (typed[i] == name[j] ? 0 : 1);
            next[j + 1] = std::min({replace, row[j + 1] + 1, next[j] + 1});
        }
        row = std::move(next);
    }
    return *std::min_element(row.begin(), row.end());
}

// One character of two is no typing slip: two are matched only as typed.
size_t EditsAllowed(size_t typed_length) {
    if (typed_length <= 2) {
        return 0;
    }
    return typed_length <= 4 ? 1 : 2;
}

}  // namespace

std::vector<int> SuggestAreas(const std::string& name) {
    const std::vector<std::string_view> typed = Characters(name);
    std::vector<int> areas;
    if (typed.empty()) {
        return areas;
    }
    const size_t allowed = EditsAllowed(typed.size());
    for (int i = 0; i < kAreaCount; ++i) {
        if (DistanceToAStart(typed, Characters(AreaNames[i])) <= allowed) {
            areas.push_back(i);
        }
    }
    return areas;
}

}  // namespace palvenor::cli
