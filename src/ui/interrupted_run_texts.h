// The questions about a chosen file that holds an interrupted run: going on
// with it, or overwriting one of other areas.
#pragma once

#include <string>
#include <vector>

#include "core/journal/resume_point.h"

namespace palvenor::ui {

// Names listed before the rest of a long list of areas is counted.
inline constexpr int kAreasNamed = 3;

// "北海道、青森県、岩手県 ほか 5 地域": the names in list order, the first
// kAreasNamed of a longer list, and how many more.
std::string AreaNamesText(const std::vector<int>& areas);

// Whether to go on: the question, what the run has kept so far, what No does.
std::string ResumeQuestionText(const ResumePoint& point);

// Whether to overwrite csv_path, whose interrupted run covers other areas.
std::string OtherRunQuestionText(const std::string& csv_path, const ResumePoint& point);

}  // namespace palvenor::ui
