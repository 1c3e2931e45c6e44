/*
 * Executes one run on its own thread, with the object itself as the host the engine polls and
 * reports to.
 */
#include "app/my_thread.h"

namespace palvenor::app {

TMyThread::TMyThread(QObject* window, ui::WorkerCalls& calls, RunConfig config)
    : ui::WorkerRelay(calls), FWindow(window), FConfig(std::move(config)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TMyThread::~TMyThread() {
    if (!FRunReturned.load(std::memory_order_acquire)) {
        wait();
    }
}

void TMyThread::run() {
    Execute(FConfig, *this);
    FRunReturned.store(true, std::memory_order_release);
}

bool TMyThread::StopRequested() {
    return isInterruptionRequested();
}

// The queued call blocks its caller, so calling this from the window's own thread would deadlock.
void TMyThread::OnWindow(const std::function<void()>& call) {
    QMetaObject::invokeMethod(FWindow, call, Qt::BlockingQueuedConnection);
}

}  // namespace palvenor::app
