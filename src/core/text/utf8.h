// UTF-8 sequences as the engine and the command line read them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace palvenor {

// Bytes of the UTF-8 sequence that lead begins, by its bit pattern: 0xxxxxxx
// one, 110xxxxx two, 1110xxxx three, 11110xxx four; 0 for a byte that cannot
// begin one (a continuation byte 10xxxxxx, or 0xF8 to 0xFF).
constexpr size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead < 0xC0 || lead >= 0xF8) {
        return 0;
    }
    if (lead < 0xE0) {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

// Bytes of the character at `at`, cut to the text; a byte that begins no
// sequence stands alone.
inline size_t Utf8CharLength(std::string_view text, size_t at) {
    const size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[at]));
    return std::min(std::max<size_t>(length, 1), text.size() - at);
}

// The code point of the character of `length` bytes at `at`.
inline char32_t Utf8CodePoint(std::string_view text, size_t at, size_t length) {
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(text[at]) & kLeadMask[length];
    for (size_t i = 1; i < length; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return cp;
}

// Appends the code point's UTF-8 sequence; cp is a character (at most
// U+10FFFF, no surrogate).
inline void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    const int length = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[length] | (cp >> (6 * (length - 1))));
    for (int i = length - 2; i >= 0; --i) {
        out += static_cast<char>(0x80 | ((cp >> (6 * i)) & 0x3F));
    }
}

// Columns a character takes in a terminal or a box of the window's font: two
// for everything from the Hangul Jamo block on, except the half-width forms.
constexpr int CharColumns(char32_t cp) {
    return cp < 0x1100 || (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2;
}

}  // namespace palvenor
