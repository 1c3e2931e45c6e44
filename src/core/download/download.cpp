// What both page downloads share: the options, the page file written from
// the body, the Retry-After value and the outcome of one call.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/whole_number.h"
#include "core/download/download.h"
#include "core/download/download_answer.h"
#include "core/system/environment.h"
#include "core/text/cp932_text.h"

namespace palvenor {
namespace {

// The page file is written in pieces of at most this many bytes, each cut at
// its first NUL. The pieces are cut from the body's first byte on, not taken
// as the network's reads deliver them, so the same answer always gives the
// same page file, however the network happens to split it.
constexpr size_t kPieceSize = 1000;
// Time-outs from the environment above this are taken for typing errors.
constexpr long kMaxTimeoutSec = 24 * 60 * 60;

// A whole number of seconds from the environment, or fallback.
long SecondsFromEnvironment(const char* name, long fallback) {
    return static_cast<long>(
        WholeNumberFromEnvironment(name, 1, kMaxTimeoutSec).value_or(fallback));
}

}  // namespace

DownloadOptions DownloadOptions::FromEnvironment() {
    DownloadOptions options;
    options.connect_timeout_sec =
        SecondsFromEnvironment("PALVENOR_CONNECT_TIMEOUT", options.connect_timeout_sec);
    options.stall_timeout_sec =
        SecondsFromEnvironment("PALVENOR_STALL_TIMEOUT", options.stall_timeout_sec);
    options.page_timeout_sec =
        SecondsFromEnvironment("PALVENOR_PAGE_TIMEOUT", options.page_timeout_sec);
    options.ca_file = EnvironmentText("PALVENOR_CA_FILE");
    options.fresh_connections = EnvironmentText("PALVENOR_FRESH_CONNECTIONS") == "1";
    return options;
}

void PageWriter::Open() {
    if (opened_) {
        return;
    }
    opened_ = true;
    status_ = file_.Begin();
}

void PageWriter::Take(const char* data, size_t size) {
    Open();
    while (size > 0) {
        const size_t span = std::min(size, kPieceSize - piece_seen_);
        if (!piece_cut_) {
            const void* nul = std::memchr(data, '\0', span);
            const size_t keep =
                nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : span;
            WriteOut(data, keep);
            piece_cut_ = nul != nullptr;
        }
        data += span;
        size -= span;
        piece_seen_ += span;
        if (piece_seen_ == kPieceSize) {
            piece_seen_ = 0;
            piece_cut_ = false;
        }
    }
}

void PageWriter::WriteOut(const char* data, size_t size) {
    if (!status_.ok()) {
        return;
    }
    status_ = file_.Write(data, size);
    if (!status_.ok()) {
        return;
    }
    if (copy_ != nullptr) {
        if (copy_->size() + size > kPageCopyLimit) {
            copy_->clear();
            copy_ = nullptr;
        } else {
            copy_->append(data, size);
        }
    }
}

// Once for every call that began the page; a page that could not be written
// whole is still cut to what was written.
void PageWriter::Close() {
    if (!opened_) {
        return;
    }
    Status ended = file_.End();
    if (status_.ok()) {
        status_ = std::move(ended);
    }
}

void Answer::Begin(long retry_after_sec) {
    begun_ = true;
    retry_after_sec_ = retry_after_sec;
    page_.Open();
}

bool Answer::TakeBody(const char* data, size_t size) {
    body_bytes_ += static_cast<long long>(size);
    if (body_bytes_ > max_body_bytes_) {
        too_large_ = true;
        return false;
    }
    page_.Take(data, size);
    return true;
}

// A failed download must never leave the page of an earlier one behind: the
// answer overwrites the page file when it begins, and an attempt that never
// got an answer removes it. (Deleting and creating the file for each of
// thousands of pages costs more than rewriting it.)
DownloadResult Answer::End(const std::string& url, long http_status, Status transfer,
                           PageFile& page_file) {
    page_.Close();
    DownloadResult result;
    result.http_status = http_status;
    result.retry_after_sec = begun_ ? retry_after_sec_ : -1;
    result.stopped = abandoned_;
    if (abandoned_) {
        result.transfer = Error{ErrorKind::kNetwork, url, "transfer stopped"};
    } else if (too_large_) {
        result.transfer = Error{ErrorKind::kTooLarge, url, {}};
    } else {
        result.transfer = std::move(transfer);
    }
    const bool dropped = too_large_ || abandoned_;
    if (!page_.opened() || dropped) {
        page_file.Remove();
    }
    result.page_file = page_.status();
    result.page_written = page_.opened() && page_.status().ok() && !dropped;
    result.page_copied = page_.copied() && !dropped;
    return result;
}

DownloadResult ProxyFailed(Error error, PageFile& page_file) {
    page_file.Remove();
    DownloadResult result;
    result.transfer = std::move(error);
    return result;
}

long ParseRetryAfter(std::string_view value) {
    const std::string text(TrimView(value));
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        errno = 0;
        const long long seconds = std::strtoll(text.c_str(), nullptr, 10);
        return errno == ERANGE ? -1 : static_cast<long>(std::min<long long>(seconds, LONG_MAX));
    }
    const std::optional<std::time_t> when = ParseHttpDate(text);
    if (!when) {
        return -1;
    }
    return std::max<long>(0, static_cast<long>(*when - std::time(nullptr)));
}

}  // namespace palvenor
