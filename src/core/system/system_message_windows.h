// The Windows system's words for its error codes, in the user's language, and
// a file failure told by one. Windows only.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/result.h"

namespace palvenor {

// FormatMessageW's text for the code (from the system's table, and from
// module's first when one is given), in UTF-8, without the line break it
// ends in; empty when neither has one.
std::string SystemMessage(std::uint32_t code, const wchar_t* module = nullptr);

// A file operation's failure from the Win32 code it left, taken where it was
// set: its kind from the errno of the same meaning, its words the system's.
Error FileErrorOfCode(std::uint32_t code, std::string path);

}  // namespace palvenor
