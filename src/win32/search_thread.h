// The worker thread of one run. It drives the engine and reaches the window
// only through its calls, each a message sent to the window and run on the
// window's thread while the worker waits: the progress callbacks and, last,
// the hand-over of the run's outcome. A sent message is served by every
// message loop of the window's thread, a message box's and the save dialog's
// included, so a call never waits for the user to answer a question.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "core/run/search_run.h"
#include "ui/worker_relay.h"
#include "win32/scoped_win.h"

namespace palvenor::win32 {

// The message that carries a call; its lParam points to a std::function<void()>.
inline constexpr UINT kWorkerCallMessage = WM_APP + 1;

// Runs the call a kWorkerCallMessage carries.
void ServeWorkerCall(LPARAM call);

class SearchThread : private ui::WorkerRelay {
public:
    // Starts the run at once. calls lives on the thread that owns window and
    // must outlive this object.
    SearchThread(HWND window, ui::WorkerCalls& calls, RunConfig config);
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;
    // Joins the thread.
    ~SearchThread();

    // Raises the stop flag; the run stops after the entry or area in work.
    void RequestStop();
    // Waits until the thread has ended, serving its calls meanwhile. Call on
    // the window's thread.
    void Join();

private:
    static DWORD WINAPI ThreadMain(void* self);

    bool StopRequested() override;
    void OnWindow(const std::function<void()>& call) override;

    const HWND window_;
    const RunConfig config_;
    std::atomic<bool> stop_{false};
    ScopedHandle thread_;
};

}  // namespace palvenor::win32
