// The window's side of a run: the controls the run model drives, the worker
// thread it starts, and the worker's calls passed on to the model.
#include <windows.h>

#include <commctrl.h>

#include "core/text/wide_text.h"
#include "win32/main_window.h"

namespace palvenor::win32 {
namespace {

// A control that loses the focus by being disabled leaves the window without
// one; the keyboard then goes to the next control that can take it.
void Enable(HWND control, bool enabled, HWND focus_after) {
    EnableWindow(control, enabled ? TRUE : FALSE);
    if (!enabled && GetFocus() == nullptr && focus_after != nullptr &&
        IsWindowEnabled(focus_after)) {
        SetFocus(focus_after);
    }
}

}  // namespace

void MainWindow::SetSelectionEnabled(bool enabled) {
    Enable(select_all_box, enabled, start_button);
    Enable(area_list.Handle(), enabled, start_button);
}

void MainWindow::SetStartEnabled(bool enabled) {
    Enable(start_button, enabled, cancel_button);
}

void MainWindow::SetCancelEnabled(bool enabled) {
    Enable(cancel_button, enabled, start_button);
    if (enabled && GetFocus() == nullptr && GetActiveWindow() == handle_) {
        SetFocus(cancel_button);
    }
}

void MainWindow::SetStatus(const std::string& text) {
    SetLabel(count_label, Widen(text));
}

void MainWindow::SetStatus2(const std::string& text) {
    SetLabel(area_label, Widen(text));
}

// The count line is always drawn in the window-text colour (OnControlColour).
void MainWindow::ResetStatusColour() {
    InvalidateRect(count_label, nullptr, TRUE);
}

void MainWindow::SetProgressRange(int maximum) {
    SendMessageW(progress_bar, PBM_SETPOS, 0, 0);
    SendMessageW(progress_bar, PBM_SETRANGE32, 0, maximum);
}

void MainWindow::SetProgressPosition(int position) {
    SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void MainWindow::SetProgressVisible(bool visible) {
    ShowWindow(progress_bar, visible ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::RepaintNow() {
    RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The window goes out of sight at once; it is destroyed once the worker has
// been joined.
void MainWindow::EndEventLoop() {
    ShowWindow(handle_, SW_HIDE);
    PostQuitMessage(0);
}

void MainWindow::StartWorker(RunConfig config) {
    // The last run's worker has handed over; its thread may still be on its way out.
    last_worker_.reset();
    last_worker_ = std::make_unique<SearchThread>(handle_, model_, std::move(config));
}

void MainWindow::RequestStop() {
    if (last_worker_) {
        last_worker_->RequestStop();
    }
}

void MainWindow::JoinWorker() {
    model_.Shutdown();
    if (last_worker_) {
        last_worker_->RequestStop();
        last_worker_.reset();
    }
}

}  // namespace palvenor::win32
