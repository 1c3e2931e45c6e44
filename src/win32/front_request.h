// A second copy of the program does not start, but the user asked for the
// window: the running copy's window is brought to the front instead.
#pragma once

namespace palvenor::win32 {

// False when no window of a running copy was found.
bool BringRunningCopyToFront();

}  // namespace palvenor::win32
