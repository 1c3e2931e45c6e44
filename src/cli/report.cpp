#include "cli/report.h"

#include "cli/cli_texts.h"
#include "core/error_text.h"
#include "core/messages.h"

namespace palvenor::cli {

namespace {

// Why a page was lost; its address stands before it already.
std::string Reason(const Error& error) {
    std::string reason = ErrorMessage(error.kind);
    if (!error.system_text.empty()) {
        reason += ": ";
        reason += error.system_text;
    }
    return reason;
}

void PrintFailures(const RunOutcome& outcome, std::FILE* err) {
    if (outcome.site_lost) {
        std::fprintf(err, "%s: %s\n", text::kProgramName,
                     DescribeSiteLost(*outcome.site_lost).c_str());
    }
    if (outcome.error) {
        std::fprintf(err, "%s%s\n", text::kRunFailed, outcome.error->system_text.c_str());
    }
    if (outcome.failed_pages > 0) {
        std::fprintf(err, msg::kFailedPagesFormat, outcome.failed_pages);
        std::fputc('\n', err);
        for (const PageFailure& page : outcome.page_failures) {
            std::fprintf(err, "%s%s (%s)\n", text::kFailedAddressPrefix, page.address.c_str(),
                         Reason(page.error).c_str());
        }
    }
    if (outcome.failed_writes > 0) {
        std::fprintf(err, msg::kFailedWritesFormat, outcome.failed_writes);
        std::fputc('\n', err);
        if (outcome.output_error) {
            std::fprintf(err, "  %s\n", DescribeError(*outcome.output_error).c_str());
        }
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
    if (outcome.failed_pages > 0 || outcome.failed_writes > 0 || outcome.error ||
        outcome.site_lost) {
        return kExitIncomplete;
    }
    return kExitDone;
}

void PrintSummary(const RunOutcome& outcome, const std::string& output_path, std::FILE* out,
                  std::FILE* err) {
    if (!outcome.output_opened) {
        std::fprintf(err, "%s\n", msg::kOutputNotOpened);
        if (outcome.output_error) {
            std::fprintf(err, "%s\n", DescribeError(*outcome.output_error).c_str());
        }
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
    } else if (!outcome.site_lost) {
        std::fprintf(out, "%s\n", msg::kNothingFound);
    }
    std::fflush(out);
}

}  // namespace palvenor::cli
