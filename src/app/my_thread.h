// The worker thread of one run. It drives the engine and reaches the window
// only through its calls, each run on the window's thread while the worker
// waits: the progress callbacks and, last, the hand-over of the run's outcome.
#pragma once

#include <QThread>
#include <atomic>

#include "core/run/search_run.h"
#include "ui/worker_relay.h"

namespace palvenor::app {

class TMyThread : public QThread, private ui::WorkerRelay {
    Q_OBJECT

public:
    // The object deletes itself once its thread has finished. window's thread
    // is the one calls are made on; window and calls must outlive the thread
    // (TFrmMain::JoinWorker).
    TMyThread(QObject* window, ui::WorkerCalls& calls, RunConfig config);
    ~TMyThread() override;

protected:
    void run() override;

private:
    bool StopRequested() override;
    void OnWindow(const std::function<void()>& call) override;

    QObject* const FWindow;
    const RunConfig FConfig;
    // Raised as run() returns. Qt reports a thread's end through locks the
    // thread sanitizer cannot see; this flag is the edge it can, so that all
    // the run touched (the engine's tables included) is seen to be done
    // before the object, or the program, goes.
    std::atomic<bool> FRunReturned{false};
};

}  // namespace palvenor::app
