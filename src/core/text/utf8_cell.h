// Page lines into cell values that stay in UTF-8, the page's own text. Every
// step agrees with its code page 932 counterpart (text_clean.h): converting a
// UTF-8 value with Utf8ToCp932 gives that counterpart's value byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace palvenor {

// The value of one page line: trim, well-formed UTF-8, tags removed, trim. A
// sequence cut short empties the value and a byte that is no character
// becomes U+FFFD, as Utf8ToCp932 reads them.
std::string CleanUtf8Cell(std::string_view line);
// The same into cell (its buffer is reused: for loops over many lines).
void CleanUtf8Cell(std::string_view line, std::string& cell);

// The full-width space, hyphens (U+FF0D, U+2010), parentheses and digits to
// their ASCII forms; every other character stays.
std::string NormalizeWidth(std::string_view utf8);

// Removes every occurrence of pattern (ASCII).
std::string RemoveAll(std::string_view utf8, std::string_view pattern);

// The bytes of the longest start of utf8 whose code page 932 form takes at
// most cp932_bytes, never cutting a character.
size_t Cp932Prefix(std::string_view utf8, size_t cp932_bytes);

}  // namespace palvenor
