// One run over the selected areas into one CSV file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/config/output_name.h"
#include "core/download/download.h"
#include "core/journal/resume_point.h"
#include "core/run/previous_file.h"
#include "core/run/run_host.h"

namespace palvenor {

// The result file a run compares with, and how.
struct PreviousRun {
    PreviousFile file;
    // Take over its record of every listed entry it holds instead of
    // fetching the entry's page.
    bool update = false;
    bool change_report = true;
    // The areas it was made with (AreasOfFile); nullopt when not known.
    std::optional<std::vector<int>> made_with;
};

struct RunConfig {
    std::string site_base;    // normalised, see NormalizeSiteBase
    std::string output_path;  // the result file
    FileForm form = FileForm::kShiftJisCsv;
    std::string page_file_path;  // "tmp.dat"
    std::vector<int> areas;      // area indexes; run in ascending order, once each
    // Where the run's journal goes (DefaultJournalFolder), with its separator.
    std::string journal_folder;
    // Set: the run goes on from there (areas and site_base as the journal's),
    // else it starts the file afresh.
    std::optional<ResumePoint> resume;
    std::optional<PreviousRun> previous;
    // A file is at output_path as the run begins: it stays as it is until
    // the run has finished, which then replaces it (ReplacesExistingFile).
    bool replaces_existing = false;
    // The per-user record of finished result files and their areas
    // (file_areas.h); empty: the run keeps none.
    std::string file_areas_path;
    // Pause after every download: the site's politeness spacing.
    static constexpr std::chrono::milliseconds kDefaultDelay{300};
    std::chrono::milliseconds delay{kDefaultDelay};
    // Long enough for any politeness spacing, short enough to catch a typo.
    static constexpr long long kMaxDelayMs = 600000;
    DownloadOptions download;
    // A page that cannot be fetched (no answer, cut short, 429 or 5xx) is tried
    // again after each of these waits; a Retry-After header replaces the wait,
    // up to retry_after_cap. Never sooner than the pause above.
    std::vector<std::chrono::milliseconds> retry_waits{std::chrono::seconds(1),
                                                       std::chrono::seconds(3)};
    std::chrono::milliseconds retry_after_cap{std::chrono::seconds(60)};
};

// The journal's header of the run.
JournalHeader HeaderOf(const RunConfig& config);

// The file the records go to as the run goes: the output itself for the CSV
// forms, the side file beside the journal (SideFilePathFor) for the Excel
// book, which is made of it when every area is done; a CSV run that writes
// over its previous file gathers them beside it (StagingPathFor).
std::string RecordsPath(const RunConfig& config);

// Whether the run replaces a file at its path once finished: its previous
// file, as the system compares names, or any file that was there when the
// first run of the file began.
bool ReplacesExistingFile(const RunConfig& config);

// Opens the output, writes the header (or, going on, cuts the output back to
// the resume point), walks every area not yet done, keeping the journal,
// closes the output, removes the page file and finally calls host.OnRunFinished.
// The journal goes when every area is done. Returns the outcome given to
// OnRunFinished.
RunOutcome Execute(const RunConfig& config, RunHost& host);

}  // namespace palvenor
