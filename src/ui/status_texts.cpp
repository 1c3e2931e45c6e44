/*
 * Formats the running count and collects the status texts for a check of their width.
 * EveryStatusText runs DescribeEndLabels over three run statuses, each with 512 outcomes built
 * from the bits of a number, and AddOnce drops empty and repeated texts. The order of the result
 * is that of first appearance.
 */
#include "ui/status_texts.h"

#include <algorithm>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "ui/end_labels.h"

namespace palvenor::ui {
namespace {

void AddOnce(std::vector<std::string>& texts, const std::string& text) {
    if (!text.empty() && std::ranges::find(texts, text) == texts.end()) {
        texts.push_back(text);
    }
}

// A run's outcome with every flag that decides the end's words set from the
// bits of `flags`, and the largest counts.
RunOutcome OutcomeFromFlags(unsigned flags) {
    const auto bit = [flags](unsigned n) { return (flags >> n & 1u) != 0; };
    RunOutcome outcome;
    outcome.output_opened = bit(0);
    outcome.found_any = bit(1);
    // Tied to bit 1, so an outcome that found nothing never carries a record count.
    outcome.records = outcome.found_any ? kLargestRecords : 0;
    outcome.failed_pages = bit(2) ? kLargestFailedPages : 0;
    outcome.failed_writes = bit(3) ? 1 : 0;
    outcome.resumable = bit(4);
    outcome.stopped = bit(5);
    if (bit(6)) {
        outcome.site_lost = Error{};
    }
    if (bit(7)) {
        outcome.layout_changed = Error{};
    }
    if (bit(8)) {
        outcome.error = Error{};
    }
    return outcome;
}

// OutcomeFromFlags reads bits 0 to 8, hence 2^9 = 512. A tenth bit there needs 1u << 10 here, or
// the loop never sets it and its texts are missed.
constexpr unsigned kFlagCombinations = 1u << 9;

}  // namespace

std::string RunningCountText(int done, int total) {
    return std::to_string(done) + "/" + std::to_string(total) + msg::kCountSuffix;
}

std::vector<std::string> EveryStatusText() {
    std::vector<std::string> texts;
    AddOnce(texts, msg::kFetching);
    AddOnce(texts, RunningCountText(kLargestAreaCount, kLargestAreaCount));
    for (const char* name : AreaNames) {
        AddOnce(texts, name);
    }
    for (RunStatus status : {RunStatus::Normal, RunStatus::NothingFound, RunStatus::Stopped}) {
        for (unsigned flags = 0; flags < kFlagCombinations; ++flags) {
            const EndLabels labels = DescribeEndLabels(status, OutcomeFromFlags(flags));
            AddOnce(texts, labels.outcome);
            AddOnce(texts, labels.count);
        }
    }
    return texts;
}

}  // namespace palvenor::ui
