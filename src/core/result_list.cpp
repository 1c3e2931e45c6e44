#include <climits>

#include "core/ansi_text.h"
#include "core/cp932.h"
#include "core/page_scan.h"
#include "core/run_context.h"
#include "core/site.h"
#include "core/text_clean.h"

namespace palvenor {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool IsMarkerLine(const std::string& line) {
    return StartsWith(TrimView(line), "<fo") && Pos("search1_p.php", line) > 0;
}

const std::string& CountMark() {
    static const std::string mark = Utf8ToAnsi("件");
    return mark;
}

// The number announced before the first "件": -1 when it is not a number,
// 0 when there is no "件".
int ReadCount(const std::string& count_line) {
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

void WalkEntries(RunContext& run, const std::vector<std::string>& lines) {
    RunCounters& counters = run.counters;
    std::string office_serial, serial;
    for (const std::string& line : lines) {
        if (IsEntryLine(line)) {
            ReadSerials(line, office_serial, serial);
            if (!office_serial.empty() && !serial.empty()) {
                ScanDetailPage(run, DetailQuery(office_serial, serial));
            }
            ++counters.HitDone;
            run.host.SyncShowCount(counters);
        }
        if (counters.HitDone >= counters.HitTotal || run.StopRequested()) {
            break;
        }
    }
}

}  // namespace

bool IsEntryLine(const std::string& line) {
    return StartsWith(TrimView(line), "<in") && Pos("office_serial", line) > 0;
}

// The first two value attributes: the office serial, then the serial.
void ReadSerials(const std::string& line, std::string& office_serial, std::string& serial) {
    office_serial.clear();
    serial.clear();
    std::string s = Utf8ToAnsi(TrimView(line));
    if (SkipToValue(s) && TakeQuoted(s, office_serial) && SkipToValue(s)) {
        TakeQuoted(s, serial);
    }
}

// HitTotal from the line before the first marker line; a page whose first
// line is the marker has no count line and announces nothing.
int FindHitTotal(const std::vector<std::string>& lines, const StopCheck& stop) {
    if (lines.size() < 2) {
        return 0;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsMarkerLine(lines[i])) {
            return i == 0 ? 0 : ReadCount(lines[i - 1]);
        }
        if (stop()) {
            break;
        }
    }
    return 0;
}

void ScanResultList(RunContext& run, const std::string& area_query) {
    run.counters.HitTotal = 0;
    run.counters.HitDone = 0;
    std::vector<std::string> lines;
    FetchPage(run, ResultListAddress(run.config.site_base, area_query), lines);
    run.counters.HitTotal = FindHitTotal(lines, [&run] { return run.StopRequested(); });
    if (run.counters.HitTotal > 0 && !run.StopRequested()) {
        WalkEntries(run, lines);
    }
}

}  // namespace palvenor
