#include "core/run/compared_run.h"

#include <algorithm>
#include <optional>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "core/journal/run_journal.h"
#include "core/run/file_areas.h"
#include "core/run/run_checkpoint.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"

namespace palvenor {

namespace {

// A list that failed named entries nobody saw: the previous records of its
// area cannot be told from those of areas never asked for, so none of them
// may be dropped.
bool AnyListFailed(const RunOutcome& outcome) {
    return std::ranges::any_of(outcome.page_failures, [](const PageFailure& failure) {
        return !IdentityInAddress(failure.address).has_value();
    });
}

bool CoversPreviousAreas(const RunConfig& config) {
    std::vector<int> areas = InListOrder(config.areas);
    if (static_cast<int>(areas.size()) == kAreaCount) {
        return true;
    }
    const std::optional<std::vector<int>>& made_with = config.previous->made_with;
    if (!made_with) {
        return false;
    }
    std::ranges::sort(areas);
    std::vector<int> wanted = *made_with;
    std::ranges::sort(wanted);
    return std::ranges::includes(areas, wanted);
}

// The first records of the file the run wrote: those of listed entries,
// before any kept one; and the entries whose detail page failed. The file
// cannot be read back: nothing can be compared, and the run ends as on a
// failed write, which it can go on from.
std::optional<ListedEntries> ReadListed(RunContext& run, int listed_records) {
    Result<PreviousFile> written = ReadPreviousFile(RecordsPath(run.config), run.config.site_base);
    if (!written) {
        CountWrite(run, written.error());
        return std::nullopt;
    }
    ListedEntries listed;
    const auto count =
        std::min(static_cast<size_t>(std::max(listed_records, 0)), written->records.size());
    listed.records.assign(written->records.begin(), written->records.begin() + count);
    for (const PageFailure& failure : run.outcome.page_failures) {
        if (std::optional<EntryIdentity> identity = IdentityInAddress(failure.address)) {
            listed.failed.insert(*std::move(identity));
        }
    }
    return listed;
}

// The file at the path stays as it was; the end says so, and where the
// records so far wait. A book's records are in the journal's folder, which
// is the program's business, not a file to name.
void NotePending(RunContext& run) {
    const RunConfig& config = run.config;
    PendingReplacement pending;
    if (config.form != FileForm::kXlsx) {
        pending.waiting_path = StagingPathFor(config.output_path);
    }
    if (config.previous && PathsNameOneFile(config.previous->file.path, config.output_path)) {
        pending.previous_records = static_cast<int>(config.previous->file.records.size());
    }
    run.outcome.pending_replacement = std::move(pending);
}

}  // namespace

bool WriteKeptRecords(RunContext& run, Comparison& comparison) {
    const auto kept_before = static_cast<size_t>(run.position.entries_done);
    std::optional<ListedEntries> listed =
        ReadListed(run, run.outcome.records - static_cast<int>(kept_before));
    if (!listed) {
        NoteStop(run);
        return false;
    }
    comparison.listed = *std::move(listed);
    comparison.unlisted = UnlistedRecords(run.config.previous->file.records, comparison.listed);
    comparison.drop_unlisted = CoversPreviousAreas(run.config) && !AnyListFailed(run.outcome);
    if (comparison.drop_unlisted) {
        return true;
    }
    run.kept_pending = true;
    for (size_t i = kept_before; i < comparison.unlisted.size(); ++i) {
        const PreviousRecord& kept = comparison.unlisted[i];
        Status written = run.output.WriteRecord(kept.values);
        if (written.ok()) {
            ++run.outcome.records;
        }
        CountWrite(run, std::move(written));
        NoteKeptRecord(run, static_cast<int>(i + 1), kept.identity);
        if (run.StopRequested()) {
            NoteStop(run);
            return false;
        }
    }
    run.kept_pending = false;
    return true;
}

// A report that cannot be written does not hold the update back: the new
// file is whole without it, and the end says why the report is missing.
void ReportChanges(RunContext& run, const Comparison& comparison) {
    const PreviousRun& previous = *run.config.previous;
    const ChangeList changes =
        CompareWithPrevious(previous.file.records, comparison.listed, comparison.drop_unlisted);
    ChangeSummary summary{changes.counts, {}, run.reused, std::nullopt};
    if (previous.change_report) {
        const std::string path = ChangeReportPathFor(run.config.output_path);
        // Every name taken by a file of the user's is a report that cannot
        // be written.
        Status written =
            path.empty()
                ? Status(Error{ErrorKind::kOtherIo,
                               NameBeside(run.config.output_path, msg::kChangeReportSuffix),
                               {}})
                : WriteChangeReport(changes, path, run.config.form,
                                    SideFilePathFor(run.config.journal_folder, FullPath(path)));
        if (written.ok()) {
            summary.report_path = path;
        } else {
            summary.report_error = written.error();
        }
    }
    run.outcome.changes = summary;
}

std::string PlaceNewFile(RunContext& run, bool areas_done) {
    const RunConfig& config = run.config;
    if (!ReplacesExistingFile(config)) {
        return config.output_path;
    }
    const std::string staged = StagingPathFor(config.output_path);
    if (!areas_done) {
        NotePending(run);
        return {};
    }
    const RunOutcome& outcome = run.outcome;
    const bool clean = outcome.failed_pages == 0 && outcome.failed_writes == 0 && !outcome.error;
    if (clean && RenameOver(staged, config.output_path).ok()) {
        return config.output_path;
    }
    run.outcome.kept_beside = staged;
    return staged;
}

void RememberFinishedFile(RunContext& run, const std::string& path, const Comparison* comparison) {
    const RunConfig& config = run.config;
    if (config.file_areas_path.empty() || path.empty()) {
        return;
    }
    const std::optional<std::uint64_t> hash = HashOfFile(path);
    if (!hash) {
        return;
    }
    std::optional<std::vector<int>> areas = config.areas;
    if (comparison && !comparison->drop_unlisted && !comparison->unlisted.empty()) {
        // Kept records come from wherever the previous file came from: not
        // knowing where that was, the new file's areas are not known either.
        const std::optional<std::vector<int>>& made_with = config.previous->made_with;
        if (made_with) {
            areas->insert(areas->end(), made_with->begin(), made_with->end());
        } else {
            areas.reset();
        }
    }
    static_cast<void>(RememberFile(config.file_areas_path, FullPath(path), *hash, areas));
}

}  // namespace palvenor
