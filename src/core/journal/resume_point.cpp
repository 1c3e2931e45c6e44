#include "core/journal/resume_point.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "core/base/running_hash.h"
#include "core/config/areas.h"
#include "core/journal/run_journal.h"
#include "core/system/durable_file.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/text_file.h"

namespace palvenor {

namespace {

// Whether the stream, from where it stands to its end, holds a NUL byte.
bool HoldsNul(std::FILE* file) {
    char buffer[64 * 1024];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        if (std::memchr(buffer, '\0', got) != nullptr) {
            return true;
        }
    }
    return false;
}

// The checkpoint the file's bytes can go on from, read once from the start;
// -1 when none. A file that lost its end (to a power cut before it was made
// durable) goes on from the last checkpoint it still holds whole. A file
// that holds all the last checkpoint counts must match it, with one
// exception: a power cut can keep a file's length but leave zeros where its
// last bytes were never written, and a CSV of ours holds no NUL byte. Any
// other difference was made by hand. Lengths never shrink in a journal.
int MatchingCheckpoint(std::FILE* file, std::int64_t size,
                       const std::vector<RunCheckpoint>& checkpoints) {
    RunningHash hash;
    std::int64_t hashed = 0;
    int matching = -1;
    // Bytes a checkpoint vouches for hold no NUL: one seen is after them.
    bool nul_seen = false;
    char buffer[64 * 1024];
    for (size_t i = 0; i < checkpoints.size(); ++i) {
        const RunCheckpoint& point = checkpoints[i];
        if (point.length > size) {
            return matching;
        }
        while (hashed < point.length) {
            const size_t want =
                static_cast<size_t>(std::min<std::int64_t>(point.length - hashed, sizeof buffer));
            const size_t got = std::fread(buffer, 1, want, file);
            if (got == 0) {
                return matching;
            }
            hash.Add({buffer, got});
            hashed += static_cast<std::int64_t>(got);
            nul_seen = nul_seen || std::memchr(buffer, '\0', got) != nullptr;
        }
        if (hash.value() == point.hash) {
            matching = static_cast<int>(i);
        }
    }
    const auto last = static_cast<int>(checkpoints.size()) - 1;
    if (matching == last || matching < 0) {
        return matching;
    }
    return nul_seen || HoldsNul(file) ? matching : -1;
}

// records: the file the journal's checkpoints measure (RecordsPathFor); csv:
// the output, which failures name.
Result<ResumePoint> CheckAgainstOutput(const JournalContents& journal, const std::string& records,
                                       const std::string& csv) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenStream(records, "rb"),
                                                               std::fclose);
    if (!file) {
        return Error{ErrorKind::kNoUnfinishedRun, csv, {}};
    }
    const std::int64_t size = StreamSize(file.get());
    const int matching = size < 0 ? -1 : MatchingCheckpoint(file.get(), size, journal.checkpoints);
    if (matching < 0) {
        return Error{ErrorKind::kOutputChanged, csv, {}};
    }
    ResumePoint point{journal.header, journal.checkpoints[static_cast<size_t>(matching)], {}};
    point.failures.assign(journal.failures.begin(), journal.failures.begin() + point.at.failures);
    return point;
}

// A journal copied or renamed by hand names a CSV it is not the journal of.
bool IsJournalOf(const std::string& journal_folder, const std::string& csv,
                 const std::string& journal_path) {
    const std::vector<std::string> paths = JournalPathsFor(journal_folder, csv);
    return std::ranges::find(paths, journal_path) != paths.end();
}

// A run that stands where it began has taken nothing from its site: every
// checkpoint after the first follows a page the site answered, so no list
// was answered before this one, and no area was passed as empty.
bool StandsAtStart(const ResumePoint& point) {
    const RunCheckpoint& at = point.at;
    return at.records == 0 && at.entries_done == 0 && !point.header.areas.empty() &&
           at.area == point.header.areas.front();
}

}  // namespace

// An Excel book's run is found by the book's path though the book is made
// only at its end: its journal measures the side file.
Result<ResumePoint> FindUnfinishedRun(const std::string& journal_folder,
                                      const std::string& csv_path) {
    const std::string csv = FullPath(csv_path);
    const auto records_of = [&](FileForm form) {
        return RecordsPathFor(journal_folder, csv, form);
    };
    if (!FileExists(csv) && !FileExists(records_of(FileForm::kXlsx))) {
        return Error{ErrorKind::kNoUnfinishedRun, csv, {}};
    }
    for (const std::string& journal_path : JournalPathsFor(journal_folder, csv)) {
        std::string text;
        if (!LoadText(journal_path, text).ok()) {
            continue;
        }
        Result<JournalContents> journal = ParseJournal(text);
        if (!journal || FoldedPath(journal->header.csv_path) != FoldedPath(csv)) {
            return Error{ErrorKind::kJournalDamaged, csv, {}};
        }
        const std::string records = RecordsPathOf(journal_folder, journal->header);
        if (!FileExists(records)) {
            return Error{ErrorKind::kNoUnfinishedRun, csv, {}};
        }
        return CheckAgainstOutput(*journal, records, csv);
    }
    return Error{ErrorKind::kNoUnfinishedRun, csv, {}};
}

Status CheckSameRun(const ResumePoint& point, const std::optional<std::string>& site_base,
                    const std::optional<std::vector<int>>& areas,
                    const std::optional<FileForm>& form) {
    if (form && *form != point.header.form) {
        return Error{ErrorKind::kJournalOtherForm, InfoOf(point.header.form).option, {}};
    }
    if (site_base && *site_base != point.header.site_base && !StandsAtStart(point)) {
        return Error{ErrorKind::kJournalOtherSite, point.header.site_base, {}};
    }
    if (areas && InListOrder(*areas) != point.header.areas) {
        return Error{ErrorKind::kJournalOtherAreas, AreaListText(point.header.areas), {}};
    }
    return {};
}

std::vector<UnfinishedOutput> UnfinishedOutputs(const std::string& journal_folder) {
    std::vector<UnfinishedOutput> outputs;
    const auto listed = [&outputs](const std::string& csv) {
        return std::ranges::any_of(
            outputs, [&csv](const UnfinishedOutput& output) { return output.csv_path == csv; });
    };
    for (const std::string& path : FilesIn(journal_folder)) {
        std::string text;
        if (!LoadText(path, text).ok()) {
            continue;
        }
        const std::string csv = JournalCsvPath(text);
        if (csv.empty() || listed(csv) || !IsJournalOf(journal_folder, csv, path)) {
            continue;
        }
        if (Result<ResumePoint> point = FindUnfinishedRun(journal_folder, csv)) {
            outputs.push_back({csv, *std::move(point)});
        }
    }
    return outputs;
}

std::vector<std::string> ResumableOutputs(const std::string& journal_folder,
                                          const std::string& site_base,
                                          const std::vector<int>& areas) {
    std::vector<std::string> outputs;
    for (const UnfinishedOutput& output : UnfinishedOutputs(journal_folder)) {
        if (CheckSameRun(output.point, site_base, areas).ok()) {
            outputs.push_back(output.csv_path);
        }
    }
    return outputs;
}

bool IsResumableOutput(const std::vector<std::string>& outputs, const std::string& chosen) {
    const std::string wanted = FoldedPath(FullPath(chosen));
    return std::ranges::any_of(
        outputs, [&wanted](const std::string& output) { return FoldedPath(output) == wanted; });
}

}  // namespace palvenor
