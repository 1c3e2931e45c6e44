// The worker thread of one run. It drives the engine and reaches the window
// only through its calls, each run on the window's thread while the worker
// waits: the progress callbacks and, last, the hand-over of the run's outcome.
#pragma once

#include <QThread>
#include <atomic>

#include "core/run_host.h"
#include "core/search_run.h"

namespace palvenor::app {

class TFrmMain;

class TMyThread : public QThread, private RunHost {
    Q_OBJECT

public:
    // The object deletes itself once its thread has finished. The window must
    // outlive the thread (TFrmMain::JoinWorker).
    TMyThread(TFrmMain* window, RunConfig config);
    ~TMyThread() override;

protected:
    void run() override;

private:
    bool StopRequested() override;
    void SyncInitProgress(const RunCounters& counters) override;
    void SyncStepArea(const RunCounters& counters) override;
    void SyncShowCount(const RunCounters& counters) override;
    void SyncFinish(const RunOutcome& outcome) override;

    // Runs call(window) on the window's thread and waits for it.
    template <typename Call>
    void OnWindow(Call call);

    TFrmMain* const FWindow;
    const RunConfig FConfig;
    // Raised as run() returns. Qt reports a thread's end through locks the
    // thread sanitizer cannot see; this flag is the edge it can, so that all
    // the run touched (the engine's tables included) is seen to be done
    // before the object, or the program, goes.
    std::atomic<bool> FRunReturned{false};
};

}  // namespace palvenor::app
