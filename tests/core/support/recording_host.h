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
        int area_count, current_area, entries_announced, entries_done;

        bool operator==(const Event&) const = default;
        friend void PrintTo(const Event& e, std::ostream* out) {
            *out << e.kind << " areas " << e.area_count << " current " << e.current_area << " hits "
                 << e.entries_done << "/" << e.entries_announced;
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
    void OnRunStarted(const RunCounters& c) override { Record("init", c); }
    void OnAreaStarted(const RunCounters& c) override { Record("step", c); }
    void OnEntryDone(const RunCounters& c) override { Record("count", c); }
    void OnRunFinished(const RunOutcome& outcome) override {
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
        events.push_back({kind, c.area_count, c.current_area, c.entries_announced, c.entries_done});
        if (stop_after(events.back())) {
            stopped = true;
        }
    }
};

}  // namespace palvenor::test
