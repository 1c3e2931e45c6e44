// The system's own conversion: the table the output format was defined by.
#include <windows.h>

#include <memory>
#include <string>

#include "core/cp932.h"
#include "core/cp932_table.h"

namespace palvenor {

namespace {

constexpr UINT kCodePage = 932;

// The form of one code point, best fit included (flags 0), or "?".
AnsiCode SystemCode(char32_t code_point) {
    // On Windows wchar_t is one UTF-16 unit, so any BMP code point fits without loss.
    const auto wide = static_cast<wchar_t>(code_point);
    unsigned char bytes[4];
    const int length = WideCharToMultiByte(kCodePage, 0, &wide, 1, reinterpret_cast<char*>(bytes),
                                           sizeof bytes, nullptr, nullptr);
    // The length is the number of bytes written; 0 means the call failed and falls to the default.
    switch (length) {
        case 1:
            return bytes[0];
        case 2:
            // The lead byte goes high: 0x82 0xA0 becomes 0x82A0.
            return static_cast<AnsiCode>(bytes[0] << 8 | bytes[1]);
        default:
            return kQuestionMark;
    }
}

}  // namespace

std::unique_ptr<CodeTable> BuildCodeTable() {
    // The table takes 65536 * 2 bytes, 128 KB, so it is built on the heap.
    auto table = std::make_unique<CodeTable>();
    for (char32_t code_point = 0; code_point < kBmpSize; ++code_point) {
        // ASCII needs no system call, and surrogates are kept from SystemCode, which converts one
        // unit on its own.
        if (code_point < 0x80) {
            (*table)[code_point] = static_cast<AnsiCode>(code_point);
        } else if (IsSurrogate(code_point)) {
            (*table)[code_point] = kQuestionMark;
        } else {
            (*table)[code_point] = SystemCode(code_point);
        }
    }
    return table;
}

// Undecodable bytes become U+FFFD, as the system decoder gives them.
std::string AnsiToUtf8(std::string_view ansi) {
    // MultiByteToWideChar treats a length of 0 as an error.
    if (ansi.empty()) {
        return {};
    }
    const int size = static_cast<int>(ansi.size());
    // Each conversion runs twice, first to measure and then to fill. The explicit length keeps
    // embedded NULs and adds no terminator.
    const int length = MultiByteToWideChar(kCodePage, 0, ansi.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(kCodePage, 0, ansi.data(), size, wide.data(), length);
    // The UTF-8 size is measured anew, as it differs from both others: the bytes 0x82 0xA0 become
    // one wide character and then three bytes.
    const int utf8_length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(utf8_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), utf8_length, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace palvenor
