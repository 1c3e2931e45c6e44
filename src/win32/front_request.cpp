#include "win32/front_request.h"

#include <windows.h>

#include "win32/control_ids.h"

namespace palvenor::win32 {

// The copy the user has just started may hand the foreground on; the running
// one, which the user is not using, could not take it by itself.
bool BringRunningCopyToFront() {
    const HWND window = FindWindowW(kWindowClass, nullptr);
    if (window == nullptr) {
        return false;
    }
    if (IsIconic(window)) {
        ShowWindow(window, SW_RESTORE);
    }
    SetForegroundWindow(window);
    return true;
}

}  // namespace palvenor::win32
