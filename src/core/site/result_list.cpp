#include "core/site/result_list.h"

#include <climits>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/text_clean.h"

namespace palvenor {

namespace {

bool IsMarkerLine(std::string_view line) {
    return TrimView(line).starts_with("<fo") && Pos("search1_p.php", line) > 0;
}

const std::string& CountMark() {
    static const std::string mark = Utf8ToCp932("件");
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
    std::string s = Utf8ToCp932(TrimView(line));
    if (SkipToValue(s) && TakeQuoted(s, office_serial) && SkipToValue(s)) {
        TakeQuoted(s, serial);
    }
}

}  // namespace

// The count search ends at the first marker line (a marker on the very first
// line has no count line: nothing is announced) or at a stop request.
void ResultListReader::AddLine(std::string_view line) {
    if (counting_) {
        if (IsMarkerLine(line)) {
            counting_ = false;
            found_marker_ = true;
            announced_count_ = has_previous_ ? ReadCount(previous_) : 0;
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

}  // namespace palvenor
