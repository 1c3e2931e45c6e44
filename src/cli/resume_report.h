// What the command line adds to its summary about going on with a run.
#pragma once

#include <cstdio>
#include <string>

#include "core/run/run_host.h"

namespace palvenor::cli {

// A continued run's notes: an entry its list no longer held, the pages
// carried over from earlier runs.
void PrintResumeNotes(const RunOutcome& outcome, std::FILE* err);

// How to go on with a run that left its journal and wrote a record.
void PrintResumeHint(const RunOutcome& outcome, const std::string& output_path, std::FILE* out);

}  // namespace palvenor::cli
