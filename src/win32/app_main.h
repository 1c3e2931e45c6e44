// The life of the window: COM and the common controls set up, the window
// shown, the message loop until the program ends, a worker still on its way
// out let finish, and an exception that ended the loop shown.
#pragma once

namespace palvenor::win32 {

// Returns the exit code: 0.
int RunMainWindow(int show_command);

}  // namespace palvenor::win32
