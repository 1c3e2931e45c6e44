// The run's host on the command line: the stop flag comes from the signal
// handler, the progress goes to the display.
#pragma once

#include <functional>

#include "cli/progress_display.h"
#include "core/run/run_host.h"

namespace palvenor::cli {

class CliHost : public RunHost {
public:
    CliHost(ProgressDisplay& display, std::function<bool()> stop_requested);

    bool StopRequested() override;
    void OnRunStarted(const RunCounters& counters) override;
    void OnAreaStarted(const RunCounters& counters) override;
    void OnEntryDone(const RunCounters& counters) override;
    void OnRunFinished(const RunOutcome& outcome) override;

private:
    ProgressDisplay& display_;
    std::function<bool()> stop_requested_;
    bool stop_announced_ = false;
};

}  // namespace palvenor::cli
