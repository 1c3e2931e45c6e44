/*
 * Runs one search on its own thread: ThreadMain hands the engine this object, OnWindow sends its
 * calls to the window's thread, and Join serves them there until the thread ends.
 */
#include "win32/search_thread.h"

#include <system_error>

namespace palvenor::win32 {

void ServeWorkerCall(LPARAM call) {
    (*reinterpret_cast<const std::function<void()>*>(call))();
}

SearchThread::SearchThread(HWND window, ui::WorkerCalls& calls, RunConfig config)
    : ui::WorkerRelay(calls), window_(window), config_(std::move(config)) {
    // Started only in the body, when config_ and stop_ are built, since the new thread may read
    // them at once.
    thread_ = ScopedHandle(CreateThread(nullptr, 0, &SearchThread::ThreadMain, this, 0, nullptr));
    if (!thread_) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateThread");
    }
}

SearchThread::~SearchThread() {
    // Raises no stop flag: without an earlier RequestStop this waits for the whole run.
    Join();
}

DWORD WINAPI SearchThread::ThreadMain(void* self) {
    SearchThread& worker = *static_cast<SearchThread*>(self);
    Execute(worker.config_, worker);
    return 0;
}

void SearchThread::RequestStop() {
    stop_.store(true);
}

void SearchThread::Join() {
    if (!thread_) {
        return;
    }
    // Only sent messages are served here: the worker's calls, nothing the
    // user does.
    const HANDLE handle = thread_.Get();
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        // The peek itself delivers the waiting sent message; without it the worker would stay
        // blocked in SendMessageW and never end.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    thread_ = ScopedHandle();
}

bool SearchThread::StopRequested() {
    return stop_.load();
}

void SearchThread::OnWindow(const std::function<void()>& call) {
    SendMessageW(window_, kWorkerCallMessage, 0, reinterpret_cast<LPARAM>(&call));
}

}  // namespace palvenor::win32
