/*
 * Turns one change into a tab-separated line: the kind's word, the area and the two serials lead
 * for every kind, and the kind decides what follows.
 */
#include "standin/change_lines.h"

#include <vector>

namespace palvenor::standin {

namespace {

const char* KindWord(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added:
            return "追加";
        case ChangeKind::Removed:
            return "削除";
        case ChangeKind::Moved:
            return "移動";
        case ChangeKind::Changed:
            return "変更";
    }
    return "";
}

}  // namespace

std::string ChangeLine(const DirectoryChange& change) {
    std::vector<std::string> fields = {KindWord(change.kind), std::to_string(change.area),
                                       change.office_serial, change.serial};
    switch (change.kind) {
        case ChangeKind::Moved:
            fields.insert(fields.end(), {change.new_office_serial, change.new_serial,
                                         change.registration_number});
            break;
        case ChangeKind::Changed:
            fields.push_back(change.column);
            break;
        case ChangeKind::Added:
        case ChangeKind::Removed:
            fields.push_back(change.registration_number);
            break;
    }
    std::string line;
    for (const std::string& field : fields) {
        // The kind's word makes the line non-empty, so each later field gets a tab before it. An
        // empty field therefore keeps its column: an empty office serial in area 3 gives the word,
        // a tab, 3 and two tabs before the serial.
        line += (line.empty() ? "" : "\t") + field;
    }
    return line;
}

}  // namespace palvenor::standin
