#include <algorithm>
#include <climits>

#include "core/ansi_text.h"
#include "core/cp932.h"
#include "core/page_scan.h"
#include "core/run_context.h"
#include "core/site.h"
#include "core/text_clean.h"

namespace palvenor {

namespace {

bool IsMarkerLine(std::string_view line) {
    return TrimView(line).starts_with("<fo") && Pos("search1_p.php", line) > 0;
}

const std::string& CountMark() {
    static const std::string mark = Utf8ToAnsi("件");
    return mark;
}

// The number announced before the first "件": -1 when it is not a number,
// 0 when there is no "件".
int ReadCount(std::string_view count_line) {
    const std::string cell = CleanCell(count_line);
    const int mark = Pos(CountMark(), cell);
    if (mark == 0) {
        return 0;
    }
    const std::string digits = Trim(ReplaceAllIgnoreCase(Copy(cell, 1, mark - 1), " ", ""));
    return StrToIntDef(digits, -1);
}

// Skips past the next `value=` and the character after it (the opening
// quote); false when there is none.
bool SkipToValue(std::string& s) {
    const int p = Pos("value=", s);
    if (p == 0) {
        return false;
    }
    s = Copy(s, p + 7, INT_MAX);
    return true;
}

// The text before the next double quote; false when there is none.
bool TakeQuoted(const std::string& s, std::string& value) {
    const int q = Pos("\"", s);
    if (q == 0) {
        return false;
    }
    value = Copy(s, 1, q - 1);
    return true;
}

bool IsEntryLine(std::string_view line) {
    return TrimView(line).starts_with("<in") && Pos("office_serial", line) > 0;
}

// The first two value attributes: the office serial, then the serial.
void ReadSerials(std::string_view line, std::string& office_serial, std::string& serial) {
    office_serial.clear();
    serial.clear();
    std::string s = Utf8ToAnsi(TrimView(line));
    if (SkipToValue(s) && TakeQuoted(s, office_serial) && SkipToValue(s)) {
        TakeQuoted(s, serial);
    }
}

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
    const bool understood = reader.FoundMarker() && reader.HitTotal() >= 0;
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
    counters.HitDone = static_cast<int>(start);
    for (size_t i = start; i < entries.size() && counters.HitDone < counters.HitTotal; ++i) {
        const ListEntry& entry = entries[i];
        const bool settled = !HasIdentity(entry) ||
                             ScanDetailPage(run, DetailQuery(entry.office_serial, entry.serial));
        ++counters.HitDone;
        run.host.SyncShowCount(counters);
        NoteEntryDone(run, entry, settled);
        if (counters.HitDone < counters.HitTotal && run.StopRequested()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The count search ends at the first marker line (a marker on the very first
// line has no count line: nothing is announced) or at a stop request.
void ResultListReader::AddLine(std::string_view line) {
    if (counting_) {
        if (IsMarkerLine(line)) {
            counting_ = false;
            found_marker_ = true;
            hit_total_ = has_previous_ ? ReadCount(previous_) : 0;
        } else if (stop_()) {
            counting_ = false;
        } else {
            previous_.assign(line);
            has_previous_ = true;
        }
    }
    if (IsEntryLine(line)) {
        ListEntry& entry = entries_.emplace_back();
        ReadSerials(line, entry.office_serial, entry.serial);
    }
}

bool ScanResultList(RunContext& run, const std::string& area_query) {
    run.counters.HitTotal = 0;
    run.counters.HitDone = 0;
    const StopCheck stop = [&run] { return run.StopRequested(); };
    ResultListReader reader(stop);
    const std::string address = ResultListAddress(run.config.site_base, area_query);
    const bool came =
        FetchPageLines(run, address, [&reader](std::string_view line) { reader.AddLine(line); });
    NoteListFetched(run, run.last_page_answered && (!came || Understood(run, reader, address)));
    run.counters.HitTotal = reader.HitTotal();
    if (run.StopRequested()) {
        return false;
    }
    return run.counters.HitTotal <= 0 || WalkEntries(run, reader.Entries());
}

}  // namespace palvenor
