// Program entry: one instance at a time, then the window until it ends.
#include <windows.h>

#include "core/config/paths.h"
#include "core/system/instance_lock.h"
#include "win32/app_main.h"
#include "win32/front_request.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show_command) {
    // Before anything is shown: a second copy leaves, and the first comes forward.
    palvenor::InstanceLock lock;
    if (!lock.Acquire(palvenor::DefaultLockPath())) {
        palvenor::win32::BringRunningCopyToFront();
        return 1;
    }
    return palvenor::win32::RunMainWindow(show_command);
}
