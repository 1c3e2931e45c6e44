#include <windows.h>

#include <atomic>

#include "cli/stop_signal.h"

namespace palvenor::cli {

namespace {

// Windows gives a closing console's handlers 5 s before it ends the process.
constexpr DWORD kCloseWaitMs = 4500;

std::atomic<bool> g_stop_signalled{false};
// Set once the run has closed its file and told its summary; made before any
// handler can run.
HANDLE g_run_ended = nullptr;

bool IsClosing(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool again = g_stop_signalled.exchange(true);
    if (IsClosing(event)) {
        // Returning ends the process: first let the run close the CSV and
        // say how to go on.
        WaitForSingleObject(g_run_ended, kCloseWaitMs);
        return TRUE;
    }
    // A second Ctrl-C, for a user who cannot wait for a slow page, takes the
    // default action, which ends the process.
    return again ? FALSE : TRUE;
}

}  // namespace

void InstallStopHandlers() {
    if (g_run_ended == nullptr) {
        g_run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool StopSignalled() {
    return g_stop_signalled.load(std::memory_order_relaxed);
}

void RunEnded() {
    if (g_run_ended != nullptr) {
        SetEvent(g_run_ended);
    }
}

}  // namespace palvenor::cli
