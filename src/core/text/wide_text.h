// UTF-8 and the UTF-16 of the Windows API, for paths, arguments and console
// texts. Not for the CSV: its cells follow the decoding rules of cp932.cpp.
#pragma once

#include <string>
#include <string_view>

namespace palvenor {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace palvenor
