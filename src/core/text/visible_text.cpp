#include "core/text/visible_text.h"

#include <cstdio>

#include "core/text/utf8.h"

namespace palvenor {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Bytes of the whole UTF-8 character at `at`, or 0 when none begins there. A
// lead of 0xC0 or 0xC1 could only spell an ASCII character (an ESC among
// them) the long way, which no terminal should be offered.
size_t WholeCharacter(std::string_view text, size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8SequenceLength(lead);
    if (length == 0 || lead == 0xC0 || lead == 0xC1 || at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) {
            return 0;
        }
    }
    return length;
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

}  // namespace

std::string VisibleText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t at = 0; at < value.size();) {
        const unsigned char byte = static_cast<unsigned char>(value[at]);
        const size_t length = WholeCharacter(value, at);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            AppendEscape(out, "\\x%02x", byte);
            ++at;
        } else if (byte == 0xC2 && static_cast<unsigned char>(value[at + 1]) < 0xA0) {
            // U+0080 to U+009F: the second byte is the code point.
            AppendEscape(out, "\\u%04x", static_cast<unsigned char>(value[at + 1]));
            at += 2;
        } else {
            out.append(value.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace palvenor
