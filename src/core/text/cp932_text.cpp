#include "core/text/cp932_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace palvenor {
namespace {

// Width of the character that starts at byte index at. A lead byte at the very
// end of the text counts as one byte.
size_t CharWidth(std::string_view text, size_t at) {
    const bool pair = IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size();
    return pair ? 2 : 1;
}

// 0-based index of the first match of needle at a character boundary at or
// after from (which is taken to be a boundary), or npos.
size_t FindAtBoundary(std::string_view needle, std::string_view text, size_t from) {
    if (needle.empty()) {
        return std::string_view::npos;
    }
    for (size_t at = from; at + needle.size() <= text.size(); at += CharWidth(text, at)) {
        if (text[at] == needle[0] && text.compare(at, needle.size(), needle) == 0) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Trail bytes keep their value: 0x61-0x7A are valid trail bytes, and folding
// them would make e.g. "（" (81 69) equal to 81 49.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (size_t at = 0; at < upper.size(); at += CharWidth(upper, at)) {
        if (upper[at] >= 'a' && upper[at] <= 'z') {
            upper[at] = static_cast<char>(upper[at] - 'a' + 'A');
        }
    }
    return upper;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Strips a hexadecimal marker ("$", "0x" or "0X") and gives the base.
int TakeBase(std::string_view& digits) {
    if (!digits.empty() && digits[0] == '$') {
        digits.remove_prefix(1);
        return 16;
    }
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        return 16;
    }
    return 10;
}

}  // namespace

std::string_view TrimView(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) {
        --last;
    }
    return text.substr(first, last - first);
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    const auto fold = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [&fold](char a, char b) { return fold(a) == fold(b); });
}

int Pos(std::string_view needle, std::string_view text) {
    const size_t at = FindAtBoundary(needle, text, 0);
    return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

// After a match the search resumes right behind it, taking that byte as a
// character boundary even when the pattern ended on a lead byte.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
    if (pattern.empty()) {
        return std::string(text);
    }
    // Folding the case changes only ASCII letters, so a pattern without any
    // finds the same matches in the text as it is (removing spaces, mostly).
    const bool fold = std::any_of(pattern.begin(), pattern.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    const std::string folded_text = fold ? UpperAscii(text) : std::string();
    const std::string folded_pattern = fold ? UpperAscii(pattern) : std::string();
    const std::string_view upper_text = fold ? std::string_view(folded_text) : text;
    const std::string_view upper_pattern = fold ? std::string_view(folded_pattern) : pattern;
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (;;) {
        const size_t at = FindAtBoundary(upper_pattern, upper_text, from);
        if (at == std::string_view::npos) {
            break;
        }
        out.append(text.substr(from, at - from));
        out.append(replacement);
        from = at + pattern.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string Copy(std::string_view text, int start, int count) {
    if (count < 1) {
        return {};
    }
    const size_t first = start < 1 ? 0 : static_cast<size_t>(start) - 1;
    if (first >= text.size()) {
        return {};
    }
    return std::string(text.substr(first, static_cast<size_t>(count)));
}

// A sign may precede the hexadecimal marker ("-$10" is -16). Whatever the base,
// the signed value must fit 32 bits: "$FFFFFFFF" is out of range rather than -1.
int StrToIntDef(std::string_view text, int fallback) {
    while (!text.empty() && text[0] == ' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const int base = TakeBase(text);
    if (text.empty()) {
        return fallback;
    }
    const std::int64_t limit = negative
                                   ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                   : std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base) {
            return fallback;
        }
        value = value * base + digit;
        if (value > limit) {
            return fallback;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace palvenor
