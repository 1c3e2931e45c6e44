/*
 * Shows progress on the window's taskbar button through the shell's ITaskbarList3. ButtonCreated
 * obtains the interface, in answer to the message that ButtonCreatedMessage names; until that has
 * succeeded, SetState and SetValue only log their call as "no-button".
 */
#include "win/taskbar_progress.h"

#include <shobjidl.h>

#include <string>

#include "win/desktop_log.h"

namespace palvenor::win {

TaskbarProgress::~TaskbarProgress() {
    Release();
}

UINT TaskbarProgress::ButtonCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarProgress::ButtonCreated(HWND window) {
    // The shell announces the button again when the taskbar is rebuilt, as after a restart of
    // Explorer, so the interface held from before is let go first.
    Release();
    ITaskbarList3* list = nullptr;
    HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ITaskbarList3, reinterpret_cast<void**>(&list));
    if (SUCCEEDED(result)) {
        result = list->HrInit();
        if (FAILED(result)) {
            // An interface that failed HrInit is released and not stored, so list_ is either null
            // or ready for use.
            list->Release();
        }
    }
    LogDesktopCall("TaskbarButtonCreated hr=" + Hex(static_cast<unsigned long>(result)));
    if (SUCCEEDED(result)) {
        list_ = list;
        window_ = window;
    }
}

void TaskbarProgress::SetState(int flags) {
    if (list_ == nullptr) {
        LogDesktopCall("SetProgressState " + std::to_string(flags) + " no-button");
        return;
    }
    const HRESULT result = list_->SetProgressState(window_, static_cast<TBPFLAG>(flags));
    LogDesktopCall("SetProgressState " + std::to_string(flags) +
                   " hr=" + Hex(static_cast<unsigned long>(result)));
}

void TaskbarProgress::SetValue(std::uint64_t done, std::uint64_t total) {
    if (list_ == nullptr) {
        LogDesktopCall("SetProgressValue " + std::to_string(done) + " " + std::to_string(total) +
                       " no-button");
        return;
    }
    const HRESULT result = list_->SetProgressValue(window_, done, total);
    LogDesktopCall("SetProgressValue " + std::to_string(done) + " " + std::to_string(total) +
                   " hr=" + Hex(static_cast<unsigned long>(result)));
}

void TaskbarProgress::Release() {
    if (list_ != nullptr) {
        list_->Release();
        // Cleared so that a second Release, such as the destructor's, does not give the same
        // reference back twice.
        list_ = nullptr;
    }
}

}  // namespace palvenor::win
