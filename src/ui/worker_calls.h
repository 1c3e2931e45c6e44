// The worker's progress and hand-over as the run model takes them: plain
// values, each call made on the window's thread while the worker waits.
#pragma once

#include "core/run/run_host.h"

namespace palvenor::ui {

class WorkerCalls {
public:
    virtual ~WorkerCalls() = default;

    virtual void OnRunStarted(int area_count) = 0;
    virtual void OnAreaStarted() = 0;
    virtual void OnEntryDone(int current_area, int entries_done, int entries_announced) = 0;
    // The worker's last call.
    virtual void OnRunFinished(const RunOutcome& outcome) = 0;
};

}  // namespace palvenor::ui
