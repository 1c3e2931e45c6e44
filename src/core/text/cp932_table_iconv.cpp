// glibc's CP932 converter, corrected where it differs from the Windows table.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

#include "core/text/cp932.h"
#include "core/text/cp932_table.h"

namespace palvenor {
namespace {

struct Override {
    char32_t code_point;
    Cp932Code code;
};

// Where the Windows conversion and glibc's CP932 disagree. The Windows table has
// best-fit forms (accented Latin letters lose their accents, and so on) that
// glibc lacks, maps four private-use characters and U+0080 to single bytes, and
// refuses five characters that glibc maps by its older Unicode mapping.
// Sorted by code point.
constexpr Override kWindowsOverrides[] = {
    {0x0080, 0x80},   {0x00A1, 0x21},   {0x00A6, 0x7C},   {0x00A9, 0x63},   {0x00AA, 0x61},
    {0x00AB, 0x81E1}, {0x00AD, 0x2D},   {0x00AE, 0x52},   {0x00AF, 0x8150}, {0x00B2, 0x32},
    {0x00B3, 0x33},   {0x00B5, 0x83CA}, {0x00B7, 0x8145}, {0x00B8, 0x8143}, {0x00B9, 0x31},
    {0x00BA, 0x6F},   {0x00BB, 0x81E2}, {0x00C0, 0x41},   {0x00C1, 0x41},   {0x00C2, 0x41},
    {0x00C3, 0x41},   {0x00C4, 0x41},   {0x00C5, 0x41},   {0x00C6, 0x41},   {0x00C7, 0x43},
    {0x00C8, 0x45},   {0x00C9, 0x45},   {0x00CA, 0x45},   {0x00CB, 0x45},   {0x00CC, 0x49},
    {0x00CD, 0x49},   {0x00CE, 0x49},   {0x00CF, 0x49},   {0x00D0, 0x44},   {0x00D1, 0x4E},
    {0x00D2, 0x4F},   {0x00D3, 0x4F},   {0x00D4, 0x4F},   {0x00D5, 0x4F},   {0x00D6, 0x4F},
    {0x00D8, 0x4F},   {0x00D9, 0x55},   {0x00DA, 0x55},   {0x00DB, 0x55},   {0x00DC, 0x55},
    {0x00DD, 0x59},   {0x00DE, 0x54},   {0x00DF, 0x73},   {0x00E0, 0x61},   {0x00E1, 0x61},
    {0x00E2, 0x61},   {0x00E3, 0x61},   {0x00E4, 0x61},   {0x00E5, 0x61},   {0x00E6, 0x61},
    {0x00E7, 0x63},   {0x00E8, 0x65},   {0x00E9, 0x65},   {0x00EA, 0x65},   {0x00EB, 0x65},
    {0x00EC, 0x69},   {0x00ED, 0x69},   {0x00EE, 0x69},   {0x00EF, 0x69},   {0x00F0, 0x64},
    {0x00F1, 0x6E},   {0x00F2, 0x6F},   {0x00F3, 0x6F},   {0x00F4, 0x6F},   {0x00F5, 0x6F},
    {0x00F6, 0x6F},   {0x00F8, 0x6F},   {0x00F9, 0x75},   {0x00FA, 0x75},   {0x00FB, 0x75},
    {0x00FC, 0x75},   {0x00FD, 0x79},   {0x00FE, 0x74},   {0x00FF, 0x79},   {0x2014, 0x3F},
    {0x2016, 0x3F},   {0x203E, 0x3F},   {0x2212, 0x3F},   {0x301C, 0x3F},   {0x3094, 0x8394},
    {0xF8F0, 0xA0},   {0xF8F1, 0xFD},   {0xF8F2, 0xFE},   {0xF8F3, 0xFF},
};

// The Windows form where glibc's differs, or null.
const Cp932Code* WindowsOverride(char32_t code_point) {
    const auto* end = std::end(kWindowsOverrides);
    const auto* found = std::lower_bound(
        std::begin(kWindowsOverrides), end, code_point,
        [](const Override& entry, char32_t wanted) { return entry.code_point < wanted; });
    return found != end && found->code_point == code_point ? &found->code : nullptr;
}

struct IconvCloser {
    void operator()(iconv_t* descriptor) const {
        iconv_close(*descriptor);
        delete descriptor;
    }
};
using IconvHandle = std::unique_ptr<iconv_t, IconvCloser>;

IconvHandle OpenIconv(const char* to, const char* from) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        return nullptr;
    }
    return IconvHandle(new iconv_t(descriptor));
}

// glibc's own form of one code point, or "?" when it has none.
Cp932Code IconvCode(iconv_t descriptor, char32_t code_point) {
    char in[4] = {static_cast<char>(code_point & 0xFF), static_cast<char>(code_point >> 8), 0, 0};
    char out[8];
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = sizeof in;
    size_t out_left = sizeof out;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    if (iconv(descriptor, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) {
        return kQuestionMark;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(out);
    switch (out_ptr - out) {
        case 1:
            return bytes[0];
        case 2:
            return static_cast<Cp932Code>(bytes[0] << 8 | bytes[1]);
        default:
            return kQuestionMark;
    }
}

}  // namespace

// Without glibc's converter (no gconv modules installed) only the overrides
// convert; everything else degrades to "?" rather than failing.
SystemForm OpenSystemForm() {
    std::shared_ptr<iconv_t> descriptor = OpenIconv("CP932", "UTF-32LE");
    return [descriptor](char32_t code_point) {
        if (const Cp932Code* corrected = WindowsOverride(code_point)) {
            return *corrected;
        }
        return descriptor ? IconvCode(*descriptor, code_point) : kQuestionMark;
    };
}

std::string Cp932ToUtf8(std::string_view cp932) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    IconvHandle descriptor = OpenIconv("UTF-8", "CP932");
    if (!descriptor) {
        return std::string(cp932);
    }
    std::string out;
    char buffer[256];
    char* in_ptr = const_cast<char*>(cp932.data());
    size_t in_left = cp932.size();
    while (in_left > 0) {
        char* out_ptr = buffer;
        size_t out_left = sizeof buffer;
        const size_t result = iconv(*descriptor, &in_ptr, &in_left, &out_ptr, &out_left);
        out.append(buffer, static_cast<size_t>(out_ptr - buffer));
        if (result != static_cast<size_t>(-1) || errno == E2BIG) {
            continue;
        }
        // An undecodable byte, or a lead byte cut off by the end of the text.
        out += kReplacement;
        ++in_ptr;
        --in_left;
    }
    return out;
}

}  // namespace palvenor
