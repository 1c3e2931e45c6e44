// The worker thread of one run. It drives the engine and reaches the window
// only through its calls, each run on the window's thread while the worker
// waits: the progress callbacks and, last, the hand-over of the run's outcome.
#pragma once

#include <QThread>
#include <atomic>

#include "core/run/search_run.h"
#include "ui/worker_relay.h"

namespace palvenor::qt {

class SearchThread : public QThread, private ui::WorkerRelay {
    Q_OBJECT

public:
    // The object deletes itself once its thread has finished. window's thread
    // is the one calls are made on; window and calls must outlive the thread
    // (MainWindow::JoinWorker).
    SearchThread(QObject* window, ui::WorkerCalls& calls, RunConfig config);
    ~SearchThread() override;

protected:
    void run() override;

private:
    bool StopRequested() override;
    void OnWindow(const std::function<void()>& call) override;

    QObject* const window_;
    const RunConfig config_;
    // Raised as run() returns. Qt reports a thread's end through locks the
    // thread sanitizer cannot see; this flag is the edge it can, so that all
    // the run touched (the engine's tables included) is seen to be done
    // before the object, or the program, goes.
    std::atomic<bool> run_returned_{false};
};

}  // namespace palvenor::qt
