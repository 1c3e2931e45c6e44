#include "core/run/detail_step.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/config/areas.h"
#include "core/run/fetch_page.h"
#include "core/site/detail_page.h"
#include "core/site/site.h"

namespace palvenor {

// A page not understood still gives its record (the address, the rest
// empty), as any page that came does; it is a failed page besides, and the
// journal does not pass it, so that going on fetches it again.
bool ScanDetailPage(RunContext& run, const std::string& detail_query) {
    const std::string address = DetailAddress(run.config.site_base, detail_query);
    std::vector<std::string_view>& lines = run.detail_lines;
    const bool came = FetchPage(run, address, lines);
    if (lines.empty()) {
        return run.last_page_answered;
    }
    // A page that has come is read to its end whatever a stop says: it takes
    // microseconds, and a record cut short would be a wrong one, not a
    // shorter one. The stop takes effect before the next entry.
    const DetailRecord scanned = ScanDetailLines(lines, address, run.cleaned_lines);
    Status written = run.output.WriteRecord(scanned.record);
    if (written.ok()) {
        ++run.outcome.records;
    }
    CountWrite(run, std::move(written));
    run.outcome.found_any = true;
    if (!came) {
        return run.last_page_answered;
    }
    run.forms.NoteDetail(scanned.understood, address);
    if (!scanned.understood) {
        CountNotUnderstood(run, address);
    }
    return scanned.understood;
}

bool TakeOverRecord(RunContext& run, const ListEntry& entry) {
    const Record* previous = run.reusable.Take(EntryIdentity{entry.office_serial, entry.serial});
    if (previous == nullptr) {
        return false;
    }
    Status written = run.output.WriteRecord(*previous);
    if (written.ok()) {
        ++run.outcome.records;
        ++run.reused;
    }
    CountWrite(run, std::move(written));
    run.outcome.found_any = true;
    return true;
}

// The file up to the resume point is read back rather than its count kept
// in the journal: an earlier run's takeovers are in it, one for one in file
// order as TakeOverRecord wrote them (a listed entry takes its next
// previous record while one is left, and only then is fetched), so taking
// them again in that order leaves the rows where the earlier run left them
// and counts what it took over. Records kept after the last area are no
// listing's and are left out. A file that cannot be read back leaves
// nothing to take over: every page left is fetched, and the run's own
// check of the file's bytes refuses one that changed.
int TakeOverResumed(RunContext& run) {
    const std::optional<ResumePoint>& resume = run.config.resume;
    if (!resume) {
        return 0;
    }
    const RunCheckpoint& at = resume->at;
    const int kept = at.area == kAreaCount ? at.entries_done : 0;
    const int listed = at.records - kept;
    if (listed <= 0) {
        return 0;
    }
    Result<std::vector<PreviousRecord>> written =
        ReadRecordsUpTo(RecordsPath(run.config), at.length, run.config.site_base);
    if (!written) {
        run.reusable = PreviousRows();
        return 0;
    }
    const auto count = std::min(static_cast<size_t>(listed), written->size());
    return run.reusable.TakeFor(std::span(*written).first(count));
}

}  // namespace palvenor
