// installer_fit_hook.dll: loaded into the installer's process by a
// WH_CALLWNDPROC hook that installer_probe sets on the window's thread. On
// the measuring message it measures every visible control of the window in
// the window's own fonts and writes the results into the shared report.
#include <windows.h>

#include "fit_report.h"

namespace {

using palvenor::probe::FitReport;

BOOL CALLBACK MeasureVisible(HWND control, LPARAM data) {
    auto* report = reinterpret_cast<FitReport*>(data);
    if (IsWindowVisible(control) && report->count < palvenor::probe::kMaxControls) {
        report->controls[report->count++] = palvenor::probe::MeasureControl(control);
    }
    return TRUE;
}

void WriteReport(HWND window) {
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, palvenor::probe::kFitReportName);
    if (mapping == nullptr) {
        return;
    }
    auto* report = static_cast<FitReport*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    if (report != nullptr) {
        report->count = 0;
        EnumChildWindows(window, MeasureVisible, reinterpret_cast<LPARAM>(report));
        UnmapViewOfFile(report);
    }
    CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    FitHookProc(int code, WPARAM sent_by_thread, LPARAM message) {
    static const UINT measure = RegisterWindowMessageW(palvenor::probe::kMeasureMessage);
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(message);
    if (code == HC_ACTION && call->message == measure) {
        WriteReport(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, sent_by_thread, message);
}
