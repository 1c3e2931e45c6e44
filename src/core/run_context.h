// What the steps of one run share. Internal to the engine.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/download.h"
#include "core/journal_format.h"
#include "core/page_file.h"
#include "core/page_forms.h"
#include "core/page_scan.h"
#include "core/result_file.h"
#include "core/run_host.h"
#include "core/run_journal.h"
#include "core/search_run.h"
#include "core/site_contact.h"

namespace palvenor {

struct RunContext {
    RunContext(const RunConfig& run_config, RunHost& run_host)
        : config(run_config),
          host(run_host),
          downloader(run_config.download),
          page_file(run_config.page_file_path),
          contact(SiteHost(run_config.site_base)) {}

    // The user's stop, a site given up, a site whose pages are no longer
    // understood, or a failed write: each ends the run the same way. Records
    // fetched after a failed write could not be kept, and the journal
    // already stands at the last one written whole.
    bool StopRequested() {
        return contact.Lost() || forms.Changed() || outcome.failed_writes > 0 ||
               host.StopRequested();
    }

    const RunConfig& config;
    RunHost& host;
    // Its connection to the site lasts the run and ends with it.
    Downloader downloader;
    PageFile page_file;
    SiteContact contact;
    PageForms forms;
    RunCounters counters;
    ResultFile output;
    RunOutcome outcome;
    // Where the run stands, and its journal (open once started).
    RunCheckpoint position;
    RunJournal journal;
    bool journal_open = false;
    // The last page fetched had an answer of the site (of any status).
    bool last_page_answered = true;
    // Pages without an answer since the last checkpoint: the journal moves
    // past them only once the site answers again, so that pages lost to an
    // outage that ends the run are fetched again when it goes on.
    bool unsettled = false;
    std::chrono::steady_clock::time_point last_durable;
    // The bytes of the last small page written to the page file, or of the
    // last page read back from it; the detail page's lines are views into one
    // of them. All are kept between pages so that their buffers are reused.
    std::string page_copy;
    std::string page_text;
    std::vector<std::string_view> detail_lines;
    CleanedLines cleaned_lines;
};

// Counts a failed write of the output, keeping the first one's reason.
void CountWrite(RunContext& run, Status written);

// Downloads url into the page file (trying transient failures again), pauses,
// and gives the page file's lines, as views valid until the next fetch; lines
// stays empty when there is no page. A page still not fetched is counted in
// the outcome. True when the page came whole: no failure was counted.
bool FetchPage(RunContext& run, const std::string& url, std::vector<std::string_view>& lines);

// The same, giving the page's lines one at a time instead of holding them.
bool FetchPageLines(RunContext& run, const std::string& url,
                    const std::function<void(std::string_view)>& on_line);

// Counts a page that came whole but not in the form the scans know.
void CountNotUnderstood(RunContext& run, const std::string& url);

// One area: its result list, then every listed entry's detail page, from
// after run.position's entries when some are done. True when the area is
// done; false when a stop cut it short.
bool ScanResultList(RunContext& run, const std::string& area_query);

// The journal's side of a run (run_checkpoint.cpp). Start writes the
// journal of the output as it stands; then each step updates run.position
// and adds a checkpoint when the CSV and the journal agree. The CSV's bytes
// go to the system before the journal's; both are made durable every few
// seconds and at every area's end.
void StartJournal(RunContext& run);
// settled: the site answered, and a list that came was understood.
void NoteListFetched(RunContext& run, bool settled);
void NoteEntryDone(RunContext& run, const ListEntry& entry, bool answered);
void NoteAreaDone(RunContext& run, int next_area);
// The journal goes when every area is done, every write succeeded and no
// page after the last checkpoint went unanswered; it stays, durable,
// otherwise.
void EndJournal(RunContext& run);

// One entry's detail page into one record line. True when the journal may
// pass the entry: the site answered, and a page that came was understood.
bool ScanDetailPage(RunContext& run, const std::string& detail_query);

}  // namespace palvenor
