/*
 * Builds cell values that stay in UTF-8. CleanUtf8Cell trims a line, lets WellFormed copy it into
 * the caller's buffer, then strips tags and trims again inside that same buffer, so the later
 * steps allocate nothing new. Tags are removed only after decoding, because the byte search for
 * '<' and '>' relies on well-formed text. The other functions work on values by themselves and
 * walk them by whole characters or by matches.
 */
#include "core/text/utf8_cell.h"

#include <cstdint>
#include <cstring>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/utf8.h"
#include "core/text/utf8_decode.h"

namespace palvenor {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
// The top bit of each of eight bytes: a word that gives zero under this mask holds ASCII only,
// whatever the byte order.
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// utf8 into out with every ill-formed byte replaced; false when a sequence is
// cut short, which empties the value.
bool WellFormed(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        // Markup is mostly ASCII: look at it eight bytes at a time.
        size_t run = at;
        uint64_t word;
        // The size test must come first, so that memcpy never reads past the end; memcpy also
        // allows a start that is not aligned.
        while (run + sizeof word <= utf8.size() &&
               (std::memcpy(&word, utf8.data() + run, sizeof word), (word & kHighBits) == 0)) {
            run += sizeof word;
        }
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) {
            ++run;
        }
        out.append(utf8.substr(at, run - at));
        at = run;
        if (at == utf8.size()) {
            break;
        }
        const Decoded decoded = DecodeAt(utf8, at);
        // A broken sequence has length 0, so returning here also keeps the loop from standing
        // still. An invalid one has its real length: C0 80 becomes one U+FFFD and at moves by two.
        if (decoded.step == Step::kBroken) {
            out.clear();
            return false;
        }
        if (decoded.step == Step::kInvalid) {
            out += kReplacement;
        } else {
            out.append(utf8.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    return true;
}

// No byte of a multi-byte UTF-8 character is '<' or '>', so the tags are
// found byte by byte.
void StripUtf8TagsInPlace(std::string& text) {
    // kept is where to write and from where to read, in one buffer. For "a<b>c", "a" stays, from
    // becomes 4, "c" moves to index 1 and the size becomes 2.
    size_t kept = 0;
    size_t from = 0;
    for (;;) {
        const size_t open = text.find('<', from);
        // A '<' with no '>' after it is no tag: the loop ends and the rest is kept as text.
        const size_t close = open == std::string::npos ? open : text.find('>', open + 1);
        if (close == std::string::npos) {
            break;
        }
        std::memmove(text.data() + kept, text.data() + from, open - from);
        kept += open - from;
        from = close + 1;
    }
    std::memmove(text.data() + kept, text.data() + from, text.size() - from);
    text.resize(kept + text.size() - from);
}

// The ASCII form of a full-width character, or 0 when it keeps its width.
char NarrowForm(char32_t code_point) {
    if (code_point >= 0xFF10 && code_point <= 0xFF19) {
        return static_cast<char>('0' + (code_point - 0xFF10));
    }
    switch (code_point) {
        case 0x3000:
            return ' ';
        case 0xFF0D:
        case 0x2010:
            return '-';
        case 0xFF08:
            return '(';
        case 0xFF09:
            return ')';
        default:
            return 0;
    }
}

}  // namespace

std::string CleanUtf8Cell(std::string_view line) {
    std::string cell;
    CleanUtf8Cell(line, cell);
    return cell;
}

void CleanUtf8Cell(std::string_view line, std::string& cell) {
    // line must not point into cell, which WellFormed clears first. On false the cell is already
    // empty.
    if (!WellFormed(TrimView(line), cell)) {
        return;
    }
    StripUtf8TagsInPlace(cell);
    const std::string_view trimmed = TrimView(cell);
    // trimmed is a view into cell, so the offset is taken before cell changes; the tail is cut
    // before the front, while lead still fits.
    const size_t lead = static_cast<size_t>(trimmed.data() - cell.data());
    cell.resize(lead + trimmed.size());
    cell.erase(0, lead);
}

std::string NormalizeWidth(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = Utf8CharLength(utf8, at);
        // Every character NarrowForm maps takes three bytes in UTF-8, so other lengths need no
        // decoding. U+FF15 gives '0' + 5, which is '5'.
        const char narrow = length == 3 ? NarrowForm(Utf8CodePoint(utf8, at, length)) : 0;
        if (narrow != 0) {
            out.push_back(narrow);
        } else {
            out.append(utf8.substr(at, length));
        }
        at += length;
    }
    return out;
}

std::string RemoveAll(std::string_view utf8, std::string_view pattern) {
    std::string out;
    out.reserve(utf8.size());
    // The search goes on behind each match, so text joined by a removal is not matched again: "ab"
    // taken out of "aabb" leaves "ab". pattern must not be empty, as it would be found at 0
    // without end.
    for (size_t found = utf8.find(pattern); found != std::string_view::npos;
         found = utf8.find(pattern)) {
        out.append(utf8.substr(0, found));
        utf8.remove_prefix(found + pattern.size());
    }
    out.append(utf8);
    return out;
}

size_t Cp932Prefix(std::string_view utf8, size_t cp932_bytes) {
    size_t at = 0;
    size_t taken = 0;
    while (at < utf8.size()) {
        const size_t length = Utf8CharLength(utf8, at);
        const size_t width = static_cast<size_t>(Cp932Width(Utf8CodePoint(utf8, at, length)));
        // With a limit of 5 and characters of width 2, two are taken and the third, which would
        // make 6, stops the loop; the result counts UTF-8 bytes, not widths.
        if (taken + width > cp932_bytes) {
            break;
        }
        taken += width;
        at += length;
    }
    return at;
}

}  // namespace palvenor
