// A window without a toolkit for the run model: it keeps what the model set
// on each control, and a worker that only records what it was asked.
#pragma once

#include <string>
#include <vector>

#include "ui/run_worker.h"
#include "ui/window_controls.h"

namespace palvenor::ui::test {

class FakeWindow : public WindowControls {
public:
    std::vector<int> ticked;

    bool selection_enabled = true;
    bool start_enabled = true;
    bool cancel_enabled = false;
    std::string status;
    std::string status2;
    int bar_maximum = 100;
    int bar_position = 0;
    std::vector<int> positions;  // every position set, in order
    bool bar_visible = false;
    int repaints = 0;
    int settings_saved = 0;
    int event_loop_ended = 0;

    WindowHandle Handle() override { return this; }
    std::vector<int> TickedAreas() override { return ticked; }
    void SetSelectionEnabled(bool enabled) override { selection_enabled = enabled; }
    void SetStartEnabled(bool enabled) override { start_enabled = enabled; }
    void SetCancelEnabled(bool enabled) override { cancel_enabled = enabled; }
    void SetStatus(const std::string& text) override { status = text; }
    void SetStatus2(const std::string& text) override { status2 = text; }
    void ResetStatusColour() override {}
    void SetProgressRange(int maximum) override {
        bar_position = 0;
        bar_maximum = maximum;
    }
    void SetProgressPosition(int position) override {
        bar_position = position;
        positions.push_back(position);
    }
    void SetProgressVisible(bool visible) override { bar_visible = visible; }
    void RepaintNow() override { ++repaints; }
    void SaveSettings() override { ++settings_saved; }
    void EndEventLoop() override { ++event_loop_ended; }

    // The controls are the user's: between runs.
    bool Idle() const { return selection_enabled && start_enabled && !cancel_enabled; }
    // As the window comes up, before any run.
    bool Untouched() const { return Idle() && !bar_visible && status.empty() && status2.empty(); }
    // As a run leaves it: idle, the bar where the run stood, and the end told
    // on the two status lines.
    bool EndShown(const std::string& outcome, const std::string& count) const {
        return Idle() && bar_visible && status2 == outcome && status == count;
    }
    // As they stay while a run goes on.
    bool RunningState() const {
        return !selection_enabled && !start_enabled && cancel_enabled && bar_visible;
    }
};

class FakeWorker : public RunWorker {
public:
    std::vector<RunConfig> started;
    int stop_requests = 0;

    void StartWorker(RunConfig config) override { started.push_back(std::move(config)); }
    void RequestStop() override { ++stop_requests; }
};

}  // namespace palvenor::ui::test
