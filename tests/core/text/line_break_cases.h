// Texts with every kind of line break, and the lines each holds: what both
// the splitting of a loaded text and the reading of a file line by line must
// give.
#pragma once

#include <string>
#include <vector>

namespace palvenor::test {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct BreakCase {
    std::string content;
    Lines lines;
};

inline const BreakCase kBreakCases[] = {
    {"", {}},
    {"a", {"a"}},
    {"a\r\nb", {"a", "b"}},
    {"a\nb\rc", {"a", "b", "c"}},
    {"a\r\n", {"a"}},
    {"a\r", {"a"}},
    {"a\n\n", {"a", ""}},
    {"\n", {""}},
    {"\r\n\r\n", {"", ""}},
    {"a\n\rb", {"a", "", "b"}},
    {"a\r\r\nb", {"a", "", "b"}},
    {" x \t", {" x \t"}},
    {"ab\0cd\nef"s, {"ab"}},
    {"a\n\0b"s, {"a"}},
    {"\0a"s, {}},
    // Long lines: breaks and NULs at every place within the eight-byte steps.
    {"0123456789abcdef\r\n0123456\r\n89abcdef\n01234567\r0123456789abcdefghij",
     {"0123456789abcdef", "0123456", "89abcdef", "01234567", "0123456789abcdefghij"}},
    {"0123456789abc\0def\nghi"s, {"0123456789abc"}},
    {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD\r\n\xE5\xA4\xA7\xE9\x98\xAA\r",
     {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD", "\xE5\xA4\xA7\xE9\x98\xAA"}},
};

}  // namespace palvenor::test
