/*
 * Finds out whether an interrupted run can go on, by setting its output CSV against the journal
 * kept for it. FindUnfinishedRun goes from a CSV path to its journal, parses that, and hashes the
 * CSV to pick the checkpoint to resume at. CheckSameRun then compares the site and areas asked for
 * with those in the journal. ResumableOutputs works the other way round, from the journal files to
 * their CSVs, and puts each through both checks.
 */
#include "core/resume_point.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/ansi_text.h"
#include "core/areas.h"
#include "core/durable_file.h"
#include "core/file_system.h"
#include "core/paths.h"
#include "core/run_journal.h"
#include "core/running_hash.h"

namespace palvenor {

namespace {

// The checkpoint the file's bytes can go on from, read once from the start;
// -1 when none. A file that holds all the last checkpoint counts must match
// it: one changed anywhere before its end was changed by hand. A file that
// lost its end (to a power cut before it was made durable) goes on from the
// last checkpoint it still holds whole. Lengths never shrink in a journal.
int MatchingCheckpoint(std::FILE* file, std::int64_t size,
                       const std::vector<RunCheckpoint>& checkpoints) {
    // At least one checkpoint must be there, since back() reads the last element.
    const bool whole = size >= checkpoints.back().length;
    RunningHash hash;
    std::int64_t hashed = 0;
    int matching = -1;
    char buffer[64 * 1024];
    // With lengths 100, 250 and 400, a file of 450 bytes is tried against 400 alone; one of 300
    // bytes is tried at 100 and 250 and stops before 400.
    for (size_t i = whole ? checkpoints.size() - 1 : 0; i < checkpoints.size(); ++i) {
        const RunCheckpoint& point = checkpoints[i];
        if (point.length > size) {
            break;
        }
        // The hash carries on from one checkpoint to the next, which needs lengths in rising
        // order.
        while (hashed < point.length) {
            const size_t want =
                static_cast<size_t>(std::min<std::int64_t>(point.length - hashed, sizeof buffer));
            const size_t got = std::fread(buffer, 1, want, file);
            if (got == 0) {
                return matching;
            }
            hash.Add({buffer, got});
            hashed += static_cast<std::int64_t>(got);
        }
        // The last match wins.
        if (hash.value() == point.hash) {
            matching = static_cast<int>(i);
        }
    }
    return matching;
}

Result<ResumePoint> CheckAgainstOutput(const JournalContents& journal, const std::string& csv) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenStream(csv, "rb"), std::fclose);
    if (!file) {
        return Error{ErrorKind::kNoUnfinishedRun, csv, {}};
    }
    const std::int64_t size = StreamSize(file.get());
    const int matching = size < 0 ? -1 : MatchingCheckpoint(file.get(), size, journal.checkpoints);
    if (matching < 0) {
        return Error{ErrorKind::kOutputChanged, csv, {}};
    }
    ResumePoint point{journal.header, journal.checkpoints[static_cast<size_t>(matching)], {}};
    // Only failures the matched checkpoint counts are kept: of five in the journal, a checkpoint
    // with 3 takes the first three.
    point.failures.assign(journal.failures.begin(), journal.failures.begin() + point.at.failures);
    return point;
}

}  // namespace

Result<ResumePoint> FindUnfinishedRun(const std::string& journal_folder,
                                      const std::string& csv_path) {
    const std::string csv = FullPath(csv_path);
    std::string text;
    if (!FileExists(csv) || !LoadText(JournalPathFor(journal_folder, csv), text).ok()) {
        return Error{ErrorKind::kNoUnfinishedRun, csv, {}};
    }
    Result<JournalContents> journal = ParseJournal(text);
    // The full path must equal the one in the header, so a journal that names another CSV counts
    // as damaged.
    if (!journal || journal->header.csv_path != csv) {
        return Error{ErrorKind::kJournalDamaged, csv, {}};
    }
    return CheckAgainstOutput(*journal, csv);
}

// An option left empty is not compared; an error carries the journal's own value.
Status CheckSameRun(const ResumePoint& point, const std::optional<std::string>& site_base,
                    const std::optional<std::vector<int>>& areas) {
    if (site_base && *site_base != point.header.site_base) {
        return Error{ErrorKind::kJournalOtherSite, point.header.site_base, {}};
    }
    if (areas && InListOrder(*areas) != point.header.areas) {
        return Error{ErrorKind::kJournalOtherAreas, AreaListText(point.header.areas), {}};
    }
    return {};
}

std::vector<std::string> ResumableOutputs(const std::string& journal_folder,
                                          const std::string& site_base,
                                          const std::vector<int>& areas) {
    std::vector<std::string> outputs;
    for (const std::string& path : FilesIn(journal_folder)) {
        std::string text;
        if (!LoadText(path, text).ok()) {
            continue;
        }
        const std::string csv = JournalCsvPath(text);
        // A journal lying under a name other than the one its CSV leads to is skipped, since
        // FindUnfinishedRun would open a different file.
        if (csv.empty() || JournalPathFor(journal_folder, csv) != path) {
            continue;
        }
        const Result<ResumePoint> point = FindUnfinishedRun(journal_folder, csv);
        if (point && CheckSameRun(*point, site_base, areas).ok()) {
            outputs.push_back(csv);
        }
    }
    return outputs;
}

}  // namespace palvenor
