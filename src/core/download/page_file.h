// The page file: every download of a run rewrites it with the page just
// fetched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "core/base/result.h"

namespace palvenor {

// Stays open from one page to the next: opening, cutting and closing a file
// for each of thousands of pages cost more than reading the pages' text. It
// is reopened when the file held open has lost its name (removed, or another
// renamed over it), so a page is never written where nobody will read it.
class PageFile {
public:
    explicit PageFile(std::string path) : path_(std::move(path)) {}
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile() { Close(); }

    const std::string& path() const { return path_; }

    // Starts a page at the start of the file, creating the file if needed.
    Status Begin();
    // Adds to the page begun. The bytes reach the file in large writes, the
    // last of them in End(): the 1000-byte pieces of a download decide what
    // is kept, not how often the disk is asked.
    Status Write(const char* data, size_t size);
    // Writes what is still pending and cuts what an earlier, longer page left
    // behind.
    Status End();
    // No page: the file goes.
    void Remove();
    // Lets go of the file; it stays as it is.
    void Close();

private:
    static constexpr size_t kFlushSize = 64 * 1024;

    bool IsStillAtPath() const;
    Status Flush();

    std::string path_;
    int fd_ = -1;
    std::int64_t page_size_ = 0;  // bytes of the page begun
    std::int64_t file_size_ = 0;  // what the file holds, as far as we know
    std::string pending_;         // kept from page to page, so its buffer is reused
};

}  // namespace palvenor
