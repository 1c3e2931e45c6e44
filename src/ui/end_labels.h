// The status lines of the window once a run has ended: how it ended, and
// the records or the reason, in words short enough for the lines' room.
#pragma once

#include <string>

#include "core/run/run_host.h"
#include "ui/run_status.h"

namespace palvenor::ui {

struct EndLabels {
    std::string outcome;  // the upper line: 完了, 中断, エラー, 該当なし
    std::string count;    // the lower line: the records, or why the run failed

    bool operator==(const EndLabels&) const = default;
};

EndLabels DescribeEndLabels(RunStatus status, const RunOutcome& outcome);

}  // namespace palvenor::ui
