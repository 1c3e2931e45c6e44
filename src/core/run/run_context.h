// What the steps of one run share, and the one way they count a failed
// write. Internal to the run.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "core/download/download.h"
#include "core/download/page_file.h"
#include "core/journal/journal_format.h"
#include "core/journal/run_journal.h"
#include "core/run/result_file.h"
#include "core/run/run_host.h"
#include "core/run/search_run.h"
#include "core/run/site_contact.h"
#include "core/site/detail_page.h"
#include "core/site/page_forms.h"
#include "core/site/result_list.h"

namespace palvenor {

struct RunContext;

// Going on with an update: the previous records that the records up to the
// resume point took over, taken from run.reusable, so that none serves a
// second listing; their count. 0 for a run that starts afresh.
int TakeOverResumed(RunContext& run);

struct RunContext {
    RunContext(const RunConfig& run_config, RunHost& run_host)
        : config(run_config),
          host(run_host),
          downloader(run_config.download),
          page_file(run_config.page_file_path),
          contact(SiteHost(run_config.site_base)) {
        if (run_config.previous && run_config.previous->update) {
            reusable = PreviousRows(run_config.previous->file.records);
            reused = TakeOverResumed(*this);
        }
    }

    // The user's stop, a site given up, a site whose pages are no longer
    // understood, or a failed write: each ends the run the same way. Records
    // fetched after a failed write could not be kept, and the journal
    // already stands at the last one written whole.
    bool StopRequested() { return FailedOrLost() || host.StopRequested(); }
    // The causes of a stop that are not the user's.
    bool FailedOrLost() const {
        return contact.Lost() || forms.Changed() || outcome.failed_writes > 0;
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
    // An update run's previous records, each taken over at most once.
    PreviousRows reusable;
    // Records taken over in the whole run, those before a resume point too:
    // the summary tells what the update spared, however often it stopped.
    int reused = 0;
    // The previous records kept after the last area are being written: the
    // run is not whole until they are.
    bool kept_pending = false;
};

// Counts a failed write of the output, keeping the first one's reason.
void CountWrite(RunContext& run, Status written);

// The run ends before its end: why, in the outcome (the user's stop only
// when nothing else ended it).
void NoteStop(RunContext& run);

}  // namespace palvenor
