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

void CliHost::OnRunStarted(const RunCounters& counters) {
    display_.Start(counters.area_count);
}

void CliHost::OnAreaStarted(const RunCounters& counters) {
    display_.StepArea(counters.current_area);
}

void CliHost::OnEntryDone(const RunCounters& counters) {
    display_.ShowCount(counters.entries_done, counters.entries_announced);
}

// The summary follows on a clean line; the outcome itself is Execute's result.
void CliHost::OnRunFinished(const RunOutcome&) {
    display_.Clear();
}

}  // namespace palvenor::cli
