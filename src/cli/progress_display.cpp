/*
 * Turns a run's progress calls into output: StepArea, ShowCount and Stopping update one shared
 * state, then Show draws it as the mode asks, or not at all. Start comes first, since it resets
 * that state and sets the time the estimate counts from. Clear has to run before other text goes
 * to the same terminal, or that text lands on the live line.
 */
#include "cli/progress_display.h"

#include "cli/console.h"

namespace palvenor::cli {

namespace {

// The live line follows the run closely but never floods a slow terminal.
constexpr auto kLiveInterval = std::chrono::milliseconds(100);
// A log gets a counter line at most this often.
constexpr auto kPlainInterval = std::chrono::seconds(1);

constexpr int kDefaultColumns = 80;

}  // namespace

// Widths below 2 would leave nothing once ShowLive keeps one column free, so the default replaces
// them.
ProgressDisplay::ProgressDisplay(ProgressMode mode, std::FILE* out, int columns, NowFunction now)
    : mode_(mode), out_(out), columns_(columns > 1 ? columns : kDefaultColumns), now_(now) {}

void ProgressDisplay::Start(int area_count) {
    state_ = ProgressState{};
    state_.area_count = area_count;
    started_ = now_();
}

void ProgressDisplay::StepArea(int area_index) {
    ++state_.area_position;
    state_.area_index = area_index;
    // Until the area's first ShowCount, the line shows the fetching text instead of a counter.
    state_.counted = false;
    state_.entries_announced = 0;
    state_.entries_done = 0;
    Show(true);
}

void ProgressDisplay::ShowCount(int done, int total) {
    state_.counted = true;
    state_.entries_done = done;
    state_.entries_announced = total;
    Show(false);
}

void ProgressDisplay::Stopping() {
    if (state_.stopping) {
        return;
    }
    state_.stopping = true;
    Show(true);
}

void ProgressDisplay::Clear() {
    if (mode_ == ProgressMode::kLive && last_live_draw_) {
        Print(out_, "\r\x1b[K");
        std::fflush(out_);
        // With no draw on record, a second Clear prints nothing and the next counter update is
        // drawn at once.
        last_live_draw_.reset();
    }
}

void ProgressDisplay::Show(bool forced) {
    if (mode_ == ProgressMode::kLive) {
        ShowLive(forced);
    } else if (mode_ == ProgressMode::kPlain) {
        ShowPlain(forced);
    }
}

// Area starts and the stop notice always show; counter updates wait their turn.
void ProgressDisplay::ShowLive(bool forced) {
    const Clock::time_point now = now_();
    if (!forced && last_live_draw_ && now - *last_live_draw_ < kLiveInterval) {
        return;
    }
    // One column stays free: a full line could wrap, and the carriage return would then miss its
    // start.
    const std::string line = FitToWidth(CurrentLine(), columns_ - 1);
    PrintFormat(out_, "\r%s\x1b[K", line.c_str());
    std::fflush(out_);
    last_live_draw_ = now;
}

void ProgressDisplay::ShowPlain(bool forced) {
    const Clock::time_point now = now_();
    if (!forced) {
        if (last_counter_line_ && now - *last_counter_line_ < kPlainInterval) {
            return;
        }
        // Forced lines leave this time alone, so an area's start does not delay the next counter
        // line.
        last_counter_line_ = now;
    }
    PrintFormat(out_, "%s\n", CurrentLine().c_str());
    std::fflush(out_);
}

std::string ProgressDisplay::CurrentLine() {
    return StatusLine(state_, EstimateRemaining(now_() - started_, state_));
}

ProgressMode ModeForStderr(bool quiet) {
    if (quiet) {
        return ProgressMode::kQuiet;
    }
    return IsConsole(stderr) ? ProgressMode::kLive : ProgressMode::kPlain;
}

int StderrColumns() {
    const int columns = ConsoleColumns(stderr);
    return columns > 0 ? columns : kDefaultColumns;
}

}  // namespace palvenor::cli
