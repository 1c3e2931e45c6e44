// The run journal's text: what it says and how it is read back. A journal is
// a small UTF-8 file of lines: a header (the CSV's full path, the site, the
// areas, the file's form unless it is the Shift-JIS CSV, and the previous
// file a run compares with when there is one), then, as the run goes on, one line
// per page that failed and one per checkpoint. Lines are only ever added; a checkpoint counts the
// failures above it, and a last line cut short (by a kill or a power cut) is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/config/output_name.h"
#include "core/journal/page_failure.h"
#include "core/site/result_list.h"

namespace palvenor {

// Where a run stands at a point where its CSV and its journal agree.
struct RunCheckpoint {
    // The area in work (its list index); kAreaCount once the last is done.
    int area = 0;
    // Entries of that area done, and the identity of the last of them (empty
    // when none is, or when that entry had none).
    int entries_done = 0;
    ListEntry last_entry;
    // The CSV up to its last whole record: its length, the hash of those
    // bytes (RunningHash), and the records among them.
    std::int64_t length = 0;
    std::uint64_t hash = 0;
    int records = 0;
    // Pages failed before this point (the journal's first ones).
    int failures = 0;

    bool operator==(const RunCheckpoint&) const = default;
};

// The result file a run compares with, as the run found it when it began.
struct JournalPrevious {
    std::string path;        // full path
    std::uint64_t hash = 0;  // RunningHash of its bytes
    std::int64_t length = 0;
    // Takes over the previous records instead of fetching their pages.
    bool update = false;
    // Writes the change report.
    bool report = true;

    bool operator==(const JournalPrevious&) const = default;
};

struct JournalHeader {
    std::string csv_path;  // full path
    std::string site_base;
    std::vector<int> areas;  // in list order
    // A journal without a form line is a Shift-JIS CSV's: the only form
    // there was before the choice.
    FileForm form = FileForm::kShiftJisCsv;
    // A journal without a previous line is a run's that compares with none.
    std::optional<JournalPrevious> previous = std::nullopt;
    // A file was at csv_path when the run began: the run gathers its records
    // beside it and replaces it only once finished (a previous file of the
    // same path is always replaced so).
    bool replaces = false;

    bool operator==(const JournalHeader&) const = default;
};

struct JournalContents {
    JournalHeader header;
    std::vector<PageFailure> failures;
    // Every whole checkpoint, in the order written.
    std::vector<RunCheckpoint> checkpoints;
};

std::string HeaderText(const JournalHeader& header);
std::string FailureLine(const PageFailure& failure);
std::string CheckpointLine(const RunCheckpoint& checkpoint);

// Fails with ErrorKind::kJournalDamaged when the text is not a journal or a
// whole line of it cannot be read.
Result<JournalContents> ParseJournal(std::string_view text);

// Areas as the user writes them: "0,3,12".
std::string AreaListText(const std::vector<int>& areas);

// Just the CSV path of a journal's header; empty when there is none.
std::string JournalCsvPath(std::string_view text);

}  // namespace palvenor
