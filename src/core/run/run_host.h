// The only way the engine reaches whoever runs it: the stop flag and four
// progress callbacks. The window's worker and the command line implement it.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/journal/page_failure.h"

namespace palvenor {

// Progress counters. Written by the run, read by the callbacks (and, for the
// command line's display, from another thread), hence atomic.
struct RunCounters {
    std::atomic<int> area_count{0};         // areas in the run
    std::atomic<int> current_area{0};       // list index of the area in work
    std::atomic<int> entries_announced{0};  // entries the area announces; -1 not a number
    std::atomic<int> entries_done{0};       // entry lines of the area handled so far
};

// A continued run found the list of the area it stopped in without the last
// entry done there, and went on after as many entries as were done.
struct MissingResumeEntry {
    int area = 0;
    std::string office_serial;
    std::string serial;
    int entries_done = 0;

    bool operator==(const MissingResumeEntry&) const = default;
};

// Records whose key values are empty: a few are the site's own gaps, most
// of them mean the pages changed form.
struct EmptyKeyFields {
    int records = 0;
    int registration_numbers = 0;
    int names = 0;

    bool operator==(const EmptyKeyFields&) const = default;
};

// What a run that compared with a previous result file found, matched by
// office serial and serial: entries new in this run, entries gone from it
// (a move to another office is both), records whose values changed (a run
// that fetched every page only), and previous records kept as they were
// because this run could not tell whether they are gone.
struct ChangeCounts {
    int added = 0;
    int removed = 0;
    int changed = 0;
    int unchecked = 0;

    bool operator==(const ChangeCounts&) const = default;
};

struct ChangeSummary {
    ChangeCounts counts;
    // The change report written; empty when none was asked for or it could
    // not be written.
    std::string report_path;
    // Records taken over from the previous file without fetching their page.
    int reused = 0;
    // Why the report asked for could not be written. The new file is
    // whole without it, and takes its place all the same.
    std::optional<Error> report_error;

    bool operator==(const ChangeSummary&) const = default;
};

// Where the records of a run that has not yet replaced the file at its path
// wait, and what that file still holds.
struct PendingReplacement {
    // The file beside the output that gathers the new records (the CSV
    // forms); empty for an Excel book, whose records wait in the program's
    // own folder until the book is made.
    std::string waiting_path;
    // The records the file at the path holds, when it is the previous file
    // the run compares with; nullopt for any other file.
    std::optional<int> previous_records;

    bool operator==(const PendingReplacement&) const = default;
};

// What a finished run tells its caller.
struct RunOutcome {
    bool output_opened = false;
    bool found_any = false;  // at least one record written
    int records = 0;
    // Pages still not fetched after the retries (transport failure, error
    // status, or a page file that could not be written or read), in run order.
    int failed_pages = 0;
    std::vector<PageFailure> page_failures;
    // Of those, the first ones failed in the earlier runs of a continued run.
    int carried_failed_pages = 0;
    std::optional<MissingResumeEntry> missing_resume_entry;
    // The run's journal stays: a later run can go on where this one stopped.
    bool resumable = false;
    // Record or header writes that failed, plus a failed close.
    int failed_writes = 0;
    // Records written before the first failed write: the part of the file
    // that can be trusted.
    int records_before_failed_write = 0;
    // Why the output could not be opened, or its first failed write.
    std::optional<Error> output_error;
    bool stopped = false;  // the stop flag ended the run early
    // The site could not be reached, and the run gave up on it: the kind of
    // failure, the host and the system's words.
    std::optional<Error> site_lost;
    // The site's pages are no longer in the form the run reads, and the run
    // gave up on it: ErrorKind::kPageNotUnderstood and one page's address.
    std::optional<Error> layout_changed;
    // Of the records the file holds (an earlier run's of a continued one
    // included), those without a registration number and without a name;
    // filled at the end of a run that wrote its file.
    EmptyKeyFields empty_fields;
    // Set when an unexpected failure ended the run early (the file keeps what
    // was written up to then).
    std::optional<Error> error;
    // Set when the run compared with a previous result file and finished
    // its file.
    std::optional<ChangeSummary> changes;
    // The run was to write over its previous file but left it as it was (an
    // area's list failed, or the system refused the replace): the new file
    // is at this path instead.
    std::optional<std::string> kept_beside;
    // The run was to replace the file at its path once finished, and did
    // not finish: that file is as it was, and what the run has written
    // waits for it to go on.
    std::optional<PendingReplacement> pending_replacement;
};

class RunHost {
public:
    virtual ~RunHost() = default;

    // Polled between page lines, entries and areas.
    virtual bool StopRequested() = 0;

    // Once, after the header and before the first area (area_count set).
    virtual void OnRunStarted(const RunCounters& counters) = 0;
    // At the start of each area (current_area set).
    virtual void OnAreaStarted(const RunCounters& counters) = 0;
    // After each entry line of an area (entries_announced set, entries_done raised).
    virtual void OnEntryDone(const RunCounters& counters) = 0;
    // Exactly once, the run's last action: output closed, page file removed.
    virtual void OnRunFinished(const RunOutcome& outcome) = 0;
};

}  // namespace palvenor
