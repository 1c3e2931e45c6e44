// Fetching one page of the site for a run: retries, pauses and counting
// what failed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/run_context.h"

namespace palvenor {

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

}  // namespace palvenor
