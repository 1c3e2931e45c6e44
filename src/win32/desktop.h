// The desktop as the Windows shell provides it: message boxes, the common
// save dialog, the question beep, flashing, opening a document, the busy
// cursor and progress on the taskbar button. Every call on the window's
// thread, with COM set up on it.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/desktop.h"
#include "win32/shell_progress.h"

namespace palvenor::win32 {

class WinDesktop : public ui::Desktop {
public:
    ui::MsgAnswer ShowMessage(ui::WindowHandle parent, const ui::MessageRequest& request) override;
    void DismissMessage() override;
    std::optional<ui::SaveChoice> AskSavePath(ui::WindowHandle parent,
                                              const ui::SaveRequest& request) override;
    std::optional<std::string> AskText(ui::WindowHandle parent,
                                       const ui::TextRequest& request) override;
    void Beep() override;
    void Alert(ui::WindowHandle window) override;
    bool OpenFile(const std::string& path) override;
    void SetBusyCursor() override;
    void RestoreCursor() override;
    bool TaskbarReady() override;
    void SetTaskbarProgressState(ui::TaskbarState state) override;
    void SetTaskbarProgressValue(std::int64_t done, std::int64_t total) override;

    // The window's WM_SETCURSOR over its client area: true when the busy
    // cursor was set.
    bool ApplyBusyCursor();
    // The shell's TaskbarButtonCreated arrived for the window.
    void TaskbarButtonCreated(HWND window);

private:
    struct OpenBox {
        HWND box = nullptr;  // known once the box has been activated
        bool yes_no = false;
    };
    static LRESULT CALLBACK CaptureBox(int code, WPARAM wparam, LPARAM lparam);

    // The boxes open now, the innermost last.
    std::vector<OpenBox> open_boxes_;
    bool busy_ = false;
    TaskbarProgress taskbar_;
};

}  // namespace palvenor::win32
