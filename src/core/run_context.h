// What the steps of one run share. Internal to the engine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/download.h"
#include "core/page_file.h"
#include "core/page_scan.h"
#include "core/result_file.h"
#include "core/run_host.h"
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

    // The user's stop, or a site given up: either ends the run the same way.
    bool StopRequested() { return contact.Lost() || host.StopRequested(); }

    const RunConfig& config;
    RunHost& host;
    // Its connection to the site lasts the run and ends with it.
    Downloader downloader;
    PageFile page_file;
    SiteContact contact;
    RunCounters counters;
    ResultFile output;
    RunOutcome outcome;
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
// the outcome.
void FetchPage(RunContext& run, const std::string& url, std::vector<std::string_view>& lines);

// The same, giving the page's lines one at a time instead of holding them.
void FetchPageLines(RunContext& run, const std::string& url,
                    const std::function<void(std::string_view)>& on_line);

// One area: its result list, then every listed entry's detail page.
void ScanResultList(RunContext& run, const std::string& area_query);

// One entry's detail page into one record line.
void ScanDetailPage(RunContext& run, const std::string& detail_query);

}  // namespace palvenor
