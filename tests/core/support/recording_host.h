// A run host that records every callback and can ask for a stop at a chosen
// moment, for the engine's tests.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/run/run_host.h"

namespace palvenor::test {

class RecordingHost : public RunHost {
public:
    struct Event {
        std::string kind;  // "init", "step", "count", "finish"
        int area_total, current_area, hit_total, hit_done;

        bool operator==(const Event&) const = default;
        friend void PrintTo(const Event& e, std::ostream* out) {
            *out << e.kind << " areas " << e.area_total << " current " << e.current_area << " hits "
                 << e.hit_done << "/" << e.hit_total;
        }
    };

    // Asked after every event; true raises the stop flag for good.
    std::function<bool(const Event&)> stop_after = [](const Event&) { return false; };

    // Asked at every poll; true raises the stop flag for good.
    std::function<bool()> stop_when = [] { return false; };

    bool StopRequested() override {
        ++stop_polls;
        stopped = stopped || stop_when();
        return stopped;
    }
    void SyncInitProgress(const RunCounters& c) override { Record("init", c); }
    void SyncStepArea(const RunCounters& c) override { Record("step", c); }
    void SyncShowCount(const RunCounters& c) override { Record("count", c); }
    void SyncFinish(const RunOutcome& outcome) override {
        ++finishes;
        last_outcome = outcome;
    }

    std::vector<Event> events;
    RunOutcome last_outcome;
    int finishes = 0;
    int stop_polls = 0;
    bool stopped = false;

private:
    void Record(const char* kind, const RunCounters& c) {
        events.push_back({kind, c.AreaTotal, c.CurrentArea, c.HitTotal, c.HitDone});
        if (stop_after(events.back())) {
            stopped = true;
        }
    }
};

}  // namespace palvenor::test
