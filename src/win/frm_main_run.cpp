// The window's side of a run: the controls the run model drives, the worker
// thread it starts, and the worker's calls passed on to the model.
#include <windows.h>

#include <commctrl.h>

#include "core/text/wide_text.h"
#include "win/frm_main.h"

namespace palvenor::win {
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

void TFrmMain::SetSelectionEnabled(bool enabled) {
    Enable(chkArea, enabled, btnAction);
    Enable(lstArea.Handle(), enabled, btnAction);
}

void TFrmMain::SetStartEnabled(bool enabled) {
    Enable(btnAction, enabled, btnCancel);
}

void TFrmMain::SetCancelEnabled(bool enabled) {
    Enable(btnCancel, enabled, btnAction);
    if (enabled && GetFocus() == nullptr && GetActiveWindow() == FHandle) {
        SetFocus(btnCancel);
    }
}

void TFrmMain::SetStatus(const std::string& text) {
    SetLabel(lblStatus, Widen(text));
}

void TFrmMain::SetStatus2(const std::string& text) {
    SetLabel(lblStatus2, Widen(text));
}

// The count line is always drawn in the window-text colour (OnControlColour).
void TFrmMain::ResetStatusColour() {
    InvalidateRect(lblStatus, nullptr, TRUE);
}

void TFrmMain::SetProgressRange(int maximum) {
    SendMessageW(prgBar, PBM_SETPOS, 0, 0);
    SendMessageW(prgBar, PBM_SETRANGE32, 0, maximum);
}

void TFrmMain::SetProgressPosition(int position) {
    SendMessageW(prgBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TFrmMain::SetProgressVisible(bool visible) {
    ShowWindow(prgBar, visible ? SW_SHOWNA : SW_HIDE);
}

void TFrmMain::RepaintNow() {
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The window goes out of sight at once; it is destroyed once the worker has
// been joined.
void TFrmMain::EndEventLoop() {
    ShowWindow(FHandle, SW_HIDE);
    PostQuitMessage(0);
}

void TFrmMain::StartWorker(RunConfig config) {
    // The last run's worker has handed over; its thread may still be on its way out.
    FLastWorker.reset();
    FLastWorker = std::make_unique<TMyThread>(FHandle, FModel, std::move(config));
}

void TFrmMain::RequestStop() {
    if (FLastWorker) {
        FLastWorker->RequestStop();
    }
}

void TFrmMain::JoinWorker() {
    FModel.Shutdown();
    if (FLastWorker) {
        FLastWorker->RequestStop();
        FLastWorker.reset();
    }
}

}  // namespace palvenor::win
