// The worker's side of a run model test: the engine itself, its stop flag
// raised after a number of entries, as a Cancel does.
#pragma once

#include "core/run/run_host.h"

namespace palvenor::ui::test {

class StoppingHost : public RunHost {
public:
    // -1: never.
    explicit StoppingHost(int stop_after) : stop_after_(stop_after) {}
    bool StopRequested() override { return stop_after_ >= 0 && shown_ >= stop_after_; }
    void OnRunStarted(const RunCounters&) override {}
    void OnAreaStarted(const RunCounters&) override {}
    void OnEntryDone(const RunCounters&) override { ++shown_; }
    void OnRunFinished(const RunOutcome&) override {}

private:
    int stop_after_;
    int shown_ = 0;
};

}  // namespace palvenor::ui::test
