/*
 * Remembers in one small text file which areas each result file was made from, together with a
 * hash of its content. RememberFile reads the whole record, replaces the line for its path and
 * writes everything anew; AreasOfFile gives the areas back only while both path and hash still
 * match. Nothing is cached between calls. Lines stand oldest first, and both the search and the
 * trimming rely on that order.
 */
#include "core/run/file_areas.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "core/base/running_hash.h"
#include "core/config/areas.h"
#include "core/system/durable_file.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"

namespace palvenor {

namespace {

constexpr char kRecordName[] = "result-files.txt";
constexpr std::string_view kMagic = "palvenor-result-files 1";

// "HASH AREAS PATH": the path last, so that its spaces need no escape.
struct FileLine {
    // The line "00000000000000ff 0,2 /data/my list.csv" gives hash 255, areas 0 and 2, and a path
    // with its space kept.
    std::uint64_t hash = 0;
    std::vector<int> areas;
    std::string path;
};

bool ReadAreas(std::string_view text, std::vector<int>& areas) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view word = text.substr(0, comma);
        int area = -1;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), area);
        // The whole word must be a number, so "3x" is refused, as is the empty word in "1,,2".
        // Areas already added stay in the vector on failure; LoadRecord drops the whole FileLine
        // then.
        if (error != std::errc() || end != word.data() + word.size() || area < 0 ||
            area >= kAreaCount) {
            return false;
        }
        areas.push_back(area);
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return !areas.empty();
}

bool ReadLine(std::string_view line, FileLine& file) {
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    const std::string_view hash = line.substr(0, first);
    const auto [end, error] =
        std::from_chars(hash.data(), hash.data() + hash.size(), file.hash, 16);
    if (error != std::errc() || end != hash.data() + hash.size()) {
        return false;
    }
    file.path = std::string(line.substr(second + 1));
    return !file.path.empty() && ReadAreas(line.substr(first + 1, second - first - 1), file.areas);
}

// A record that cannot be read is one that remembers nothing: the runs it
// served compare as if their files were new to it.
std::vector<FileLine> LoadRecord(const std::string& record_path) {
    std::string text;
    std::vector<FileLine> files;
    // Another first line counts as no record at all, and the next RememberFile then writes a new
    // one in its place.
    if (!LoadText(record_path, text).ok() || !std::string_view(text).starts_with(kMagic)) {
        return files;
    }
    std::string_view rest = std::string_view(text).substr(kMagic.size());
    // Only lines ended by LF are read, so a cut last line is left out. The rest starts with the LF
    // after the magic, which gives one empty line to skip. A line that cannot be read is passed
    // alone, and is gone after the next rewrite.
    for (size_t lf = rest.find('\n'); lf != std::string_view::npos; lf = rest.find('\n')) {
        const std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf + 1);
        FileLine file;
        if (!line.empty() && ReadLine(line, file)) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

std::string RecordText(const std::vector<FileLine>& files) {
    std::string text = std::string(kMagic) + "\n";
    for (const FileLine& file : files) {
        // Sixteen hex digits, padded with zeros, and the closing null.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016" PRIx64, file.hash);
        text += std::string(hash) + " ";
        for (size_t i = 0; i < file.areas.size(); ++i) {
            text += (i > 0 ? "," : "") + std::to_string(file.areas[i]);
        }
        text += " " + file.path + "\n";
    }
    return text;
}

Status WriteWhole(const std::string& path, const std::string& text) {
    // The text goes to a name beside the record and is made durable before the rename, so a
    // failure before it leaves the old record as it was.
    const std::string fresh = path + ".new";
    std::FILE* file = OpenStream(fresh, "wb");
    if (file == nullptr) {
        return FileError(errno, fresh);
    }
    Status written;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        written = FileError(errno, fresh);
    }
    if (written.ok()) {
        written = MakeDurable(file, fresh);
    }
    // fclose stands first in the condition so that the stream is closed even after a failed write.
    // Its own error counts only when there was none before, which keeps the first cause.
    if (std::fclose(file) != 0 && written.ok()) {
        written = FileError(errno, fresh);
    }
    if (written.ok()) {
        written = RenameOver(fresh, path);
    }
    if (!written.ok()) {
        static_cast<void>(RemoveFile(fresh));
    }
    return written;
}

bool SameFile(const std::string& a, const std::string& b) {
    return FoldedPath(a) == FoldedPath(b);
}

}  // namespace

std::string FileAreasPathBeside(const std::string& state_path) {
    return DirectoryOf(state_path) + kRecordName;
}

std::optional<std::vector<int>> AreasOfFile(const std::string& record_path,
                                            const std::string& full_path, std::uint64_t hash) {
    const std::vector<FileLine> files = LoadRecord(record_path);
    // Searched from the newest line back. The first line with this path decides: if its hash
    // differs, the file has changed since, and no older line is tried.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (SameFile(file->path, full_path)) {
            if (file->hash != hash) {
                return std::nullopt;
            }
            return file->areas;
        }
    }
    return std::nullopt;
}

Status RememberFile(const std::string& record_path, const std::string& full_path,
                    std::uint64_t hash, const std::optional<std::vector<int>>& areas) {
    std::vector<FileLine> files = LoadRecord(record_path);
    // The old line goes first in any case, so calling this without areas makes the record forget
    // the file.
    std::erase_if(files, [&](const FileLine& file) { return SameFile(file.path, full_path); });
    // A name with a line break in it cannot be one line of the record.
    if (areas && full_path.find_first_of("\r\n") == std::string::npos) {
        std::vector<int> sorted = *areas;
        // unique drops only neighbours that are equal, hence the sort before it: 3,1,3 becomes
        // 1,3.
        std::ranges::sort(sorted);
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        files.push_back({hash, std::move(sorted), full_path});
    }
    if (files.size() > kRememberedFiles) {
        // A file remembered again moves to the end, so the front holds those remembered longest
        // ago, and they are dropped first.
        files.erase(files.begin(), files.end() - static_cast<std::ptrdiff_t>(kRememberedFiles));
    }
    if (const std::string folder = DirectoryOf(record_path); !folder.empty()) {
        // A failure is not reported here: if the folder is still not there, opening the file in
        // WriteWhole fails and gives the reason.
        static_cast<void>(MakeDirectories(folder));
    }
    return WriteWhole(record_path, RecordText(files));
}

std::optional<std::uint64_t> HashOfFile(const std::string& path) {
    std::string bytes;
    // No value means the file could not be read, which a caller must keep apart from a hash that
    // differs.
    if (!LoadText(path, bytes).ok()) {
        return std::nullopt;
    }
    RunningHash hash;
    hash.Add(bytes);
    return hash.value();
}

}  // namespace palvenor
