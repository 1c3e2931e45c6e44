// Finding where an interrupted run stopped, and whether it may go on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/journal/journal_format.h"

namespace palvenor {

// Where a run goes on: the last checkpoint that the CSV still matches, and
// the pages that failed before it.
struct ResumePoint {
    JournalHeader header;
    RunCheckpoint at;
    std::vector<PageFailure> failures;
};

// The unfinished run that wrote csv_path, its journal in journal_folder.
// An Excel book's run is found by the book's path; its journal measures the
// side file (RecordsPathFor), and the book need not be there.
// Fails with kNoUnfinishedRun when there is none (no journal, or no CSV),
// kJournalDamaged when the journal cannot be read, kOutputChanged when the CSV
// matches none of its checkpoints; the detail is the CSV's path.
Result<ResumePoint> FindUnfinishedRun(const std::string& journal_folder,
                                      const std::string& csv_path);

// Whether the run may go on as asked: form, site_base and areas, when given,
// must be the journal's. Another site_base is taken only while the journal stands
// where its run began (no list page answered, no record written): a run
// that never reached its site may go on with a corrected address. Fails with
// kJournalOtherForm (detail the form's option word), kJournalOtherSite or
// kJournalOtherAreas, the detail what the journal holds.
Status CheckSameRun(const ResumePoint& point, const std::optional<std::string>& site_base,
                    const std::optional<std::vector<int>>& areas,
                    const std::optional<FileForm>& form = std::nullopt);

// An unfinished run whose CSV still matches its journal: it could go on
// from point, with the site and the areas of its header.
struct UnfinishedOutput {
    std::string csv_path;  // full path
    ResumePoint point;
};

// Every such run in journal_folder, each CSV once.
std::vector<UnfinishedOutput> UnfinishedOutputs(const std::string& journal_folder);

// The CSV paths of the unfinished runs in journal_folder that may go on with
// this site and these areas.
std::vector<std::string> ResumableOutputs(const std::string& journal_folder,
                                          const std::string& site_base,
                                          const std::vector<int>& areas);

// Whether the file the user chose (as the run writes it: with the form's
// extension where it appends one) is one of outputs (ResumableOutputs), as the system
// compares file names.
bool IsResumableOutput(const std::vector<std::string>& outputs, const std::string& chosen);

}  // namespace palvenor
