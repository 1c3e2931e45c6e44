#include "win32/desktop.h"

#include <shellapi.h>
#include <shobjidl.h>

#include "core/system/system_path.h"
#include "core/text/wide_text.h"
#include "win32/desktop_log.h"

namespace palvenor::win32 {
namespace {

using ui::MsgAnswer;
using ui::MsgButtons;
using ui::MsgIcon;

HWND Window(ui::WindowHandle handle) {
    return static_cast<HWND>(handle);
}

UINT IconFlag(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Question:
            return MB_ICONQUESTION;
        case MsgIcon::Critical:
            return MB_ICONERROR;
        case MsgIcon::Information:
            break;
    }
    return MB_ICONINFORMATION;
}

// Always on top of other windows; No as the default moves Enter to the
// second button.
UINT BoxFlags(const ui::MessageRequest& request) {
    UINT flags = MB_TOPMOST | IconFlag(request.icon);
    if (request.buttons != MsgButtons::Ok) {
        flags |= request.buttons == MsgButtons::YesNo ? MB_YESNO : MB_YESNOCANCEL;
        if (request.default_button == MsgAnswer::No) {
            flags |= MB_DEFBUTTON2;
        } else if (request.default_button == MsgAnswer::Cancel) {
            flags |= MB_DEFBUTTON3;
        }
    }
    return flags;
}

// Set only while a box is being opened: the CBT hook is per thread, and so
// is everything here.
HHOOK box_hook = nullptr;
HWND* box_slot = nullptr;

}  // namespace

// Notes the box's window when it is first activated, so that it can be
// taken away later; then leaves the thread's windows alone.
LRESULT CALLBACK WinDesktop::CaptureBox(int code, WPARAM wparam, LPARAM lparam) {
    const HHOOK hook = box_hook;
    if (code == HCBT_ACTIVATE && box_slot != nullptr) {
        *box_slot = reinterpret_cast<HWND>(wparam);
        box_slot = nullptr;
        UnhookWindowsHookEx(box_hook);
        box_hook = nullptr;
    }
    return CallNextHookEx(hook, code, wparam, lparam);
}

MsgAnswer WinDesktop::ShowMessage(ui::WindowHandle parent, const ui::MessageRequest& request) {
    const UINT flags = BoxFlags(request);
    open_boxes_.push_back({nullptr, request.buttons == MsgButtons::YesNo});
    box_slot = &open_boxes_.back().box;
    box_hook = SetWindowsHookExW(WH_CBT, &WinDesktop::CaptureBox, nullptr, GetCurrentThreadId());
    const int chosen = MessageBoxW(Window(parent), Widen(request.text).c_str(),
                                   Widen(request.caption).c_str(), flags);
    if (box_hook != nullptr) {
        UnhookWindowsHookEx(box_hook);
        box_hook = nullptr;
    }
    box_slot = nullptr;
    open_boxes_.pop_back();
    LogDesktopCall("MessageBox caption=" + request.caption + " flags=" + Hex(flags) +
                   " answer=" + std::to_string(chosen));
    switch (chosen) {
        case IDYES:
            return MsgAnswer::Yes;
        case IDNO:
            return MsgAnswer::No;
        case IDCANCEL:
            return request.buttons == MsgButtons::YesNoCancel ? MsgAnswer::Cancel : MsgAnswer::No;
        default:
            break;
    }
    return request.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
}

// Through the box's own button, after the call that asks for it has returned
// to the box's message loop.
void WinDesktop::DismissMessage() {
    if (open_boxes_.empty() || open_boxes_.back().box == nullptr) {
        return;
    }
    const OpenBox& open = open_boxes_.back();
    PostMessageW(open.box, WM_COMMAND, open.yes_no ? IDNO : IDOK, 0);
}

void WinDesktop::Beep() {
    MessageBeep(MB_ICONQUESTION);
    LogDesktopCall("MessageBeep " + Hex(MB_ICONQUESTION));
}

// Caption and button, until the window comes to the foreground.
void WinDesktop::Alert(ui::WindowHandle window) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = Window(window);
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    flash.uCount = 30;
    flash.dwTimeout = 700;
    FlashWindowEx(&flash);
    LogDesktopCall("FlashWindowEx flags=" + std::to_string(flash.dwFlags) + " count=" +
                   std::to_string(flash.uCount) + " timeout=" + std::to_string(flash.dwTimeout));
}

// ShellExecute answers a number above 32 when a program took the file.
bool WinDesktop::OpenFile(const std::string& path) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", ShellPath(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    LogDesktopCall("ShellExecute open result=" + std::to_string(result));
    return result > 32;
}

void WinDesktop::SetBusyCursor() {
    busy_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
}

void WinDesktop::RestoreCursor() {
    busy_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

bool WinDesktop::ApplyBusyCursor() {
    if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
    }
    return busy_;
}

// Windows always gives the program a taskbar button; its progress is driven
// once the shell has announced the button.
bool WinDesktop::TaskbarReady() {
    return true;
}

void WinDesktop::TaskbarButtonCreated(HWND window) {
    taskbar_.ButtonCreated(window);
}

void WinDesktop::SetTaskbarProgressState(ui::TaskbarState state) {
    taskbar_.SetState(state == ui::TaskbarState::None ? TBPF_NOPROGRESS : TBPF_NORMAL);
}

void WinDesktop::SetTaskbarProgressValue(std::int64_t done, std::int64_t total) {
    taskbar_.SetValue(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
}

}  // namespace palvenor::win32
