// The end of a run that compares with a previous result file: the previous
// records kept after the last area, the change report, and the new file put
// in the previous one's place. Internal to the run.
#pragma once

#include <string>

#include "core/run/change_report.h"
#include "core/run/run_context.h"

namespace palvenor {

// What a run listed, read back from its records file, and what becomes of
// the previous records it did not.
struct Comparison {
    ListedEntries listed;
    std::vector<PreviousRecord> unlisted;
    // Unlisted records go only when the run looked where the previous file
    // came from; else they are kept as they were.
    bool drop_unlisted = false;
};

// After every area: what the run listed and, unless they may be dropped,
// the unlisted previous records written after the last area's, in previous
// order, each with its checkpoint, from where an earlier run stopped. False
// when a stop cut them short.
bool WriteKeptRecords(RunContext& run, Comparison& comparison);

// With every area and kept record written: the counts and, when asked for,
// the report beside the output (a failed write of it counts as one of the
// output's).
void ReportChanges(RunContext& run, const Comparison& comparison);

// Where the finished file is, once the journal has gone: a run that writes
// over its previous file replaces it only when nothing failed (else a
// record the previous file had could be lost); else the new file stays
// beside it (outcome.kept_beside). Empty while the run can go on.
std::string PlaceNewFile(RunContext& run, bool areas_done);

// The per-user record of the finished file: its areas, joined by the
// previous file's when records of it were kept.
void RememberFinishedFile(RunContext& run, const std::string& path, const Comparison* comparison);

}  // namespace palvenor
