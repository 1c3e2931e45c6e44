// Progress on the program's taskbar button through the shell's ITaskbarList3.
// The button exists only once the shell has sent the window the registered
// message "TaskbarButtonCreated" (again after the shell restarts); the
// interface is taken then, and until then progress shows in the window only.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstdint>

#include "win32/scoped_win.h"

namespace palvenor::win32 {

class TaskbarProgress {
public:
    TaskbarProgress() = default;
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // The message the shell sends once the window's button exists.
    static UINT ButtonCreatedMessage();
    // Takes the interface for the window's button; COM must be set up on
    // this thread.
    void ButtonCreated(HWND window);

    // TBPF_* flags.
    void SetState(int flags);
    void SetValue(std::uint64_t done, std::uint64_t total);

private:
    HWND window_ = nullptr;
    ScopedCom<ITaskbarList3> list_;
};

}  // namespace palvenor::win32
