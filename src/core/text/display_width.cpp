#include "core/text/display_width.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/text/utf8.h"

namespace palvenor {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The wide (W) and full-width (F) blocks of East Asian Width that Japanese
// text uses, in ascending order. Half-width katakana (U+FF61-U+FF9F) stay
// narrow.
constexpr std::array<Range, 10> kWide = {{
    {0x1100, 0x115F},  // Hangul leading jamo
    {0x2E80, 0x303E},  // CJK radicals, symbols and punctuation
    {0x3041, 0x33FF},  // kana, CJK compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF00, 0xFF60},  // full-width forms
    {0xFFE0, 0xFFE6},  // full-width signs
}};

bool IsWide(char32_t cp) {
    if (cp >= 0x20000 && cp <= 0x3FFFD) {
        return true;  // CJK extensions B and beyond
    }
    const auto range =
        std::upper_bound(kWide.begin(), kWide.end(), cp,
                         [](char32_t value, const Range& r) { return value < r.first; });
    return range != kWide.begin() && cp <= std::prev(range)->last;
}

}  // namespace

size_t DisplayWidth(std::string_view utf8) {
    size_t width = 0;
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = Utf8CharLength(utf8, at);
        const bool whole = Utf8SequenceLength(static_cast<unsigned char>(utf8[at])) == length;
        width += whole && IsWide(Utf8CodePoint(utf8, at, length)) ? 2 : 1;
        at += length;
    }
    return width;
}

}  // namespace palvenor
