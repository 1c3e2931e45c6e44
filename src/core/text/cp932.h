// Conversion between UTF-8 and code page 932, byte-exact with the Windows
// code page table, so that files match those its users already work with.
#pragma once

#include <string>
#include <string_view>

namespace palvenor {

// UTF-8 to code page 932. Unmappable characters become best-fit bytes or "?".
// Ill-formed input follows the rules documented in cp932.cpp.
std::string Utf8ToCp932(std::string_view utf8);
// The same into out (its buffer is reused: for loops over many lines).
void Utf8ToCp932(std::string_view utf8, std::string& out);

// Bytes of the character's code page 932 form: 2 for a double-byte one, 1
// for every other, "?" included.
int Cp932Width(char32_t code_point);

// Code page 932 to UTF-8, for showing engine texts to people. Bytes that do not
// decode become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace palvenor
