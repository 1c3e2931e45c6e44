/*
 * Converts UTF-8 to code page 932 through a table with one entry for each code point below
 * kBmpSize, built on first use and only read afterwards. Utf8ToCp932 tries the cheapest path
 * first: eight ASCII bytes at once, then one ASCII byte, then a three-byte character, and DecodeAt
 * for the rest. The output is sized for the worst case at the start and cut to what was written at
 * the end.
 */
#include "core/text/cp932.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/text/cp932_table.h"
#include "core/text/utf8.h"
#include "core/text/utf8_decode.h"

namespace palvenor {
namespace {

const CodeTable& Table() {
    // A local static is initialized once, even when several threads arrive together.
    static const std::unique_ptr<CodeTable> table = BuildCodeTable();
    return *table;
}

// Writes code at out and returns the position behind it.
char* PutCode(char* out, Cp932Code code) {
    // The high byte goes first: 0x82A0 is written as 82 A0.
    if (code > 0xFF) {
        *out++ = static_cast<char>(code >> 8);
    }
    *out++ = static_cast<char>(code & 0xFF);
    return out;
}

}  // namespace

std::unique_ptr<CodeTable> BuildCodeTable() {
    auto table = std::make_unique<CodeTable>();
    const SystemForm system_form = OpenSystemForm();
    for (char32_t code_point = 0; code_point < kBmpSize; ++code_point) {
        if (code_point < 0x80) {
            (*table)[code_point] = static_cast<Cp932Code>(code_point);
        } else if (IsSurrogate(code_point)) {
            (*table)[code_point] = kQuestionMark;
        } else {
            (*table)[code_point] = system_form(code_point);
        }
    }
    return table;
}

// A code point beyond the table counts as 1, the width of the '?' that Utf8ToCp932 writes for it.
int Cp932Width(char32_t code_point) {
    return code_point < kBmpSize && Table()[code_point] > 0xFF ? 2 : 1;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Utf8ToCp932(utf8, out);
    return out;
}

// ASCII bytes have their top bit clear, so a word that gives zero under this mask is eight ASCII
// bytes, whatever the byte order.
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// utf8 must not be a view of out, which is resized and overwritten while utf8 is still being read.
void Utf8ToCp932(std::string_view utf8, std::string& out) {
    const CodeTable& table = Table();
    // No character takes more bytes in code page 932 than in UTF-8.
    out.resize(utf8.size());
    char* put = out.data();
    size_t at = 0;
    while (at < utf8.size()) {
        // Markup is mostly ASCII: copy it eight bytes at a time.
        uint64_t word;
        while (at + sizeof word <= utf8.size() &&
               (std::memcpy(&word, utf8.data() + at, sizeof word), (word & kHighBits) == 0)) {
            std::memcpy(put, &word, sizeof word);
            put += sizeof word;
            at += sizeof word;
        }
        // The word loop may have used up the input, and there is no byte left to look at then.
        if (at == utf8.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            *put++ = static_cast<char>(byte);
            ++at;
            continue;
        }
        // Kana and kanji take three bytes: the well-formed ones go straight to
        // the table, anything else through DecodeAt.
        if ((byte & 0xF0) == 0xE0 && utf8.size() - at >= 3) {
            const auto second = static_cast<unsigned char>(utf8[at + 1]);
            const auto third = static_cast<unsigned char>(utf8[at + 2]);
            // E3 81 82 gives 0x3000 | 0x40 | 0x02 = 0x3042.
            const char32_t code_point =
                (byte & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
            // The lower bound keeps out overlong forms: E0 81 81 would otherwise pass for 0x41,
            // which takes one byte.
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && code_point >= 0x800 &&
                !IsSurrogate(code_point)) {
                put = PutCode(put, table[code_point]);
                at += 3;
                continue;
            }
        }
        const Decoded decoded = DecodeAt(utf8, at);
        // Broken input leaves out empty, not half converted; an invalid step or a character beyond
        // the table costs one '?' and the conversion goes on.
        if (decoded.step == Step::kBroken) {
            out.clear();
            return;
        }
        if (decoded.step == Step::kInvalid || decoded.code_point >= kBmpSize) {
            *put++ = '?';
        } else {
            put = PutCode(put, table[decoded.code_point]);
        }
        at += decoded.length;
    }
    // Two kanji of three bytes each reserve 6 bytes and fill 4 when their codes take two bytes;
    // the rest is cut off here.
    out.resize(static_cast<size_t>(put - out.data()));
}

}  // namespace palvenor
