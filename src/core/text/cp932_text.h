// Byte-string operations on texts in code page 932. Every text inside the engine
// is such a byte string; positions are 1-based where noted.
#pragma once

#include <string>
#include <string_view>

namespace palvenor {

// True for the first byte of a double-byte character of code page 932.
inline bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Drops every leading and trailing byte of value 0x20 or below.
std::string Trim(std::string_view text);
// The same, as a view into text (no copy) for tests on a line.
std::string_view TrimView(std::string_view text);

// True when text starts with prefix, ASCII letters compared without regard to
// case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// 1-based position of the first occurrence of needle in text that starts on a
// character boundary; 0 when there is none or either text is empty.
int Pos(std::string_view needle, std::string_view text);

// Replaces every occurrence of pattern, compared without regard to ASCII letter
// case and only on character boundaries, left to right without overlap.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement);

// Part of a text: 1-based start, byte count, clipped to the text.
std::string Copy(std::string_view text, int start, int count);

// The whole text (after leading spaces) as a 32-bit signed integer, or fallback.
int StrToIntDef(std::string_view text, int fallback);

}  // namespace palvenor
