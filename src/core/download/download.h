// Fetching the pages of the directory site into the page file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/download/page_file.h"
#include "core/download/proxy.h"

namespace palvenor {

struct DownloadOptions {
    long connect_timeout_sec = 30;
    // The transfer is aborted when less than 1 byte/s arrives for this long.
    long stall_timeout_sec = 60;
    // The most one attempt at a page may take, redirects included: a server
    // dripping a byte now and then never trips the stall limit.
    long page_timeout_sec = 300;
    // A body larger than this is abandoned and its page file removed: no real
    // page comes near it (the largest result list is under 2 MiB), and a
    // hostile answer must not make a run hold it in memory.
    long long max_page_bytes = 16LL * 1024 * 1024;
    // Extra certificate authority file (the tests' self-signed site); empty: none.
    std::string ca_file;
    // A new connection and a full handshake for every page, nothing kept:
    // only for measuring what keeping the connection saves.
    bool fresh_connections = false;
    // Direct unless the user chose a proxy: a proxy the system merely has set
    // up is not taken without asking, since the site may be reached fine
    // without it.
    ProxyChoice proxy;

    // Defaults, overridden by PALVENOR_CONNECT_TIMEOUT, PALVENOR_STALL_TIMEOUT,
    // PALVENOR_PAGE_TIMEOUT, PALVENOR_CA_FILE and PALVENOR_FRESH_CONNECTIONS
    // (1: fresh connections).
    static DownloadOptions FromEnvironment();
};

struct DownloadResult {
    // Of the answer kept; 0 when none came.
    long http_status = 0;
    // Seconds asked for by a Retry-After header, or -1.
    long retry_after_sec = -1;
    // The page file holds this call's answer, as far as it came, and nothing
    // else: false when no answer came, or the page file could not be made or
    // written, and then whatever the file holds is no page of this call.
    bool page_written = false;
    // See Downloader::Fetch.
    bool page_copied = false;
    // Why the whole body did not arrive; ok when it did, whatever the status.
    // A body over max_page_bytes is ErrorKind::kTooLarge: nothing of it is kept.
    Status transfer;
    // Why the page file could not be created or written; the answer was still
    // read to its end.
    Status page_file;
    // The stop check ended the transfer before the page was whole: no page
    // file is left, and the page is neither fetched nor failed.
    bool stopped = false;
};

// Asked while a transfer waits or reads; true abandons it.
using TransferStop = std::function<bool()>;

inline constexpr size_t kPageCopyLimit = 256 * 1024;

// Fetches one page after another over one connection to the site, kept open
// between pages: on a real link a new connection costs its TCP and TLS
// handshakes, more than the request itself. A connection the server has
// closed in the meantime is replaced on the next page, and a request lost
// with a kept connection that died under it is sent once more on a new one,
// all inside Fetch: neither is a failed attempt. When a new connection is
// needed, the TLS session of the last one is resumed. One request at a time;
// a Downloader belongs to one thread.
class Downloader {
public:
    explicit Downloader(DownloadOptions options = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    const DownloadOptions& options() const { return options_; }

    // GETs url and writes the body into the page file, chunk by chunk, each
    // chunk cut at its first NUL byte; an attempt that gets no answer leaves
    // no page file. The status is reported, not acted on: the body of an
    // error answer is stored like any other.
    //
    // page_copy, when given, receives the bytes written to the page file, so
    // that a caller need not read back a small page it has just had written;
    // DownloadResult::page_copied tells whether it holds the whole page file
    // (it does not for a page over kPageCopyLimit, nor when the file could
    // not be written or was not created).
    //
    // stop, when given, is asked from this thread at least every few hundred
    // milliseconds while the transfer waits: a user's stop must not wait for
    // a server that hangs or drips.
    DownloadResult Fetch(const std::string& url, PageFile& page_file, std::string* page_copy,
                         const TransferStop& stop = {});

private:
    struct Session;

    DownloadOptions options_;
    std::unique_ptr<Session> session_;  // made on the first page
};

}  // namespace palvenor
