// The worker's progress and hand-over as the run model takes them: plain
// values, each call made on the window's thread while the worker waits.
#pragma once

#include "core/run/run_host.h"

namespace palvenor::ui {

class WorkerCalls {
public:
    virtual ~WorkerCalls() = default;

    virtual void SyncInitProgress(int area_total) = 0;
    virtual void SyncStepArea() = 0;
    virtual void SyncShowCount(int current_area, int hit_done, int hit_total) = 0;
    // The worker's last call.
    virtual void SyncFinish(const RunOutcome& outcome) = 0;
};

}  // namespace palvenor::ui
