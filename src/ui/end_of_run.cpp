#include "ui/end_of_run.h"

#include <cstdio>
#include <utility>

#include "core/base/messages.h"
#include "core/run/error_text.h"
#include "core/text/visible_text.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

std::string CountLine(const char* format, int count) {
    char line[256];
    std::snprintf(line, sizeof line, format, count);
    return line;
}

// The lines about what a comparison with the previous file found, pages not
// fetched, key columns empty in most records, what a continued run met on its
// way back in, and where the new file went when the previous one was left
// as it was, each with its line break before it; empty when there is nothing
// of the kind. The words are the command line's.
std::string PagesLine(const RunOutcome& outcome) {
    std::string lines;
    if (outcome.changes) {
        lines += "\n" + DescribeChanges(*outcome.changes);
    }
    if (outcome.failed_pages > 0) {
        lines += "\n" + CountLine(msg::kFailedPagesFormat, outcome.failed_pages);
    }
    if (const std::string empty = DescribeEmptyFields(outcome.empty_fields); !empty.empty()) {
        lines += "\n" + empty;
    }
    if (const std::string carried = DescribeCarriedFailures(outcome); !carried.empty()) {
        lines += "\n" + carried;
    }
    if (outcome.missing_resume_entry) {
        lines += "\n" + DescribeMissingResumeEntry(*outcome.missing_resume_entry);
    }
    if (outcome.kept_beside) {
        lines += "\n" + DescribeKeptBeside(*outcome.kept_beside);
    }
    return lines;
}

// What became of the file chosen, when the run was to replace it and did not.
std::string PendingLine(const RunOutcome& outcome, const std::string& output_path) {
    if (!outcome.pending_replacement) {
        return {};
    }
    return "\n" + DescribePending(*outcome.pending_replacement, output_path, RecordsKept(outcome));
}

// A failed write ends the run; the file keeps what came before it, and the
// journal, when it stays, lets the same file go on once the cause is mended.
std::string WritesText(const RunOutcome& outcome, const std::string& output_path) {
    std::string text = CountLine(outcome.pending_replacement ? msg::kFailedWritesPendingFormat
                                                             : msg::kFailedWritesFormat,
                                 outcome.failed_writes) +
                       PendingLine(outcome, output_path);
    if (outcome.output_error) {
        text += "\n" + DescribeError(*outcome.output_error);
        if (outcome.resumable) {
            text += "\n" + std::string(WriteRecoveryAdvice(*outcome.output_error)) + "\n" +
                    msg::kResumeInWindow;
        }
    }
    return text + PagesLine(outcome);
}

struct Box {
    EndOfRun::Kind kind = EndOfRun::Kind::Silent;
    std::string text;
};

Box DescribeBox(RunStatus status, const RunOutcome& outcome, const std::string& output_path) {
    const std::string pending = PendingLine(outcome, output_path);
    using Kind = EndOfRun::Kind;
    if (!outcome.output_opened) {
        // Nothing was saved; the user must not take the run for a success.
        return {Kind::Error, outcome.output_error ? std::string(msg::kOutputNotOpened) + "\n" +
                                                        DescribeError(*outcome.output_error)
                                                  : std::string(msg::kOutputNotOpened)};
    }
    if (outcome.site_lost) {
        // Leads the message: a dead site is why pages are missing or none came.
        return {Kind::Error, DescribeSiteLost(*outcome.site_lost) + PagesLine(outcome) + pending};
    }
    if (outcome.layout_changed) {
        // As a dead site: the file holds what came before, and no more.
        return {Kind::Error,
                DescribeLayoutChanged(*outcome.layout_changed) + PagesLine(outcome) + pending};
    }
    if (outcome.error) {
        // The run broke off: what was saved is kept, but it is not the whole.
        return {Kind::Error, std::string(msg::kRunFailed) + "\n" +
                                 VisibleText(outcome.error->system_text) + PagesLine(outcome) +
                                 pending};
    }
    if (outcome.failed_writes > 0 && status != RunStatus::Stopped) {
        // The file is incomplete: the run must not be reported as completed.
        return {Kind::Error, WritesText(outcome, output_path)};
    }
    switch (status) {
        case RunStatus::NothingFound:
            return {Kind::NothingFound, msg::kNothingFound + PagesLine(outcome)};
        case RunStatus::Normal: {
            // The pages line goes under the first line, before the question.
            std::string question = msg::kDoneQuestion;
            question.insert(question.find('\n'), PagesLine(outcome));
            return {Kind::Completed, question};
        }
        default:
            return {};
    }
}

}  // namespace

EndOfRun DescribeEnd(RunStatus status, const RunOutcome& outcome, const std::string& output_path) {
    Box box = DescribeBox(status, outcome, output_path);
    return {box.kind, std::move(box.text), DescribeEndLabels(status, outcome)};
}

}  // namespace palvenor::ui
