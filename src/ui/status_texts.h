// The texts of the window's two status lines, and the whole list of them for
// the checks that each one fits the lines' room.
#pragma once

#include <string>
#include <vector>

namespace palvenor::ui {

// The largest counts the lines are made to hold: entries of one area, the
// records of a file, the pages of a run not fetched.
inline constexpr int kLargestAreaCount = 9999;
inline constexpr int kLargestRecords = 99999;
inline constexpr int kLargestFailedPages = 9999;

// The count line while an area's entries are fetched: "12/136 件 取得中".
std::string RunningCountText(int done, int total);

// Every text either line can show, each once: the running texts with the
// largest counts, the 53 area names, and the end of every kind of run.
std::vector<std::string> EveryStatusText();

}  // namespace palvenor::ui
