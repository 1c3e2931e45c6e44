#include "ui/end_labels.h"

#include "core/base/text_format.h"
#include "ui/window_texts.h"

namespace palvenor::ui {
namespace {

// A file the run was to replace holds what it held: its records so far
// are elsewhere.
std::string Records(const RunOutcome& outcome) {
    if (outcome.pending_replacement) {
        return msg::kEndUnchanged;
    }
    return Formatted(msg::kEndRecordsFormat, outcome.records);
}

std::string Resumable(const RunOutcome& outcome) {
    return outcome.resumable ? msg::kEndResumable : "";
}

std::string FailedPages(const RunOutcome& outcome) {
    return outcome.failed_pages > 0 ? Formatted(msg::kEndFailedPagesFormat, outcome.failed_pages)
                                    : std::string();
}

}  // namespace

// The same order of causes as the end's box: the first that applies is the
// one the user reads about.
EndLabels DescribeEndLabels(RunStatus status, const RunOutcome& outcome) {
    if (!outcome.output_opened) {
        return {msg::kEndError, msg::kEndNotSaved};
    }
    if (outcome.site_lost) {
        return {msg::kEndError, msg::kEndSiteLost};
    }
    if (outcome.layout_changed) {
        return {msg::kEndError, msg::kEndLayoutChanged};
    }
    if (outcome.error) {
        return {msg::kEndError, msg::kEndRunFailed};
    }
    if (outcome.failed_writes > 0 && status != RunStatus::Stopped) {
        return {msg::kEndError, msg::kEndWriteFailed + Resumable(outcome)};
    }
    // A stop that came after the last area changed nothing: the run is whole.
    if (status == RunStatus::Stopped && outcome.stopped) {
        return {msg::kEndStopped, Records(outcome) + Resumable(outcome)};
    }
    if (!outcome.found_any) {
        return {msg::kEndNothingFound, Records(outcome) + FailedPages(outcome)};
    }
    // A file with holes must not read as a plain success. The pages go with
    // the outcome: the records' line has no room for both large counts.
    return {msg::kEndDone + FailedPages(outcome), Records(outcome)};
}

}  // namespace palvenor::ui
