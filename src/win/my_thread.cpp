/*
 * Runs Execute on a thread of its own and carries the worker's calls to the window's thread as
 * sent messages, each of which holds the worker until it has been handled. A stop request only
 * sets a flag. The destructor waits for the thread to end and serves those calls meanwhile.
 */
#include "win/my_thread.h"

#include <system_error>

namespace palvenor::win {

void ServeWorkerCall(LPARAM call) {
    (*reinterpret_cast<const std::function<void()>*>(call))();
}

TMyThread::TMyThread(HWND window, ui::WorkerCalls& calls, RunConfig config)
    : ui::WorkerRelay(calls), FWindow(window), FConfig(std::move(config)) {
    FThread = CreateThread(nullptr, 0, &TMyThread::ThreadMain, this, 0, nullptr);
    if (FThread == nullptr) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateThread");
    }
}

TMyThread::~TMyThread() {
    Join();
}

DWORD WINAPI TMyThread::ThreadMain(void* self) {
    TMyThread& worker = *static_cast<TMyThread*>(self);
    Execute(worker.FConfig, worker);
    return 0;
}

void TMyThread::RequestStop() {
    FStop.store(true);
}

void TMyThread::Join() {
    if (FThread == nullptr) {
        return;
    }
    // Only sent messages are served here: the worker's calls, nothing the
    // user does.
    while (MsgWaitForMultipleObjects(1, &FThread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        // The peek is what delivers the pending sent message; without it the worker would stay
        // blocked in SendMessageW and this wait would not end.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(FThread);
    FThread = nullptr;
}

bool TMyThread::StopRequested() {
    return FStop.load();
}

// The address of call may be passed because SendMessageW returns only after the window procedure
// has.
void TMyThread::OnWindow(const std::function<void()>& call) {
    SendMessageW(FWindow, kWorkerCallMessage, 0, reinterpret_cast<LPARAM>(&call));
}

}  // namespace palvenor::win
