// Fetching one page of the directory site into the page file.
#pragma once

#include <string>

#include "core/page_file.h"
#include "core/result.h"

namespace palvenor {

struct DownloadOptions {
    long connect_timeout_sec = 30;
    // The transfer is aborted when less than 1 byte/s arrives for this long.
    long stall_timeout_sec = 60;
    // A body larger than this is abandoned and its page file removed: no real
    // page comes near it (the largest result list is under 2 MiB), and a
    // hostile answer must not make a run hold it in memory.
    long long max_page_bytes = 16LL * 1024 * 1024;
    // Extra certificate authority file (the tests' self-signed site); empty: none.
    std::string ca_file;

    // Defaults, overridden by PALVENOR_CONNECT_TIMEOUT, PALVENOR_STALL_TIMEOUT
    // and PALVENOR_CA_FILE.
    static DownloadOptions FromEnvironment();
};

struct DownloadResult {
    // Of the answer kept; 0 when none came.
    long http_status = 0;
    // Seconds asked for by a Retry-After header, or -1.
    long retry_after_sec = -1;
    // See DownloadToFile.
    bool page_copied = false;
    // Why the whole body did not arrive; ok when it did, whatever the status.
    // A body over max_page_bytes is ErrorKind::kTooLarge: nothing of it is kept.
    Status transfer;
    // Why the page file could not be created or written; the answer was still
    // read to its end.
    Status page_file;
};

// GETs url and writes the body into the page file, chunk by chunk, each chunk
// cut at its first NUL byte; an attempt that gets no answer leaves no page
// file. The status is reported, not acted on: the body of an error answer is
// stored like any other.
//
// page_copy, when given, receives the bytes written to the page file, so that
// a caller need not read back a small page it has just had written;
// DownloadResult::page_copied tells whether it holds the whole page file (it
// does not for a page over kPageCopyLimit, nor when the file could not be
// written or was not created).
inline constexpr size_t kPageCopyLimit = 256 * 1024;
DownloadResult DownloadToFile(const std::string& url, PageFile& page_file,
                              const DownloadOptions& options, std::string* page_copy);

}  // namespace palvenor
