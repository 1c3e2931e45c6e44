/*
 * Turns page lines into code page 932 cells and splits texts into fields. CleanCell converts
 * before it strips tags, so the tag search steps by double-byte characters, not UTF-8 sequences.
 * Stripping and the final trim both work inside the caller's buffer.
 */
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

// Removes the tags of text in place: what is kept moves left over the tags.
void StripTagsInPlace(std::string& text) {
    const std::string_view view(text);
    char* data = text.data();
    size_t from = 0;
    size_t kept = 0;
    for (;;) {
        const size_t open = FindTagStart(view, from);
        // An opening without a '>' ends the loop and stays as text: "a<b>c<d" becomes "ac<d".
        const size_t close = open == std::string_view::npos ? open : view.find('>', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        // The ranges may overlap, hence memmove. kept never passes from, so the bytes still to be
        // searched are unchanged.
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

std::string CleanCell(std::string_view utf8_line) {
    std::string cell;
    CleanCell(utf8_line, cell);
    return cell;
}

void CleanCell(std::string_view utf8_line, std::string& cell) {
    Utf8ToCp932(TrimView(utf8_line), cell);
    StripTagsInPlace(cell);
    // Removing tags can bare new outer blanks: "<td> 5 </td>" leaves " 5 ".
    const std::string_view trimmed = TrimView(cell);
    const size_t lead = static_cast<size_t>(trimmed.data() - cell.data());
    cell.resize(lead + trimmed.size());
    cell.erase(0, lead);
}

// Pos counts from 1 within rest, so current is 1-based too. For "a,,b" it goes 1, 3, 4: "a" is
// added, the empty field skipped, then "b" added as the remainder. An empty delimiter is never
// found, which makes the whole text one field.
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
