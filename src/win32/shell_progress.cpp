/*
 * Shows progress on the taskbar button and logs the outcome of each attempt. ButtonCreated must
 * succeed before SetState and SetValue reach the shell; until then they only log "no-button", and
 * the value is not kept for later.
 */
#include "win32/shell_progress.h"

#include <shobjidl.h>

#include <string>
#include <utility>

#include "win32/desktop_log.h"

namespace palvenor::win32 {

UINT TaskbarProgress::ButtonCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarProgress::ButtonCreated(HWND window) {
    // A repeated message drops the old interface first, so a failure below leaves list_ empty.
    list_.Reset();
    ScopedCom<ITaskbarList3> list;
    HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ITaskbarList3, list.Receive());
    if (SUCCEEDED(result)) {
        result = list->HrInit();
    }
    LogDesktopCall("TaskbarButtonCreated hr=" + Hex(static_cast<unsigned long>(result)));
    if (SUCCEEDED(result)) {
        // Stored only after HrInit has succeeded, so a non-empty list_ is ready to use and window_
        // is set with it.
        list_ = std::move(list);
        window_ = window;
    }
}

void TaskbarProgress::SetState(int flags) {
    if (!list_) {
        LogDesktopCall("SetProgressState " + std::to_string(flags) + " no-button");
        return;
    }
    const HRESULT result = list_->SetProgressState(window_, static_cast<TBPFLAG>(flags));
    LogDesktopCall("SetProgressState " + std::to_string(flags) +
                   " hr=" + Hex(static_cast<unsigned long>(result)));
}

void TaskbarProgress::SetValue(std::uint64_t done, std::uint64_t total) {
    if (!list_) {
        LogDesktopCall("SetProgressValue " + std::to_string(done) + " " + std::to_string(total) +
                       " no-button");
        return;
    }
    // The shell draws the ratio: done 50 of total 200 fills a quarter of the button.
    const HRESULT result = list_->SetProgressValue(window_, done, total);
    LogDesktopCall("SetProgressValue " + std::to_string(done) + " " + std::to_string(total) +
                   " hr=" + Hex(static_cast<unsigned long>(result)));
}

}  // namespace palvenor::win32
