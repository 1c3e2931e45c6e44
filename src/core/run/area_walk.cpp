#include "core/run/area_walk.h"

#include <algorithm>

#include "core/run/detail_step.h"
#include "core/run/fetch_page.h"
#include "core/run/run_checkpoint.h"
#include "core/site/result_list.h"
#include "core/site/site.h"

namespace palvenor {

namespace {

bool HasIdentity(const ListEntry& entry) {
    return !entry.office_serial.empty() && !entry.serial.empty();
}

// Where a walk goes on after entries done by an earlier run: after the last
// of them, found by its identity (lists change between runs; of two equal
// entries the one nearer its old place), else after as many entries.
size_t ResumeStart(RunContext& run, const std::vector<ListEntry>& entries) {
    const RunCheckpoint& done = run.position;
    const auto done_count = static_cast<size_t>(done.entries_done);
    if (done_count == 0) {
        return 0;
    }
    if (HasIdentity(done.last_entry)) {
        size_t best = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto distance = [done_count](size_t at) {
                return at > done_count ? at - done_count : done_count - at;
            };
            if (entries[i] == done.last_entry && (best == 0 || distance(i + 1) < distance(best))) {
                best = i + 1;
            }
        }
        if (best > 0) {
            return best;
        }
        run.outcome.missing_resume_entry = MissingResumeEntry{
            done.area, done.last_entry.office_serial, done.last_entry.serial, done.entries_done};
    }
    return std::min(done_count, entries.size());
}

// A list that came whole is understood when it has its marker line and
// announces a number (0 is an area without entries). One that is not is a
// failed page; the first lists decide whether the site changed form.
bool Understood(RunContext& run, const ResultListReader& reader, const std::string& address) {
    if (run.StopRequested() && !reader.FoundMarker()) {
        return true;  // the scan was stopped before it could tell
    }
    const bool understood = reader.FoundMarker() && reader.AnnouncedCount() >= 0;
    run.forms.NoteList(understood, address);
    if (!understood) {
        CountNotUnderstood(run, address);
    }
    return understood;
}

// True when the walk reached the area's end, false when a stop cut it short.
bool WalkEntries(RunContext& run, const std::vector<ListEntry>& entries) {
    RunCounters& counters = run.counters;
    const size_t start = ResumeStart(run, entries);
    counters.entries_done = static_cast<int>(start);
    for (size_t i = start; i < entries.size() && counters.entries_done < counters.entries_announced;
         ++i) {
        const ListEntry& entry = entries[i];
        const bool settled = !HasIdentity(entry) || TakeOverRecord(run, entry) ||
                             ScanDetailPage(run, DetailQuery(entry.office_serial, entry.serial));
        ++counters.entries_done;
        run.host.OnEntryDone(counters);
        NoteEntryDone(run, entry, settled);
        if (counters.entries_done < counters.entries_announced && run.StopRequested()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ScanResultList(RunContext& run, const std::string& area_query) {
    run.counters.entries_announced = 0;
    run.counters.entries_done = 0;
    const StopCheck stop = [&run] { return run.StopRequested(); };
    ResultListReader reader(stop);
    const std::string address = ResultListAddress(run.config.site_base, area_query);
    const bool came =
        FetchPageLines(run, address, [&reader](std::string_view line) { reader.AddLine(line); });
    NoteListFetched(run, run.last_page_answered && (!came || Understood(run, reader, address)));
    run.counters.entries_announced = reader.AnnouncedCount();
    if (run.StopRequested()) {
        return false;
    }
    return run.counters.entries_announced <= 0 || WalkEntries(run, reader.Entries());
}

}  // namespace palvenor
