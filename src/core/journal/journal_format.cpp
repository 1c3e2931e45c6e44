/*
 * Turns a run journal's header, failures and checkpoints into lines of text and back. HeaderText,
 * FailureLine and CheckpointLine write; ParseJournal cuts the text into lines, reads the header in
 * its fixed order, then tells the remaining lines apart by their first word. A field is known by
 * its place in the line, so writer and reader must change together. The readers fill the caller's
 * object as they go and can leave it half filled when they fail; ParseJournal then drops it. Lines
 * and words are views into the text passed in, which must outlive them.
 */
#include "core/journal/journal_format.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "core/config/areas.h"

namespace palvenor {

namespace {

// Compared as a whole line by ReadHeader and JournalCsvPath, so another text here makes journals
// already on disk unreadable.
constexpr std::string_view kMagic = "palvenor-journal 1";

// Text fields go in one word each: '=' first, then every byte that could
// split or end a line (and '%' itself) as %XX.
std::string Word(std::string_view text) {
    // The leading '=' keeps an empty text from being an empty word, so the line's word count
    // holds. "a b%" becomes "=a%20b%25".
    std::string word = "=";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the <= 0x20
        // test; as unsigned they go through unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == '%' || byte == 0x7f) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            word += escaped;
        } else {
            word += c;
        }
    }
    return word;
}

// Undoes Word. False without the leading '=' or when a '%' is not followed by two hex digits.
bool ReadWord(std::string_view word, std::string& text) {
    if (!word.starts_with('=')) {
        return false;
    }
    text.clear();
    for (size_t i = 1; i < word.size(); ++i) {
        if (word[i] != '%') {
            text += word[i];
            continue;
        }
        unsigned value = 0;
        // Both digits must lie inside the word: "=%2" has size 3, and 1 + 2 >= 3 refuses it before
        // from_chars could read past the end.
        if (i + 2 >= word.size()) {
            return false;
        }
        const auto [end, error] =
            std::from_chars(word.data() + i + 1, word.data() + i + 3, value, 16);
        if (error != std::errc() || end != word.data() + i + 3) {
            return false;
        }
        text += static_cast<char>(value);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return true;
}

// The number must fill the whole word: an empty word, "12x", a leading '+' or a value too big for
// T all fail.
template <typename T>
bool ReadNumber(std::string_view word, T& value, int base = 10) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return error == std::errc() && end == word.data() + word.size();
}

// A space at the end leaves an empty last word, so that such a line has a
// word too many: its last field would otherwise read differently here and in
// JournalCsvPath, which takes the rest of the line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (size_t space = line.find(' '); space != std::string_view::npos; space = line.find(' ')) {
        words.push_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    if (!words.empty() || !line.empty()) {
        words.push_back(line);
    }
    return words;
}

// Reads what AreaListText writes, adding to areas. An empty list or an index outside 0 to
// kAreaCount - 1 is refused.
bool ReadAreas(std::string_view text, std::vector<int>& areas) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        int area = -1;
        if (!ReadNumber(text.substr(0, comma), area) || area < 0 || area >= kAreaCount) {
            return false;
        }
        areas.push_back(area);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return !areas.empty();
}

// Reads the line of FailureLine: "F", address, kind, detail, system text. The size test comes
// first because the indexing after it relies on it, and the kind is checked against kLastErrorKind
// before the cast to the enum.
bool ReadFailure(const std::vector<std::string_view>& words, PageFailure& failure) {
    int kind = -1;
    if (words.size() != 5 || !ReadWord(words[1], failure.address) || !ReadNumber(words[2], kind) ||
        kind < 0 || kind > static_cast<int>(kLastErrorKind)) {
        return false;
    }
    failure.error.kind = static_cast<ErrorKind>(kind);
    return ReadWord(words[3], failure.error.detail) &&
           ReadWord(words[4], failure.error.system_text);
}

// Reads the line of CheckpointLine. Unlike in ReadAreas, area may equal kAreaCount, which marks a
// run past its last area. The failure count is not in the line; ParseJournal sets it.
bool ReadCheckpoint(const std::vector<std::string_view>& words, RunCheckpoint& point) {
    return words.size() == 8 && ReadNumber(words[1], point.area) && point.area >= 0 &&
           point.area <= kAreaCount && ReadNumber(words[2], point.entries_done) &&
           point.entries_done >= 0 && ReadWord(words[3], point.last_entry.office_serial) &&
           ReadWord(words[4], point.last_entry.serial) && ReadNumber(words[5], point.length) &&
           point.length >= 0 && ReadNumber(words[6], point.hash, 16) &&
           ReadNumber(words[7], point.records) && point.records >= 0;
}

// The value of a header line "name value"; empty when the line is another.
std::string_view HeaderField(std::string_view line, std::string_view name) {
    const std::vector<std::string_view> words = Words(line);
    return words.size() == 2 && words[0] == name ? words[1] : std::string_view();
}

// "previous PATH HASH LENGTH MODE REPORT": MODE "update" or "compare",
// REPORT "report" or "no-report".
bool ReadPrevious(std::string_view line, JournalPrevious& previous) {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() != 6 || words[0] != "previous" || !ReadWord(words[1], previous.path) ||
        previous.path.empty() || !ReadNumber(words[2], previous.hash, 16) ||
        !ReadNumber(words[3], previous.length) || previous.length < 0) {
        return false;
    }
    // Both words are checked against their two spellings first, so an unknown one is damage rather
    // than a silent false.
    if (words[4] != "update" && words[4] != "compare") {
        return false;
    }
    if (words[5] != "report" && words[5] != "no-report") {
        return false;
    }
    previous.update = words[4] == "update";
    previous.report = words[5] == "report";
    return true;
}

// The header's lines in order: "csv", "site", "areas", then "form" unless the
// form is the Shift-JIS CSV, then "previous" when the run compares, then
// "replaces" when the run replaces a file already there. Returns the number of header
// lines, 0 when the header cannot be read.
size_t ReadHeader(const std::vector<std::string_view>& lines, JournalHeader& header) {
    if (lines.size() < 4 || lines[0] != kMagic) {
        return 0;
    }
    // A line of another name gives an empty field, which ReadWord refuses for lack of '=' and
    // ReadAreas for being empty. The site may be an empty text, the CSV path may not.
    if (!ReadWord(HeaderField(lines[1], "csv"), header.csv_path) || header.csv_path.empty() ||
        !ReadWord(HeaderField(lines[2], "site"), header.site_base) ||
        !ReadAreas(HeaderField(lines[3], "areas"), header.areas)) {
        return 0;
    }
    size_t count = 4;
    header.form = FileForm::kShiftJisCsv;
    if (lines.size() > count && lines[count].starts_with("form ")) {
        const std::optional<FileForm> form = FileFormFromOption(HeaderField(lines[count], "form"));
        // HeaderText leaves the line out for the Shift-JIS CSV, so a line naming that form is
        // damage, as is an unknown option.
        if (!form || *form == FileForm::kShiftJisCsv) {
            return 0;
        }
        header.form = *form;
        ++count;
    }
    header.previous.reset();
    if (lines.size() > count && lines[count].starts_with("previous ")) {
        if (!ReadPrevious(lines[count], header.previous.emplace())) {
            return 0;
        }
        ++count;
    }
    // An optional line out of order is not taken here; it stays for ParseJournal, which fails on
    // it as neither "F" nor "C".
    header.replaces = lines.size() > count && lines[count] == "replaces";
    if (header.replaces) {
        ++count;
    }
    return count;
}

// The whole lines of the text: a last line without its line break is one a
// write did not finish.
std::vector<std::string_view> WholeLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
        lines.push_back(text.substr(0, lf));
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Carries no detail; FindUnfinishedRun makes its own error with the CSV's path.
Error Damaged() {
    return Error{ErrorKind::kJournalDamaged, {}, {}};
}

}  // namespace

// The Shift-JIS CSV's journal has no form line, so that it reads as before.
std::string HeaderText(const JournalHeader& header) {
    std::string text = std::string(kMagic) + "\ncsv " + Word(header.csv_path) + "\nsite " +
                       Word(header.site_base) + "\nareas " + AreaListText(header.areas) + "\n";
    if (header.form != FileForm::kShiftJisCsv) {
        text += "form " + std::string(InfoOf(header.form).option) + "\n";
    }
    if (header.previous) {
        const JournalPrevious& previous = *header.previous;
        // Sixteen hex digits for 64 bits, and the closing NUL.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(previous.hash));
        text += "previous " + Word(previous.path) + " " + hash + " " +
                std::to_string(previous.length) + (previous.update ? " update" : " compare") +
                (previous.report ? " report" : " no-report") + "\n";
    }
    if (header.replaces) {
        text += "replaces\n";
    }
    return text;
}

// The kind is stored as its number, so renumbering ErrorKind would change what existing journals
// say.
std::string FailureLine(const PageFailure& failure) {
    return "F " + Word(failure.address) + " " +
           std::to_string(static_cast<int>(failure.error.kind)) + " " + Word(failure.error.detail) +
           " " + Word(failure.error.system_text) + "\n";
}

std::string CheckpointLine(const RunCheckpoint& point) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(point.hash));
    return "C " + std::to_string(point.area) + " " + std::to_string(point.entries_done) + " " +
           Word(point.last_entry.office_serial) + " " + Word(point.last_entry.serial) + " " +
           std::to_string(point.length) + " " + hash + " " + std::to_string(point.records) + "\n";
}

Result<JournalContents> ParseJournal(std::string_view text) {
    const std::vector<std::string_view> lines = WholeLines(text);
    JournalContents contents;
    const size_t header_lines = ReadHeader(lines, contents.header);
    if (header_lines == 0) {
        return Damaged();
    }
    // One unreadable whole line fails the entire journal; just an unfinished last line is
    // forgiven, dropped by WholeLines.
    for (size_t i = header_lines; i < lines.size(); ++i) {
        const std::vector<std::string_view> words = Words(lines[i]);
        if (!words.empty() && words[0] == "F") {
            if (!ReadFailure(words, contents.failures.emplace_back())) {
                return Damaged();
            }
        } else if (!words.empty() && words[0] == "C") {
            RunCheckpoint& point = contents.checkpoints.emplace_back();
            if (!ReadCheckpoint(words, point)) {
                return Damaged();
            }
            // The failures read so far are those above this checkpoint: lines F, F, C, F, C give
            // counts 2 and 3. Resuming takes that many from the front of failures, so their order
            // must stay.
            point.failures = static_cast<int>(contents.failures.size());
        } else {
            return Damaged();
        }
    }
    // A header alone offers no place to go on from.
    if (contents.checkpoints.empty()) {
        return Damaged();
    }
    return contents;
}

// An empty list gives an empty text, which ReadAreas would refuse.
std::string AreaListText(const std::vector<int>& areas) {
    std::string text;
    for (const int area : areas) {
        text += (text.empty() ? "" : ",") + std::to_string(area);
    }
    return text;
}

// Reads just the first two lines, so a path can come back from a journal that ParseJournal finds
// damaged further down.
std::string JournalCsvPath(std::string_view text) {
    const std::vector<std::string_view> lines = WholeLines(text);
    std::string path;
    if (lines.size() < 2 || lines[0] != kMagic || !lines[1].starts_with("csv ") ||
        !ReadWord(lines[1].substr(4), path)) {
        // The path may be partly decoded by now, so an empty one is returned instead.
        return {};
    }
    return path;
}

}  // namespace palvenor
