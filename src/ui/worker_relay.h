// The engine's side of a window's worker: its callbacks become WorkerCalls
// carried to the window's thread by the toolkit. Results cross the threads as
// values, read while the engine waits for the call; nothing is shared after.
#pragma once

#include <functional>

#include "core/run/run_host.h"
#include "ui/worker_calls.h"

namespace palvenor::ui {

class WorkerRelay : public RunHost {
public:
    // calls lives on the window's thread and outlives the run.
    explicit WorkerRelay(WorkerCalls& calls) : calls_(calls) {}

protected:
    // Runs call on the window's thread and returns once it has run.
    virtual void OnWindow(const std::function<void()>& call) = 0;

private:
    void OnRunStarted(const RunCounters& counters) final;
    void OnAreaStarted(const RunCounters& counters) final;
    void OnEntryDone(const RunCounters& counters) final;
    void OnRunFinished(const RunOutcome& outcome) final;

    WorkerCalls& calls_;
};

}  // namespace palvenor::ui
