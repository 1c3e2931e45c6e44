#include "core/text/text_clean.h"

#include <cstring>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"

namespace palvenor {
namespace {

// Index of the first '<' at or after from, stepping over double-byte characters
// as units; npos when there is none.
size_t FindTagStart(std::string_view text, size_t from) {
    for (size_t at = from; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '<') {
            return at;
        }
        if (IsLeadByte(byte)) {
            ++at;
        }
    }
    return std::string_view::npos;
}

struct WidthReplacement {
    char lead;
    char trail;
    char ascii;
};

// The full-width characters that become ASCII, in code page 932.
constexpr WidthReplacement kWidthReplacements[] = {
    {'\x81', '\x40', ' '}, {'\x81', '\x7C', '-'}, {'\x81', '\x5D', '-'}, {'\x81', '\x69', '('},
    {'\x81', '\x6A', ')'}, {'\x82', '\x50', '1'}, {'\x82', '\x51', '2'}, {'\x82', '\x52', '3'},
    {'\x82', '\x53', '4'}, {'\x82', '\x54', '5'}, {'\x82', '\x55', '6'}, {'\x82', '\x56', '7'},
    {'\x82', '\x57', '8'}, {'\x82', '\x58', '9'}, {'\x82', '\x4F', '0'},
};

// The ASCII form of the double-byte character lead/trail, or 0 when it keeps
// its width.
char NarrowForm(char lead, char trail) {
    for (const WidthReplacement& entry : kWidthReplacements) {
        if (entry.lead == lead && entry.trail == trail) {
            return entry.ascii;
        }
    }
    return 0;
}

}  // namespace

namespace {

// Removes the tags of text in place: what is kept moves left over the tags.
void StripTagsInPlace(std::string& text) {
    const std::string_view view(text);
    char* data = text.data();
    size_t from = 0;
    size_t kept = 0;
    for (;;) {
        const size_t open = FindTagStart(view, from);
        const size_t close = open == std::string_view::npos ? open : view.find('>', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        std::memmove(data + kept, data + from, open - from);
        kept += open - from;
        from = close + 1;
    }
    std::memmove(data + kept, data + from, text.size() - from);
    text.resize(kept + text.size() - from);
}

}  // namespace

std::string StripTags(std::string_view text) {
    std::string out(text);
    StripTagsInPlace(out);
    return out;
}

// One pass over the characters gives the same text as replacing the table's
// entries one after the other: each replaced unit is a whole character that
// becomes one ASCII byte, so no boundary moves, and no ASCII result can form
// part of a later entry (all of them start with a lead byte).
std::string NormalizeWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char byte = text[at];
        if (!IsLeadByte(static_cast<unsigned char>(byte)) || at + 1 == text.size()) {
            out.push_back(byte);
            continue;
        }
        const char trail = text[++at];
        const char narrow = NarrowForm(byte, trail);
        if (narrow != 0) {
            out.push_back(narrow);
        } else {
            out.push_back(byte);
            out.push_back(trail);
        }
    }
    return out;
}

std::string CleanCell(std::string_view utf8_line) {
    std::string cell;
    CleanCell(utf8_line, cell);
    return cell;
}

void CleanCell(std::string_view utf8_line, std::string& cell) {
    Utf8ToCp932(TrimView(utf8_line), cell);
    StripTagsInPlace(cell);
    const std::string_view trimmed = TrimView(cell);
    const size_t lead = static_cast<size_t>(trimmed.data() - cell.data());
    cell.resize(lead + trimmed.size());
    cell.erase(0, lead);
}

void SplitText(std::string_view text, std::string_view delimiter,
               std::vector<std::string>& fields) {
    size_t current = 1;
    while (current <= text.size()) {
        const std::string_view rest = text.substr(current - 1);
        const int found = Pos(delimiter, rest);
        if (found == 0) {
            fields.emplace_back(rest);
            return;
        }
        if (found > 1) {
            fields.emplace_back(rest.substr(0, static_cast<size_t>(found) - 1));
        }
        current += static_cast<size_t>(found) - 1 + delimiter.size();
    }
}

}  // namespace palvenor
