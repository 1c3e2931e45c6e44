/*
 * Tallies empty leading fields in one pass over a result file, on raw bytes: neither a quote nor a
 * comma can be the second byte of a code page 932 character.
 */
#include "core/run/key_fields.h"

#include <string>
#include <utility>

#include "core/run/quoted_field.h"
#include "core/system/text_file.h"
#include "core/text/cp932_text.h"

namespace palvenor {

namespace {

// Past one quoted field and the comma after it, from its opening quote;
// npos when the line ends first.
size_t SkipField(std::string_view line, size_t at) {
    std::string value;
    if (!ReadQuotedField(line, at, value)) {
        return std::string_view::npos;
    }
    return at < line.size() && line[at] == ',' ? at + 1 : std::string_view::npos;
}

}  // namespace

bool ReadKeyFields(std::string_view line, KeyFieldsEmpty& empty) {
    const size_t second = SkipField(line, 0);
    if (second == std::string_view::npos || SkipField(line, second) == std::string_view::npos) {
        return false;
    }
    // An empty first field is two quotes and a comma, so the second starts at offset 3; a one-byte
    // value would put it at 4.
    empty.registration_number = second == 3;
    empty.name = line.substr(second).starts_with("\"\",");
    return true;
}

EmptyKeyFields CountEmptyKeyFields(const std::string& path) {
    EmptyKeyFields counts;
    bool header = true;
    const Status read = ForEachLine(path, [&](std::string_view line) {
        KeyFieldsEmpty empty;
        // The exchange stands first so that the first line is always used up as the header,
        // unparsed.
        if (std::exchange(header, false) || !ReadKeyFields(TrimView(line), empty)) {
            return;
        }
        ++counts.records;
        counts.registration_numbers += empty.registration_number ? 1 : 0;
        counts.names += empty.name ? 1 : 0;
    });
    // A read that fails midway drops the partial counts.
    return read.ok() ? counts : EmptyKeyFields{};
}

bool MostlyEmpty(int empty, int records) {
    // 2 of 4 is not most; 3 of 5 is, as 6 > 5.
    return records > 0 && empty * 2 > records;
}

}  // namespace palvenor
