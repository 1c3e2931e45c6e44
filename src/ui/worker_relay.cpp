#include "ui/worker_relay.h"

namespace palvenor::ui {

void WorkerRelay::SyncInitProgress(const RunCounters& counters) {
    const int total = counters.AreaTotal.load();
    OnWindow([this, total] { FCalls.SyncInitProgress(total); });
}

void WorkerRelay::SyncStepArea(const RunCounters&) {
    OnWindow([this] { FCalls.SyncStepArea(); });
}

void WorkerRelay::SyncShowCount(const RunCounters& counters) {
    const int area = counters.CurrentArea.load();
    const int done = counters.HitDone.load();
    const int total = counters.HitTotal.load();
    OnWindow([=, this] { FCalls.SyncShowCount(area, done, total); });
}

// The outcome travels as a copy: the model learns that the run has ended
// from this call alone.
void WorkerRelay::SyncFinish(const RunOutcome& outcome) {
    OnWindow([this, outcome] { FCalls.SyncFinish(outcome); });
}

}  // namespace palvenor::ui
