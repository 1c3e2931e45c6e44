// What the command line says at the end of a run, and its exit code.
#pragma once

#include <cstdio>
#include <string>

#include "core/run/run_host.h"

namespace palvenor::cli {

enum ExitCode : int {
    kExitDone = 0,
    kExitCannotRun = 1,
    kExitUsage = 2,
    kExitIncomplete = 3,  // pages not fetched, writes failed, or the run broke off
    kExitStopped = 130,   // as a shell reports a program ended by Ctrl-C
};

int ExitCodeFor(const RunOutcome& outcome);

// The summary goes to out; failures (and their page addresses) to err.
void PrintSummary(const RunOutcome& outcome, const std::string& output_path, std::FILE* out,
                  std::FILE* err);

}  // namespace palvenor::cli
