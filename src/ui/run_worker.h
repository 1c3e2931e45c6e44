// Starting the worker of a run and asking it to stop. The window's toolkit
// owns the thread; its progress and its hand-over come back to the run model
// on the window's thread, the hand-over exactly once per started run.
#pragma once

#include "core/run/search_run.h"

namespace palvenor::ui {

class RunWorker {
public:
    virtual ~RunWorker() = default;

    virtual void StartWorker(RunConfig config) = 0;
    // Raises the worker's stop flag; it stops after the entry or area in work.
    virtual void RequestStop() = 0;
};

}  // namespace palvenor::ui
