// The system's own conversion: the table the output format was defined by.
#include <windows.h>

#include <memory>
#include <string>

#include "core/text/cp932.h"
#include "core/text/cp932_table.h"
#include "core/text/cp932_text.h"
#include "core/text/wide_text.h"

namespace palvenor {

namespace {

constexpr UINT kCodePage = 932;

// The form of one code point, best fit included (flags 0), or "?".
Cp932Code SystemCode(char32_t code_point) {
    const auto wide = static_cast<wchar_t>(code_point);
    unsigned char bytes[4];
    const int length = WideCharToMultiByte(kCodePage, 0, &wide, 1, reinterpret_cast<char*>(bytes),
                                           sizeof bytes, nullptr, nullptr);
    switch (length) {
        case 1:
            return bytes[0];
        case 2:
            return static_cast<Cp932Code>(bytes[0] << 8 | bytes[1]);
        default:
            return kQuestionMark;
    }
}

}  // namespace

SystemForm OpenSystemForm() {
    return SystemCode;
}

// Undecodable bytes become U+FFFD one by one, as on Linux: the system decoder
// would give its default character (U+30FB) for a cut-off lead byte, and
// single bytes the standard table lacks (0x80, 0xA0, 0xFD-0xFF) decode only
// to private or control characters nobody should be shown.
std::string Cp932ToUtf8(std::string_view cp932) {
    std::wstring wide;
    size_t at = 0;
    while (at < cp932.size()) {
        const auto byte = static_cast<unsigned char>(cp932[at]);
        const size_t length = IsLeadByte(byte) ? 2 : 1;
        wchar_t unit = 0xFFFD;
        if (byte < 0x80) {
            unit = byte;
        } else if (at + length <= cp932.size() && byte != 0x80 && byte != 0xA0 && byte < 0xFD &&
                   MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, cp932.data() + at,
                                       static_cast<int>(length), &unit, 1) == 1) {
            at += length;
            wide += unit;
            continue;
        }
        wide += unit;
        ++at;
    }
    return Narrow(wide);
}

}  // namespace palvenor
