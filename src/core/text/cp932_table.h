// The code page 932 form of every BMP code point, as the system's own table
// gives it: one seam between the shared UTF-8 decoding and each platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace palvenor {

// A BMP code point's code page 932 form as one number: values up to 0xFF are
// one byte, larger ones are lead byte * 256 + trail byte. No double-byte code
// has a lead byte of 0, so the two ranges cannot be confused.
using Cp932Code = std::uint16_t;
inline constexpr Cp932Code kQuestionMark = 0x3F;
inline constexpr char32_t kBmpSize = 0x10000;
using CodeTable = std::array<Cp932Code, kBmpSize>;

inline bool IsSurrogate(char32_t code_point) {
    return code_point >= 0xD800 && code_point <= 0xDFFF;
}

// The form of one code point that is neither ASCII nor a surrogate, as
// Windows' WideCharToMultiByte(932) gives it with its best-fit forms (the
// table the output format was defined by), or "?" when it has none.
using SystemForm = std::function<Cp932Code(char32_t)>;

// The platform's way to that form, opened once for a whole table.
SystemForm OpenSystemForm();

// Every BMP code point: ASCII maps to itself, surrogates to "?", the rest as
// OpenSystemForm gives it.
std::unique_ptr<CodeTable> BuildCodeTable();

}  // namespace palvenor
