// A line for every call the window makes to the shell, for tests: taskbar
// progress and flashing are accepted but not drawn under Wine, and a test
// must still see that they were asked for, with which values and what the
// shell answered. Written only when PALVENOR_DESKTOP_LOG names a file.
#pragma once

#include <string>

namespace palvenor::win32 {

// Appends one UTF-8 line; nothing when no log file is named.
void LogDesktopCall(const std::string& line);

// "0x" and eight hexadecimal digits: flags, HRESULTs.
std::string Hex(unsigned long value);

}  // namespace palvenor::win32
