#include "cli/cli_app.h"

#include <cstdio>
#include <string>
#include <utility>

#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "cli/cli_texts.h"
#include "cli/console.h"
#include "cli/message_lines.h"
#include "cli/progress_display.h"
#include "cli/report.h"
#include "cli/stop_signal.h"
#include "core/config/areas.h"
#include "core/config/paths.h"
#include "core/run/error_text.h"
#include "core/run/run_setup.h"
#include "core/run/search_run.h"
#include "core/system/instance_lock.h"
#include "core/text/visible_text.h"

namespace palvenor::cli {

namespace {

void PrintError(const std::string& message) {
    PrintMessage(stderr, message);
}

void PrintUsageError(const std::string& message) {
    PrintMessage(stderr, message + "\n" + text::kSeeHelp);
}

// Why a run could not be put together, and where to mend it.
std::string DescribeSetupError(const Error& error) {
    std::string text = ErrorMessage(error.kind);
    switch (error.kind) {
        case ErrorKind::kNoAreaSelected:
            return text + "\n" + text::kUseAreasOption;
        case ErrorKind::kSiteBaseMissing:
            return text + "\n" + text::kSettingsFileIs + VisibleText(error.detail) + "\n" +
                   text::kSiteBaseOtherWays;
        case ErrorKind::kPreviousOtherForm:
            return text + "\n" + VisibleText(error.detail) + "\n" + text::kOtherFormNeedsOutput;
        default:
            return error.detail.empty() ? text : text + "\n" + VisibleText(error.detail);
    }
}

// --help, --version and --list-areas answer at once; true when one did.
bool AnswerInformation(const CliOptions& options) {
    if (options.help) {
        Print(stdout, UsageText());
    } else if (options.version) {
        PrintFormat(stdout, "%s %s\n", text::kProgramName, PALVENOR_CLI_VERSION);
    } else if (options.list_areas) {
        for (int i = 0; i < kAreaCount; ++i) {
            PrintFormat(stdout, "%d\t%s\n", i, AreaNames[i]);
        }
    } else {
        return false;
    }
    return true;
}

int RunAndReport(const CliOptions& options, RunConfig config) {
    ProgressDisplay display(ModeForStderr(options.quiet), stderr, StderrColumns());
    CliHost host(display, StopSignalled);
    InstallStopHandlers();
    const RunOutcome outcome = Execute(config, host);
    display.Clear();
    PrintSummary(outcome, config.output_path, stdout, stderr);
    if (outcome.site_lost && ProxyMightReach(*outcome.site_lost) &&
        config.download.proxy.mode == ProxyMode::kDirect && SystemProxyConfigured()) {
        PrintMessage(stderr, text::kTryProxySystem);
    }
    RunEnded();
    return ExitCodeFor(outcome);
}

int RunWithOptions(const CliOptions& options) {
    RunInputs inputs;
    if (!options.site_base.empty()) {
        inputs.site_base = options.site_base;
    }
    inputs.areas = options.areas;
    inputs.output_path = options.output;
    inputs.delay = options.delay;
    inputs.resume = options.resume;
    inputs.form = options.form;
    inputs.previous_path = options.update;
    inputs.update = options.update.has_value();
    inputs.change_report = !options.no_changes;
    inputs.proxy = options.proxy;
    // Held until we return: the page file is shared by every instance, and
    // where a run goes on is read under it, so that no other run can write
    // the file between the reading and the run.
    InstanceLock lock;
    if (!lock.Acquire(DefaultLockPath())) {
        PrintError(lock.HolderRunning() ? text::kAnotherInstance : text::kWindowOpen);
        return kExitCannotRun;
    }
    // The command line holds the lock only to run.
    InstanceLock::MarkRunning(true);
    Result<RunConfig> config = AssembleRun(inputs);
    if (!config) {
        PrintError(DescribeSetupError(config.error()));
        return kExitUsage;
    }
    // A file at the output stays until the run has finished, which then
    // replaces it: whether it could be is told now, not after the run.
    if (const Status replaceable = CheckReplaceable(config->output_path); !replaceable.ok()) {
        PrintError(DescribeNotReplaced(replaceable.error()));
        return kExitCannotRun;
    }
    return RunAndReport(options, *std::move(config));
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    const Result<CliOptions> options = ParseCommandLine(args);
    if (!options) {
        PrintUsageError(options.error().detail);
        return kExitUsage;
    }
    if (AnswerInformation(*options)) {
        return kExitDone;
    }
    return RunWithOptions(*options);
}

}  // namespace palvenor::cli
