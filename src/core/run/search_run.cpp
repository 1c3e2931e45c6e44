#include "core/run/search_run.h"

#include <exception>

#include "core/config/areas.h"
#include "core/journal/run_journal.h"
#include "core/run/area_walk.h"
#include "core/run/compared_run.h"
#include "core/run/excel_book.h"
#include "core/run/key_fields.h"
#include "core/run/run_checkpoint.h"
#include "core/run/run_context.h"
#include "core/site/site.h"
#include "core/system/file_names.h"

namespace palvenor {

namespace {

// A file without its whole header is no result file: the run does not start
// on it, and no journal offers to go on from it.
Status WriteHeader(RunContext& run) {
    Status written = run.output.WriteHeader();
    if (!written.ok()) {
        static_cast<void>(run.output.Close());
    }
    return written;
}

// A fresh file: an older journal of the same path would no longer match it.
Status StartOutput(RunContext& run) {
    const RunConfig& config = run.config;
    RemoveJournals(config.journal_folder, FullPath(config.output_path));
    if (Status opened = run.output.Open(RecordsPath(config), CsvTextOf(config.form));
        !opened.ok()) {
        return opened;
    }
    if (Status written = WriteHeader(run); !written.ok()) {
        return written;
    }
    const std::vector<int> areas = InListOrder(config.areas);
    run.position.area = areas.empty() ? kAreaCount : areas.front();
    return {};
}

// What the earlier runs left: the file up to the resume point, its records
// and the pages they could not fetch. A journal that stands before the
// header (as one whose header could not be written) goes on with it.
Status ContinueOutput(RunContext& run, const ResumePoint& resume) {
    RunOutcome& outcome = run.outcome;
    if (Status opened = run.output.Continue(RecordsPath(run.config), CsvTextOf(run.config.form),
                                            resume.at.length, resume.at.hash);
        !opened.ok()) {
        return opened;
    }
    if (resume.at.length == 0) {
        if (Status written = WriteHeader(run); !written.ok()) {
            return written;
        }
    }
    run.position = resume.at;
    outcome.records = resume.at.records;
    outcome.found_any = outcome.records > 0;
    outcome.page_failures = resume.failures;
    outcome.failed_pages = static_cast<int>(resume.failures.size());
    outcome.carried_failed_pages = outcome.failed_pages;
    return {};
}

// Nothing is fetched for a file that could not be created: the user has to
// learn that nothing was saved, not wait for a run that saves nothing.
bool OpenOutput(RunContext& run) {
    // An Excel book's records go into the journal's folder; a CSV run
    // makes it only once its journal starts.
    if (run.config.form == FileForm::kXlsx) {
        static_cast<void>(MakeDirectories(run.config.journal_folder));
    }
    RemoveOrphanJournals(run.config.journal_folder);
    const Status opened =
        run.config.resume ? ContinueOutput(run, *run.config.resume) : StartOutput(run);
    if (!opened.ok()) {
        run.outcome.output_error = opened.error();
        return false;
    }
    run.outcome.output_opened = true;
    StartJournal(run);
    return true;
}

// The user's stop takes effect between pages and records. One that comes
// once the last area's last page is in and written ends no area early: the
// run goes on to the previous records it keeps, if any, and otherwise
// finishes. A page it cut off leaves its area undone.
bool EndsRun(RunContext& run, bool area_done, bool last_area) {
    if (!run.StopRequested()) {
        return false;
    }
    if (area_done && last_area && !run.unsettled && !run.FailedOrLost()) {
        return false;
    }
    NoteStop(run);
    return true;
}

void RunSearch(RunContext& run) {
    const std::vector<int> areas = InListOrder(run.config.areas);
    if (!OpenOutput(run)) {
        return;
    }
    run.counters.area_count = static_cast<int>(areas.size());
    run.host.OnRunStarted(run.counters);
    for (size_t i = 0; i < areas.size(); ++i) {
        const int area = areas[i];
        run.counters.current_area = area;
        run.host.OnAreaStarted(run.counters);
        if (area < run.position.area) {
            continue;  // done by an earlier run
        }
        if (area > run.position.area) {
            run.position = RunCheckpoint{};
            run.position.area = area;
        }
        const bool last_area = i + 1 == areas.size();
        const bool area_done = ScanResultList(run, BuildAreaQuery(area));
        if (area_done) {
            NoteAreaDone(run, last_area ? kAreaCount : areas[i + 1]);
        }
        if (EndsRun(run, area_done, last_area)) {
            break;
        }
    }
}

// Every run that wrote its side file leaves a book, a stopped one too, as a
// stopped CSV run leaves its file: the records so far are where the user
// looks. Before the journal goes, which takes the side file with it; a book
// that could not be made counts as a failed write, so the journal stays and
// going on makes the book again.
// A book that is to replace its previous file is made beside it first.
void MakeBook(RunContext& run) {
    const std::string records = RecordsPath(run.config);
    run.outcome.empty_fields = CountEmptyKeyFields(records);
    const std::string book = ReplacesExistingFile(run.config)
                                 ? StagingPathFor(run.config.output_path)
                                 : run.config.output_path;
    CountWrite(run, WriteExcelBook(records, book));
}

// Every area walked to its end and every page of it answered: a page
// without an answer (a stop or an outage cut it off) is fetched when the
// run goes on, and the run is not done before.
bool AreasDone(const RunContext& run) {
    return run.outcome.output_opened && run.position.area == kAreaCount && !run.unsettled &&
           run.outcome.failed_writes == 0 && !run.outcome.error;
}

}  // namespace

JournalHeader HeaderOf(const RunConfig& config) {
    JournalHeader header{FullPath(config.output_path),
                         config.site_base,
                         InListOrder(config.areas),
                         config.form,
                         std::nullopt,
                         config.replaces_existing};
    if (config.previous) {
        const PreviousFile& file = config.previous->file;
        header.previous = JournalPrevious{FullPath(file.path), file.hash, file.length,
                                          config.previous->update, config.previous->change_report};
    }
    return header;
}

std::string RecordsPath(const RunConfig& config) {
    return RecordsPathOf(config.journal_folder, HeaderOf(config));
}

bool ReplacesExistingFile(const RunConfig& config) {
    return ReplacesExistingFile(HeaderOf(config));
}

void CountWrite(RunContext& run, Status written) {
    if (written.ok()) {
        return;
    }
    if (run.outcome.failed_writes++ == 0) {
        run.outcome.records_before_failed_write = run.outcome.records;
    }
    if (!run.outcome.output_error) {
        run.outcome.output_error = written.error();
    }
}

void NoteStop(RunContext& run) {
    RunOutcome& outcome = run.outcome;
    outcome.site_lost = run.contact.Lost();
    outcome.layout_changed = run.forms.Changed();
    outcome.stopped = !outcome.site_lost && !outcome.layout_changed && outcome.failed_writes == 0;
}

// The journal goes before the new file takes the previous one's place: a
// kill between the two leaves both files as they were, never a journal
// that names a previous file already replaced.
RunOutcome Execute(const RunConfig& config, RunHost& host) {
    RunContext run(config, host);
    std::optional<Comparison> comparison;
    bool areas_done = false;
    try {
        RunSearch(run);
        areas_done = AreasDone(run);
        if (areas_done && config.previous) {
            comparison.emplace();
            areas_done = WriteKeptRecords(run, *comparison);
        }
    } catch (const std::exception& e) {
        run.outcome.error = Error{ErrorKind::kUnexpected, {}, e.what()};
        areas_done = false;
    }
    // A run is done only once its records are whole on disk and its book
    // made: a report of an update that is not applied would tell of a list
    // the user does not have.
    if (areas_done) {
        CountWrite(run, run.output.Close());
    }
    if (run.outcome.output_opened && config.form == FileForm::kXlsx) {
        MakeBook(run);
    }
    areas_done = areas_done && run.outcome.failed_writes == 0;
    if (areas_done && comparison) {
        ReportChanges(run, *comparison);
    }
    EndJournal(run);
    CountWrite(run, run.output.Close());
    if (run.outcome.output_opened && config.form != FileForm::kXlsx) {
        run.outcome.empty_fields = CountEmptyKeyFields(RecordsPath(config));
    }
    if (run.outcome.output_opened) {
        const std::string placed = PlaceNewFile(run, areas_done);
        if (areas_done && run.outcome.failed_writes == 0) {
            RememberFinishedFile(run, placed, comparison ? &*comparison : nullptr);
        }
    }
    run.page_file.Remove();
    host.OnRunFinished(run.outcome);
    return run.outcome;
}

}  // namespace palvenor
