// Program entry: one instance at a time, then the window until it ends.
#include <windows.h>

#include "core/config/paths.h"
#include "core/system/instance_lock.h"
#include "win/front_request.h"
#include "win/win_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show_command) {
    // Before anything is shown: a second copy leaves, and the first comes forward.
    palvenor::InstanceLock lock;
    if (!lock.Acquire(palvenor::DefaultLockPath())) {
        palvenor::win::BringRunningCopyToFront();
        return 1;
    }
    return palvenor::win::RunMainWindow(show_command);
}
