#include <algorithm>

#include "core/config/areas.h"
#include "core/run/run_checkpoint.h"
#include "core/system/durable_file.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"

namespace palvenor {

namespace {

using std::chrono::steady_clock;

// What a power cut may cost at most. A sync costs milliseconds on a disk;
// a page costs its 300 ms pause.
constexpr auto kDurableEvery = std::chrono::seconds(5);

void MakeBothDurable(RunContext& run) {
    CountWrite(run, run.output.MakeDurable());
    if (!run.journal.MakeDurable().ok()) {
        run.journal_open = false;
    }
    run.last_durable = steady_clock::now();
}

// Once a write has failed, the file beyond the last checkpoint cannot be
// trusted: the journal stays there and a later run goes on from it.
void Checkpoint(RunContext& run, bool durable) {
    if (!run.journal_open || run.outcome.failed_writes > 0) {
        return;
    }
    RunCheckpoint point = run.position;
    point.length = run.output.length();
    point.hash = run.output.hash();
    point.records = run.outcome.records;
    if (!run.journal.Add(run.outcome.page_failures, point).ok()) {
        run.journal_open = false;
        return;
    }
    run.unsettled = false;
    if (durable || steady_clock::now() - run.last_durable >= kDurableEvery) {
        MakeBothDurable(run);
    }
}

}  // namespace

// A run without a journal is still a run: one that cannot be written only
// cannot go on after an interruption. Once the new journal stands, one under
// an older name of the same file would only offer a second way back.
void StartJournal(RunContext& run) {
    const RunConfig& config = run.config;
    const JournalHeader header = HeaderOf(config);
    RunCheckpoint point = run.position;
    point.length = run.output.length();
    point.hash = run.output.hash();
    point.records = run.outcome.records;
    static_cast<void>(MakeDirectories(config.journal_folder));
    const std::vector<std::string> paths = JournalPathsFor(config.journal_folder, header.csv_path);
    run.journal_open =
        run.journal.Start(paths.front(), header, run.outcome.page_failures, point).ok();
    if (run.journal_open) {
        for (size_t i = 1; i < paths.size(); ++i) {
            static_cast<void>(RemoveFile(paths[i]));
        }
    }
    run.last_durable = steady_clock::now();
}

void NoteListFetched(RunContext& run, bool settled) {
    if (!settled) {
        run.unsettled = true;
    } else if (run.unsettled) {
        Checkpoint(run, false);
    }
}

void NoteEntryDone(RunContext& run, const ListEntry& entry, bool answered) {
    run.position.entries_done = run.counters.entries_done;
    run.position.last_entry = entry;
    if (answered) {
        Checkpoint(run, false);
    } else {
        run.unsettled = true;
    }
}

void NoteAreaDone(RunContext& run, int next_area) {
    run.position = RunCheckpoint{};
    run.position.area = next_area;
    if (!run.unsettled) {
        Checkpoint(run, true);
    }
}

void NoteKeptRecord(RunContext& run, int kept_written, const EntryIdentity& identity) {
    run.position.entries_done = kept_written;
    run.position.last_entry = ListEntry{identity.office_serial, identity.serial};
    Checkpoint(run, false);
}

// A journal that failed part-way still names a point the file can go on
// from; only a whole run whose file closed may remove it, and then whatever
// state it is in.
void EndJournal(RunContext& run) {
    const bool whole = run.outcome.output_opened && run.position.area == kAreaCount &&
                       !run.kept_pending && run.outcome.failed_writes == 0 && !run.unsettled;
    if (whole) {
        // Closed before the journal goes: Windows removes no open file (an
        // Excel run's side file goes with its journal), and a close that
        // fails keeps the journal for going on.
        CountWrite(run, run.output.Close());
        run.journal.Close();
        if (run.outcome.failed_writes == 0) {
            RemoveJournals(run.config.journal_folder, FullPath(run.config.output_path));
        } else {
            run.outcome.resumable = run.journal_open;
        }
        return;
    }
    if (!run.journal_open) {
        return;
    }
    MakeBothDurable(run);
    run.journal.Close();
    run.outcome.resumable = true;
}

}  // namespace palvenor
