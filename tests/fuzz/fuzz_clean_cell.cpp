// Any line of a page through the cell cleaning and the code page conversion.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/text_clean.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string cell = palvenor::CleanCell(text);
    // Code page 932 never needs more bytes than UTF-8 for the same text: ASCII
    // stays one byte, every other character (or "?") takes at most two.
    if (cell.size() > text.size()) {
        __builtin_trap();
    }
    palvenor::NormalizeWidth(cell);
    palvenor::Cp932ToUtf8(cell);
    return 0;
}
