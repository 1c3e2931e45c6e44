#include "core/run/detail_step.h"

#include <utility>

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

}  // namespace palvenor
