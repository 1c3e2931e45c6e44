// Any text read as a run journal. A journal that reads must read the same
// once written again, and say of itself what a resume relies on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/journal/journal_format.h"

namespace {

using palvenor::JournalContents;

std::string Rewrite(const JournalContents& contents) {
    std::string text = palvenor::HeaderText(contents.header);
    size_t written = 0;
    for (const palvenor::RunCheckpoint& point : contents.checkpoints) {
        for (; written < static_cast<size_t>(point.failures); ++written) {
            text += palvenor::FailureLine(contents.failures[written]);
        }
        text += palvenor::CheckpointLine(point);
    }
    for (; written < contents.failures.size(); ++written) {
        text += palvenor::FailureLine(contents.failures[written]);
    }
    return text;
}

bool Same(const JournalContents& a, const JournalContents& b) {
    return a.header == b.header && a.failures == b.failures && a.checkpoints == b.checkpoints;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string csv = palvenor::JournalCsvPath(text);
    const palvenor::Result<JournalContents> parsed = palvenor::ParseJournal(text);
    if (!parsed) {
        if (parsed.error().kind != palvenor::ErrorKind::kJournalDamaged) {
            __builtin_trap();
        }
        return 0;
    }
    // Journals are found and removed by the path alone; it must be the one
    // the whole read gives.
    if (csv.empty() || csv != parsed->header.csv_path) {
        __builtin_trap();
    }
    // A resume takes the first failures a checkpoint counts.
    int counted = 0;
    for (const palvenor::RunCheckpoint& point : parsed->checkpoints) {
        if (point.failures < counted ||
            static_cast<size_t>(point.failures) > parsed->failures.size()) {
            __builtin_trap();
        }
        counted = point.failures;
    }
    const std::string again = Rewrite(*parsed);
    const palvenor::Result<JournalContents> reread = palvenor::ParseJournal(again);
    if (!reread || !Same(*reread, *parsed) || Rewrite(*reread) != again) {
        __builtin_trap();
    }
    // The rewritten journal cut before its last line break: that line is
    // lost, nothing else.
    const palvenor::Result<JournalContents> cut =
        palvenor::ParseJournal(std::string_view(again).substr(0, again.size() - 1));
    JournalContents want = *parsed;
    if (want.failures.size() > static_cast<size_t>(want.checkpoints.back().failures)) {
        want.failures.pop_back();
    } else {
        want.checkpoints.pop_back();
    }
    if (want.checkpoints.empty() ? cut.ok() : !cut || !Same(*cut, want)) {
        __builtin_trap();
    }
    return 0;
}
