#include "cli/cli_host.h"

#include <utility>

namespace palvenor::cli {

CliHost::CliHost(ProgressDisplay& display, std::function<bool()> stop_requested)
    : display_(display), stop_requested_(std::move(stop_requested)) {}

// The run polls this often, so the display learns of a stop request soon
// after the signal, even while an entry is still being finished.
bool CliHost::StopRequested() {
    const bool stop = stop_requested_();
    if (stop && !stop_announced_) {
        stop_announced_ = true;
        display_.Stopping();
    }
    return stop;
}

void CliHost::SyncInitProgress(const RunCounters& counters) {
    display_.Start(counters.AreaTotal);
}

void CliHost::SyncStepArea(const RunCounters& counters) {
    display_.StepArea(counters.CurrentArea);
}

void CliHost::SyncShowCount(const RunCounters& counters) {
    display_.ShowCount(counters.HitDone, counters.HitTotal);
}

// The summary follows on a clean line; the outcome itself is Execute's result.
void CliHost::SyncFinish(const RunOutcome&) {
    display_.Clear();
}

}  // namespace palvenor::cli
