/*
 * Runs one configured search on its own thread, handing each call to the window's thread and
 * blocking until it has been carried out there.
 */
#include "qt/search_thread.h"

namespace palvenor::qt {

SearchThread::SearchThread(QObject* window, ui::WorkerCalls& calls, RunConfig config)
    : ui::WorkerRelay(calls), window_(window), config_(std::move(config)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

SearchThread::~SearchThread() {
    if (!run_returned_.load(std::memory_order_acquire)) {
        wait();
    }
}

void SearchThread::run() {
    Execute(config_, *this);
    run_returned_.store(true, std::memory_order_release);
}

bool SearchThread::StopRequested() {
    return isInterruptionRequested();
}

// Must not be called on the window's own thread: a blocking queued call would then wait for
// itself.
void SearchThread::OnWindow(const std::function<void()>& call) {
    QMetaObject::invokeMethod(window_, call, Qt::BlockingQueuedConnection);
}

}  // namespace palvenor::qt
