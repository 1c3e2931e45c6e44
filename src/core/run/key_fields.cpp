#include "core/run/key_fields.h"

#include <utility>

#include "core/system/text_file.h"
#include "core/text/cp932_text.h"

namespace palvenor {

namespace {

// Past one quoted field and the comma after it, from its opening quote;
// npos when the line ends first.
size_t SkipField(std::string_view line, size_t at) {
    if (at >= line.size() || line[at] != '"') {
        return std::string_view::npos;
    }
    for (size_t i = at + 1; i < line.size(); ++i) {
        if (line[i] != '"') {
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '"') {
            ++i;
            continue;
        }
        return i + 1 < line.size() && line[i + 1] == ',' ? i + 2 : std::string_view::npos;
    }
    return std::string_view::npos;
}

}  // namespace

bool ReadKeyFields(std::string_view line, KeyFieldsEmpty& empty) {
    const size_t second = SkipField(line, 0);
    if (second == std::string_view::npos || SkipField(line, second) == std::string_view::npos) {
        return false;
    }
    empty.registration_number = second == 3;
    empty.name = line.substr(second).starts_with("\"\",");
    return true;
}

EmptyKeyFields CountEmptyKeyFields(const std::string& path) {
    EmptyKeyFields counts;
    bool header = true;
    const Status read = ForEachLine(path, [&](std::string_view line) {
        KeyFieldsEmpty empty;
        if (std::exchange(header, false) || !ReadKeyFields(TrimView(line), empty)) {
            return;
        }
        ++counts.records;
        counts.registration_numbers += empty.registration_number ? 1 : 0;
        counts.names += empty.name ? 1 : 0;
    });
    return read.ok() ? counts : EmptyKeyFields{};
}

bool MostlyEmpty(int empty, int records) {
    return records > 0 && empty * 2 > records;
}

}  // namespace palvenor
