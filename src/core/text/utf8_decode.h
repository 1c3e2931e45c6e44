// UTF-8 decoding as the conversion to code page 932 and the cleaning of
// UTF-8 cells both read it, so that the two agree on every ill-formed text.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text/utf8.h"

namespace palvenor {

// UTF-8 decoding; the lead byte fixes the sequence length (Utf8SequenceLength).
// Where code page 932 gets "?" below, a UTF-8 cell gets U+FFFD, which code
// page 932 writes as "?" in turn.
//
// - A required continuation byte outside 0x80-0xBF, or a sequence cut short by
//   the end of the text, empties the whole result: files in use hold empty
//   cells for such values, and the records must stay comparable with them.
// - A complete four-byte sequence for U+10000-U+10FFFF decodes normally; having
//   no code page 932 form it becomes one "?" and the rest of the text is kept,
//   so that one emoji does not cost a name its other characters.
// - A complete sequence that does not encode a scalar value in its shortest
//   form (over-long forms such as C0 80 or E0 80 80, encoded surrogates
//   ED A0 80-ED BF BF, values above U+10FFFF from leads F4-F7) becomes one "?".
// - A byte that cannot begin a sequence (a stray continuation byte 0x80-0xBF,
//   or 0xF8-0xFF) becomes one "?" on its own.
enum class Step { kChar, kInvalid, kBroken };

struct Decoded {
    Step step;
    char32_t code_point;
    size_t length;
};

inline constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};

inline Decoded DecodeAt(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8SequenceLength(lead);
    if (length == 0) {
        return {Step::kInvalid, 0, 1};
    }
    if (length == 1) {
        return {Step::kChar, lead, 1};
    }
    if (text.size() - at < length) {
        return {Step::kBroken, 0, 0};
    }
    char32_t code_point = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return {Step::kBroken, 0, 0};
        }
        code_point = code_point << 6 | (next & 0x3F);
    }
    if (code_point < kMinimum[length] || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
        code_point > 0x10FFFF) {
        return {Step::kInvalid, 0, length};
    }
    return {Step::kChar, code_point, length};
}

}  // namespace palvenor
