// Shows a run's progress on a stream: one live line on a terminal, plain lines
// in a log, nothing when asked to be quiet.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include "cli/progress_format.h"

namespace palvenor::cli {

enum class ProgressMode { kQuiet, kPlain, kLive };

class ProgressDisplay {
public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = std::function<Clock::time_point()>;

    // columns: width of the terminal (live mode); the line is cut to fit so
    // that the carriage return always lands on its start.
    ProgressDisplay(ProgressMode mode, std::FILE* out, int columns, NowFunction now = Clock::now);

    void Start(int area_count);
    void StepArea(int area_index);
    void ShowCount(int done, int total);
    void Stopping();
    // Removes the live line, so that what follows starts on a clean line.
    void Clear();

private:
    void Show(bool forced);
    void ShowLive(bool forced);
    void ShowPlain(bool forced);
    std::string CurrentLine();

    ProgressMode mode_;
    std::FILE* out_;
    int columns_;
    NowFunction now_;
    ProgressState state_;
    Clock::time_point started_{};
    std::optional<Clock::time_point> last_live_draw_;     // unset: no live line shown
    std::optional<Clock::time_point> last_counter_line_;  // plain mode
};

// The mode for stderr: quiet when asked, live on a terminal, plain otherwise.
ProgressMode ModeForStderr(bool quiet);

// Columns of the terminal on stderr, or a common default.
int StderrColumns();

}  // namespace palvenor::cli
