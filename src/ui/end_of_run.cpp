#include "ui/end_of_run.h"

#include <cstdio>

#include "core/error_text.h"
#include "core/messages.h"

namespace palvenor::ui {
namespace {

std::string CountLine(const char* format, int count) {
    char line[256];
    std::snprintf(line, sizeof line, format, count);
    return line;
}

// The line about pages not fetched, with its line break before it; empty
// when every page came.
std::string PagesLine(const RunOutcome& outcome) {
    return outcome.failed_pages > 0
               ? "\n" + CountLine(msg::kFailedPagesFormat, outcome.failed_pages)
               : std::string();
}

}  // namespace

EndOfRun DescribeEnd(RunStatus status, const RunOutcome& outcome) {
    using Kind = EndOfRun::Kind;
    if (!outcome.output_opened) {
        // Nothing was saved; the user must not take the run for a success.
        return {Kind::Error, outcome.output_error ? std::string(msg::kOutputNotOpened) + "\n" +
                                                        DescribeError(*outcome.output_error)
                                                  : std::string(msg::kOutputNotOpened)};
    }
    if (outcome.site_lost) {
        // Leads the message: a dead site is why pages are missing or none came.
        return {Kind::Error, DescribeSiteLost(*outcome.site_lost) + PagesLine(outcome)};
    }
    if (outcome.error) {
        // The run broke off: what was saved is kept, but it is not the whole.
        return {Kind::Error, std::string(msg::kRunFailed) + "\n" + outcome.error->system_text +
                                 PagesLine(outcome)};
    }
    if (outcome.failed_writes > 0 && status != RunStatus::Stopped) {
        // The file is incomplete: the run must not be reported as completed.
        return {Kind::Error,
                CountLine(msg::kFailedWritesFormat, outcome.failed_writes) + PagesLine(outcome)};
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

}  // namespace palvenor::ui
