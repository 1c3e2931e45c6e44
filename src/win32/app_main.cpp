#include "win32/app_main.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "ui/window_texts.h"
#include "win32/desktop.h"
#include "win32/main_window.h"
#include "win32/scoped_win.h"

namespace palvenor::win32 {
namespace {

void ShowFailure(WinDesktop& desktop, const std::string& message) {
    desktop.ShowMessage(nullptr, {message, msg::kAppTitle, ui::MsgButtons::Ok,
                                  ui::MsgIcon::Critical, ui::MsgAnswer::Ok});
}

// Tab, the accelerators and the arrow keys move between the controls as in a
// dialog.
void RunMessageLoop(HWND window) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

int RunWindow(WinDesktop& desktop, int show_command) {
    MainWindow window(desktop);
    if (!window.Create()) {
        return 0;
    }
    ShowWindow(window.Window(), show_command);
    UpdateWindow(window.Window());
    RunMessageLoop(window.Window());
    // The worker may still be on its way out; it must not outlive the window.
    window.JoinWorker();
    if (const std::optional<std::string> failure = window.TakeFailure()) {
        ShowFailure(desktop, *failure);
    }
    return 0;
}

}  // namespace

int RunMainWindow(int show_command) {
    // The save dialog, the shell's opener and the taskbar list are COM objects
    // of this thread.
    const ScopedComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WinDesktop desktop;
    int code = 0;
    try {
        code = RunWindow(desktop, show_command);
    } catch (const std::exception& error) {
        ShowFailure(desktop, error.what());
    } catch (...) {
        ShowFailure(desktop, std::string());
    }
    return code;
}

}  // namespace palvenor::win32
