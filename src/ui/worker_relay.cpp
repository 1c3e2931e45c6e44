#include "ui/worker_relay.h"

namespace palvenor::ui {

void WorkerRelay::OnRunStarted(const RunCounters& counters) {
    const int total = counters.area_count.load();
    OnWindow([this, total] { calls_.OnRunStarted(total); });
}

void WorkerRelay::OnAreaStarted(const RunCounters&) {
    OnWindow([this] { calls_.OnAreaStarted(); });
}

void WorkerRelay::OnEntryDone(const RunCounters& counters) {
    const int area = counters.current_area.load();
    const int done = counters.entries_done.load();
    const int total = counters.entries_announced.load();
    OnWindow([=, this] { calls_.OnEntryDone(area, done, total); });
}

// The outcome travels as a copy: the model learns that the run has ended
// from this call alone.
void WorkerRelay::OnRunFinished(const RunOutcome& outcome) {
    OnWindow([this, outcome] { calls_.OnRunFinished(outcome); });
}

}  // namespace palvenor::ui
