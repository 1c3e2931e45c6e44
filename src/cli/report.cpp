#include "cli/report.h"

#include "cli/cli_texts.h"
#include "core/messages.h"

namespace palvenor::cli {

namespace {

void PrintFailures(const RunOutcome& outcome, std::FILE* err) {
    if (!outcome.error.empty()) {
        std::fprintf(err, "%s%s\n", text::kRunFailed, outcome.error.c_str());
    }
    if (outcome.failed_pages > 0) {
        std::fprintf(err, msg::kFailedPagesFormat, outcome.failed_pages);
        std::fputc('\n', err);
        for (const std::string& address : outcome.failed_addresses) {
            std::fprintf(err, "%s%s\n", text::kFailedAddressPrefix, address.c_str());
        }
    }
    if (outcome.failed_writes > 0) {
        std::fprintf(err, msg::kFailedWritesFormat, outcome.failed_writes);
        std::fputc('\n', err);
    }
}

}  // namespace

int ExitCodeFor(const RunOutcome& outcome) {
    if (!outcome.output_opened) {
        return kExitCannotRun;
    }
    if (outcome.stopped) {
        return kExitStopped;
    }
    if (outcome.failed_pages > 0 || outcome.failed_writes > 0 || !outcome.error.empty()) {
        return kExitIncomplete;
    }
    return kExitDone;
}

void PrintSummary(const RunOutcome& outcome, const std::string& output_path, std::FILE* out,
                  std::FILE* err) {
    if (!outcome.output_opened) {
        std::fprintf(err, "%s\n", msg::kOutputNotOpened);
        return;
    }
    PrintFailures(outcome, err);
    std::fflush(err);
    if (outcome.stopped) {
        std::fprintf(out, "%s\n", text::kStoppedByUser);
    }
    // After a stop the file still matters, even without records.
    if (outcome.records > 0 || outcome.stopped) {
        std::fprintf(out, text::kSavedFormat, outcome.records, output_path.c_str());
        std::fputc('\n', out);
    } else {
        std::fprintf(out, "%s\n", msg::kNothingFound);
    }
    std::fflush(out);
}

}  // namespace palvenor::cli
