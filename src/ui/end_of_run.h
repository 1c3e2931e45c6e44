// What the user is told when a run has ended, from the run's status and the
// outcome its worker handed over.
#pragma once

#include <string>

#include "core/run/run_host.h"
#include "ui/end_labels.h"
#include "ui/run_status.h"

namespace palvenor::ui {

struct EndOfRun {
    enum class Kind {
        Silent,        // stopped by the user: nothing to say
        Error,         // an "Error" box: nothing, or not everything, was saved
        NothingFound,  // the run found no record
        Completed,     // beep, alert, and the question whether to open the file
    };
    Kind kind = Kind::Silent;
    std::string text;  // the box's text, UTF-8; empty for Silent
    // Shown before the box, and kept until the next Start.
    EndLabels labels;

    bool operator==(const EndOfRun&) const = default;
};

EndOfRun DescribeEnd(RunStatus status, const RunOutcome& outcome, const std::string& output_path);

}  // namespace palvenor::ui
