#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/ansi_text.h"
#include "core/download.h"
#include "core/run_context.h"

namespace palvenor {

namespace {

using std::chrono::milliseconds;

// Worth another try: the network or the server may do better in a moment. A
// page too large to keep would only be too large again.
bool IsTransient(const DownloadResult& result) {
    if (result.too_large) {
        return false;
    }
    return !result.transfer_ok || result.http_status == 429 || result.http_status >= 500;
}

bool IsFailure(const DownloadResult& result) {
    return !result.transfer_ok || result.http_status >= 400 || result.page_file_failed;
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
DownloadResult Download(RunContext& run, const std::string& url, std::string* page_copy) {
    const RunConfig& config = run.config;
    DownloadResult result = DownloadToFile(url, run.page_file, config.download, page_copy);
    for (size_t retry = 0; retry < config.retry_waits.size() && IsTransient(result); ++retry) {
        if (!WaitUnlessStopped(run, RetryWait(config, result, retry))) {
            break;
        }
        result = DownloadToFile(url, run.page_file, config.download, page_copy);
    }
    if (config.delay.count() > 0) {
        std::this_thread::sleep_for(config.delay);
    }
    return result;
}

void CountIfFailed(RunContext& run, const std::string& url, const DownloadResult& result,
                   bool read) {
    if (IsFailure(result) || !read) {
        ++run.outcome.failed_pages;
        run.outcome.failed_addresses.push_back(url);
    }
}

}  // namespace

void FetchPage(RunContext& run, const std::string& url, std::vector<std::string_view>& lines) {
    const DownloadResult result = Download(run, url, &run.page_copy);
    // A small page is split from the bytes just written to the page file
    // rather than read back from it. No page file is no page (the download
    // said why); one that cannot be read is a page lost.
    bool read = true;
    std::string_view page = run.page_copy;
    if (!result.page_copied) {
        read = LoadText(run.config.page_file_path, run.page_text) || errno == ENOENT;
        page = run.page_text;
    }
    SplitLineViews(page, lines);
    CountIfFailed(run, url, result, read);
}

void FetchPageLines(RunContext& run, const std::string& url,
                    const std::function<void(std::string_view)>& on_line) {
    const DownloadResult result = Download(run, url, &run.page_copy);
    // As above: only a large list is read back, line by line.
    bool read = true;
    if (result.page_copied) {
        ForEachLineOf(run.page_copy, on_line);
    } else {
        read = ForEachLine(run.config.page_file_path, on_line) || errno == ENOENT;
    }
    CountIfFailed(run, url, result, read);
}

}  // namespace palvenor
