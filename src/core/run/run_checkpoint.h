// The journal's side of a run. Start writes the journal of the output as it
// stands; then each step updates run.position and adds a checkpoint when the
// CSV and the journal agree. The CSV's bytes go to the system before the
// journal's; both are made durable every few seconds and at every area's end.
#pragma once

#include "core/run/run_context.h"

namespace palvenor {

void StartJournal(RunContext& run);
// settled: the site answered, and a list that came was understood.
void NoteListFetched(RunContext& run, bool settled);
void NoteEntryDone(RunContext& run, const ListEntry& entry, bool answered);
void NoteAreaDone(RunContext& run, int next_area);
// After the last area, a previous record kept as it was: the checkpoint
// stands past the area count with entries_done the kept records written, so
// that going on writes the rest of them.
void NoteKeptRecord(RunContext& run, int kept_written, const EntryIdentity& identity);
// The journal goes when every area is done, every write succeeded and no
// page after the last checkpoint went unanswered; it stays, durable,
// otherwise.
void EndJournal(RunContext& run);

}  // namespace palvenor
