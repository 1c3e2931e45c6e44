// UTF-8 sequences as the engine and the command line read them.
#pragma once

#include <cstddef>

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

}  // namespace palvenor
