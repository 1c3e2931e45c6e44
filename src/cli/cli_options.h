// The command line, parsed without side effects (it only looks whether the
// output names a folder) so that every rule can be checked on its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/config/output_name.h"
#include "core/run/search_run.h"

namespace palvenor::cli {

struct CliOptions {
    // Ascending, without duplicates; nullopt: take the areas ticked in kst.ini.
    std::optional<std::vector<int>> areas;
    // The form's extension already appended where needed (WithFormExtension):
    // ".csv" when no form is given; going on keeps a name that ends in any
    // form's extension.
    std::string output;
    // nullopt: the Shift-JIS CSV, or going on, the journal's form.
    std::optional<FileForm> form = std::nullopt;
    std::string site_base;  // empty: look in the environment and the settings
    std::chrono::milliseconds delay{RunConfig::kDefaultDelay};
    // As given to --proxy, checked when the run is put together; nullopt:
    // the settings file's.
    std::optional<std::string> proxy;
    // Go on with the unfinished run that wrote output.
    bool resume = false;
    // The previous result file an update run takes its records from; the
    // output is this file unless --output names another.
    std::optional<std::string> update;
    // No change report beside the output of a run that compares.
    bool no_changes = false;
    bool quiet = false;
    bool list_areas = false;
    bool help = false;
    bool version = false;
};

// args: the arguments after the program name. Options take their value as the
// next argument or after '=' ("--areas=0,1"). What cannot be taken fails with
// ErrorKind::kBadArgument, its detail the sentence for the user.
Result<CliOptions> ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, with the pause's default and bounds filled in.
std::string UsageText();

}  // namespace palvenor::cli
