#include <algorithm>
#include <string>
#include <thread>

#include "core/download/download.h"
#include "core/run/fetch_page.h"
#include "core/system/text_file.h"
#include "core/text/lines.h"

namespace palvenor {

namespace {

using std::chrono::milliseconds;

// Worth another try: the network or the server may do better in a moment. A
// page too large to keep would only be too large again, an address the
// transport refuses refused again.
bool IsTransient(const DownloadResult& result) {
    if (!result.transfer.ok()) {
        const ErrorKind kind = result.transfer.error().kind;
        return kind != ErrorKind::kTooLarge && kind != ErrorKind::kBadArgument;
    }
    return result.http_status == 429 || result.http_status >= 500;
}

// Why the page is lost, if it is: the transfer, the answer's status, the
// page file, in that order.
Status PageStatus(const std::string& url, const DownloadResult& result) {
    if (!result.transfer.ok()) {
        return result.transfer;
    }
    if (result.http_status >= 400) {
        return Error{ErrorKind::kHttpStatus, url, "HTTP " + std::to_string(result.http_status)};
    }
    return result.page_file;
}

// Sleeps in short slices so that a stop request ends a long retry wait early.
// False when a stop was requested.
bool WaitUnlessStopped(RunContext& run, milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
        if (run.StopRequested()) {
            return false;
        }
        const auto left = until - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, milliseconds(50)));
    }
    return true;
}

milliseconds RetryWait(const RunConfig& config, const DownloadResult& result, size_t retry) {
    milliseconds wait = config.retry_waits[retry];
    if (result.retry_after_sec >= 0) {
        wait = std::min<milliseconds>(std::chrono::seconds(result.retry_after_sec),
                                      config.retry_after_cap);
    }
    // A server answering with errors must never make us ask faster.
    return std::max(wait, config.delay);
}

// Downloads into the page file, trying transient failures again, then pauses.
// A page whose transfer or tries a stop cut off is neither fetched nor failed, and
// says nothing of the site: the journal stays before it, so that going on
// fetches it again.
DownloadResult Download(RunContext& run, const std::string& url, std::string* page_copy) {
    const RunConfig& config = run.config;
    const TransferStop stop = [&run] { return run.StopRequested(); };
    DownloadResult result = run.downloader.Fetch(url, run.page_file, page_copy, stop);
    bool site_lost = !result.stopped && run.contact.NoteAttempt(result);
    for (size_t retry = 0;
         retry < config.retry_waits.size() && IsTransient(result) && !site_lost && !result.stopped;
         ++retry) {
        if (!WaitUnlessStopped(run, RetryWait(config, result, retry))) {
            // The tries a stop cut short say no more of the page than a
            // transfer it cut off.
            result.stopped = true;
            break;
        }
        result = run.downloader.Fetch(url, run.page_file, page_copy, stop);
        site_lost = !result.stopped && run.contact.NoteAttempt(result);
    }
    if (result.stopped) {
        run.last_page_answered = false;
        return result;
    }
    run.contact.NotePage(result);
    run.last_page_answered = result.transfer.ok();
    WaitUnlessStopped(run, config.delay);
    return result;
}

void CountFailure(RunContext& run, const std::string& url, Error error) {
    ++run.outcome.failed_pages;
    run.outcome.page_failures.push_back({url, std::move(error)});
}

// True when the page came whole: nothing was counted, and no stop cut it off.
bool CountIfFailed(RunContext& run, const std::string& url, const DownloadResult& result,
                   Status read) {
    if (result.stopped) {
        return false;
    }
    Status page = PageStatus(url, result);
    if (page.ok()) {
        page = std::move(read);
    }
    if (!page.ok()) {
        CountFailure(run, url, page.error());
    }
    return page.ok();
}

}  // namespace

void CountNotUnderstood(RunContext& run, const std::string& url) {
    CountFailure(run, url, Error{ErrorKind::kPageNotUnderstood, url, {}});
}

// Only what this attempt wrote is ever read: a page file it could not write
// may still hold an earlier page, which would become this entry's record.
bool FetchPage(RunContext& run, const std::string& url, std::vector<std::string_view>& lines) {
    const DownloadResult result = Download(run, url, &run.page_copy);
    // A small page is split from the bytes just written to the page file
    // rather than read back from it.
    Status read;
    std::string_view page = run.page_copy;
    if (!result.page_copied) {
        run.page_text.clear();
        if (result.page_written) {
            read = LoadText(run.config.page_file_path, run.page_text, Links::kRefuse);
        }
        page = run.page_text;
    }
    SplitLineViews(page, lines);
    return CountIfFailed(run, url, result, std::move(read));
}

bool FetchPageLines(RunContext& run, const std::string& url,
                    const std::function<void(std::string_view)>& on_line) {
    const DownloadResult result = Download(run, url, &run.page_copy);
    // As above: only a large list is read back, line by line.
    Status read;
    if (result.page_copied) {
        ForEachLineOf(run.page_copy, on_line);
    } else if (result.page_written) {
        read = ForEachLine(run.config.page_file_path, on_line, Links::kRefuse);
    }
    return CountIfFailed(run, url, result, std::move(read));
}

}  // namespace palvenor
