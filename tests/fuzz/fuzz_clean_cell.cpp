// Any line of a page through the cell cleaning and the code page conversion.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/text_clean.h"
#include "core/text/utf8_cell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cell = palvenor::CleanCell(text);
    // Code page 932 never needs more bytes than UTF-8 for the same text: ASCII
    // stays one byte, every other character (or "?") takes at most two.
    if (cell.size() > text.size()) {
        __builtin_trap();
    }
    // The UTF-8 value is the code page 932 one in the page's own text: the
    // Shift-JIS file is written from it.
    const std::string utf8_cell = palvenor::CleanUtf8Cell(text);
    if (palvenor::Utf8ToCp932(utf8_cell) != cell) {
        __builtin_trap();
    }
    palvenor::NormalizeWidth(utf8_cell);
    palvenor::Cp932ToUtf8(cell);
    return 0;
}
