// The texts of the progress display, as pure functions of the run's state.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace palvenor::cli {

// Where the run stands, as the progress callbacks last told it.
struct ProgressState {
    int area_count = 0;
    int area_position = 0;      // 1 while the first area runs; 0 before it
    int area_index = -1;        // list index of the area in work
    bool counted = false;       // an entry of this area has been handled
    int entries_announced = 0;  // -1 when the site's count was not a number
    int entries_done = 0;
    bool stopping = false;
};

// "3/25 件 取得中", as the window shows the counter.
std::string CounterText(int done, int total);

// Time left, from the share of the run done: finished areas count whole, the
// area in work by its entries done. Nothing until some share is done.
std::optional<std::chrono::seconds> EstimateRemaining(std::chrono::steady_clock::duration elapsed,
                                                      const ProgressState& state);

// "1時間05分", "3分07秒", "9秒".
std::string FormatDuration(std::chrono::seconds duration);

// "[2/5] 東京都23区 3/25 件 取得中 残り 約 1分05秒".
std::string StatusLine(const ProgressState& state, std::optional<std::chrono::seconds> remaining);

// Terminal columns the UTF-8 text takes: CJK and full-width characters two.
int DisplayWidth(std::string_view text);

// The longest start of text, cut between characters, that takes at most columns.
std::string FitToWidth(std::string_view text, int columns);

}  // namespace palvenor::cli
