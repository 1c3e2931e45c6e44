#include "cli/report.h"

#include "cli/cli_texts.h"
#include "cli/message_lines.h"
#include "cli/resume_report.h"
#include "core/base/messages.h"
#include "core/journal/page_failure.h"
#include "core/run/error_text.h"
#include "core/text/visible_text.h"

namespace palvenor::cli {

namespace {

// Why a page was lost; its address stands before it already.
std::string Reason(const Error& error) {
    std::string reason = ErrorMessage(error.kind);
    if (!error.system_text.empty()) {
        reason += ": ";
        reason += VisibleText(error.system_text);
    }
    return reason;
}

// Formats one count into a message that holds a single %d.
std::string CountLine(const char* format, int count) {
    char line[256];
    std::snprintf(line, sizeof line, format, count);
    return line;
}

void PrintFailures(const RunOutcome& outcome, std::FILE* err) {
    if (outcome.site_lost) {
        PrintMessage(err, DescribeSiteLost(*outcome.site_lost));
    }
    if (outcome.layout_changed) {
        PrintMessage(err, DescribeLayoutChanged(*outcome.layout_changed));
    }
    if (outcome.error) {
        PrintMessage(err, text::kRunFailed + VisibleText(outcome.error->system_text));
    }
    if (outcome.failed_pages > 0) {
        std::string lines = CountLine(msg::kFailedPagesFormat, outcome.failed_pages);
        for (const PageFailure& page : outcome.page_failures) {
            lines += "\n" + std::string(text::kFailedAddressPrefix) + VisibleText(page.address) +
                     " (" + Reason(page.error) + ")";
        }
        PrintMessage(err, lines);
    }
    if (outcome.failed_writes > 0) {
        // Nothing the user has was cut short when the writes went to a file
        // waiting beside it.
        std::string lines = CountLine(outcome.pending_replacement ? msg::kFailedWritesPendingFormat
                                                                  : msg::kFailedWritesFormat,
                                      outcome.failed_writes);
        if (outcome.output_error) {
            lines += "\n  " + DescribeError(*outcome.output_error);
            if (outcome.resumable) {
                lines += "\n" + std::string(WriteRecoveryAdvice(*outcome.output_error));
            }
        }
        PrintMessage(err, lines);
    }
}

// What the file holds: after a failed write only the records before it can be
// counted on. A file the run was to replace holds what it held before.
void PrintSaved(const RunOutcome& outcome, const std::string& output_path, std::FILE* out) {
    if (outcome.pending_replacement) {
        PrintMessage(
            out, DescribePending(*outcome.pending_replacement, output_path, RecordsKept(outcome)));
        return;
    }
    const std::string path = VisibleText(output_path);
    char line[1024];
    if (outcome.failed_writes > 0) {
        std::snprintf(line, sizeof line, text::kIncompleteFormat, path.c_str(),
                      outcome.records_before_failed_write);
    } else {
        std::snprintf(line, sizeof line, text::kSavedFormat, outcome.records, path.c_str());
    }
    PrintMessage(out, line);
}

}  // namespace

int ExitCodeFor(const RunOutcome& outcome) {
    if (!outcome.output_opened) {
        return kExitCannotRun;
    }
    if (outcome.stopped) {
        return kExitStopped;
    }
    // A new file kept beside the previous one is not where the caller asked
    // for it: a script must not take the previous file for the new one.
    // Nor is a change report asked for and not written the run asked for.
    const bool report_failed = outcome.changes && outcome.changes->report_error;
    if (outcome.failed_pages > 0 || outcome.failed_writes > 0 || outcome.error ||
        outcome.site_lost || outcome.layout_changed || outcome.kept_beside || report_failed ||
        outcome.pending_replacement) {
        return kExitIncomplete;
    }
    return kExitDone;
}

void PrintSummary(const RunOutcome& outcome, const std::string& output_path, std::FILE* out,
                  std::FILE* err) {
    if (!outcome.output_opened) {
        PrintMessage(err, outcome.output_error ? std::string(msg::kOutputNotOpened) + "\n" +
                                                     DescribeError(*outcome.output_error)
                                               : msg::kOutputNotOpened);
        return;
    }
    PrintFailures(outcome, err);
    PrintResumeNotes(outcome, err);
    // A warning beside the summary: the file may be right, but most likely
    // is not.
    if (const std::string empty = DescribeEmptyFields(outcome.empty_fields); !empty.empty()) {
        PrintMessage(err, empty);
    }
    std::fflush(err);
    if (outcome.stopped) {
        PrintMessage(out, text::kStoppedByUser);
    }
    // After a stop or a failed write the file still matters, even without
    // records.
    const std::string& saved_at = outcome.kept_beside ? *outcome.kept_beside : output_path;
    if (outcome.records > 0 || outcome.stopped || outcome.failed_writes > 0 ||
        outcome.pending_replacement) {
        PrintSaved(outcome, saved_at, out);
    } else if (!outcome.site_lost && !outcome.layout_changed) {
        PrintMessage(out, msg::kNothingFound);
    }
    if (outcome.changes) {
        PrintMessage(out, DescribeChanges(*outcome.changes));
    }
    if (outcome.kept_beside) {
        PrintMessage(out, DescribeKeptBeside(*outcome.kept_beside));
    }
    PrintResumeHint(outcome, output_path, out);
    std::fflush(out);
}

}  // namespace palvenor::cli
