// What both page downloads share below the transport: the body streamed into
// the page file under its size cap and NUL rule, the Retry-After value, and
// how one call's outcome is told.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/download/download.h"
#include "core/download/page_file.h"

namespace palvenor {

// Writes the body into the page file, which it begins on the first call of
// Open(); it is never touched if the answer never starts.
class PageWriter {
public:
    PageWriter(PageFile& file, std::string* copy) : file_(file), copy_(copy) {
        if (copy_ != nullptr) {
            copy_->clear();
        }
    }
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    void Open();
    void Take(const char* data, size_t size);
    void Close();

    bool opened() const { return opened_; }
    // The copy holds exactly what the page file holds.
    bool copied() const { return copy_ != nullptr && opened_ && status_.ok(); }
    // The first failure of the page file.
    const Status& status() const { return status_; }

private:
    void WriteOut(const char* data, size_t size);

    PageFile& file_;
    std::string* copy_;  // null: no copy wanted, or the page outgrew the limit
    bool opened_ = false;
    Status status_;
    // Bytes of the current piece seen so far, and whether a NUL was among them.
    size_t piece_seen_ = 0;
    bool piece_cut_ = false;
};

// The answer kept by one call of Fetch, as the transport delivers it.
class Answer {
public:
    Answer(PageFile& page_file, std::string* page_copy, long long max_body_bytes)
        : page_(page_file, page_copy), max_body_bytes_(max_body_bytes) {}

    // The answer kept has begun: its page file is made, so an empty body
    // leaves an empty page file and a failed connection none.
    void Begin(long retry_after_sec);
    // Takes everything up to the size limit: when the page file cannot be
    // written the answer is still read to its end, and dropped. False once
    // past the limit: the transfer is to be abandoned.
    bool TakeBody(const char* data, size_t size);

    // A stop ended the transfer before the body was whole: whatever came of
    // it is dropped, as a record made from part of a page would be wrong.
    void Abandon() { abandoned_ = true; }

    bool begun() const { return begun_; }
    bool too_large() const { return too_large_; }
    long long body_bytes() const { return body_bytes_; }

    // Closes the page file and tells the outcome. transfer: why the transport
    // did not bring the whole body; ok when it did.
    DownloadResult End(const std::string& url, long http_status, Status transfer,
                       PageFile& page_file);

private:
    PageWriter page_;
    long long max_body_bytes_;
    long long body_bytes_ = 0;
    long retry_after_sec_ = -1;
    bool begun_ = false;
    bool too_large_ = false;
    bool abandoned_ = false;
};

// The outcome of an attempt the proxy failed: whatever it answered is no
// page of the site, and the page file is removed.
DownloadResult ProxyFailed(Error error, PageFile& page_file);

// "Retry-After: 120" or "Retry-After: <HTTP-date>" (value only); -1 for
// anything else.
long ParseRetryAfter(std::string_view value);

// An HTTP date as the transport's library reads it; nullopt when it is none.
std::optional<std::time_t> ParseHttpDate(const std::string& text);

}  // namespace palvenor
