// The code page 932 form of every BMP code point, as the system's own table
// gives it: one seam between the shared UTF-8 decoding and each platform.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace palvenor {

// A BMP code point's code page 932 form as one number: values up to 0xFF are
// one byte, larger ones are lead byte * 256 + trail byte. No double-byte code
// has a lead byte of 0, so the two ranges cannot be confused.
using AnsiCode = std::uint16_t;
inline constexpr AnsiCode kQuestionMark = 0x3F;
inline constexpr char32_t kBmpSize = 0x10000;
using CodeTable = std::array<AnsiCode, kBmpSize>;

inline bool IsSurrogate(char32_t code_point) {
    return code_point >= 0xD800 && code_point <= 0xDFFF;
}

// The table of Windows' WideCharToMultiByte(932) with its best-fit forms: the
// table the output format was defined by. ASCII maps to itself, surrogates
// and characters without a form to "?".
std::unique_ptr<CodeTable> BuildCodeTable();

}  // namespace palvenor
