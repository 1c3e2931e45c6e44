#include "core/download/page_file.h"

#include <algorithm>
#include <cerrno>

#include "core/system/file_system.h"

namespace palvenor {

// Removing the file, or renaming another over it, leaves the one held open
// without a name.
bool PageFile::IsStillAtPath() const {
    return StillHasName(fd_);
}

Status PageFile::Begin() {
    page_size_ = 0;
    pending_.clear();
    if (fd_ >= 0 && IsStillAtPath()) {
        return {};
    }
    Close();
    // The old page is overwritten from its start and cut to the new length at
    // the end: truncating to zero first would make ext4 flush on close.
    fd_ = OpenForWriting(path_);
    if (fd_ < 0) {
        // An old page file we may not rewrite (read-only, say) or a link in its
        // place must not survive; a FIFO or a device is left alone and refused.
        static_cast<void>(RemoveFile(path_));
        fd_ = OpenForWriting(path_);
    }
    const std::int64_t size = fd_ < 0 ? -1 : OpenFileSize(fd_, nullptr);
    if (size < 0) {
        Error error = FileError(errno, path_);
        Close();
        return error;
    }
    file_size_ = size;
    return {};
}

Status PageFile::Write(const char* data, size_t size) {
    if (fd_ < 0) {
        return FileError(EBADF, path_);
    }
    pending_.append(data, size);
    if (pending_.size() < kFlushSize) {
        return {};
    }
    return Flush();
}

Status PageFile::Flush() {
    const char* data = pending_.data();
    size_t size = pending_.size();
    Status status;
    while (size > 0) {
        const std::int64_t written = WriteAt(fd_, data, size, page_size_);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            status = FileError(written == 0 ? EIO : errno, path_);
            break;
        }
        data += written;
        size -= static_cast<size_t>(written);
        page_size_ += written;
        file_size_ = std::max(file_size_, page_size_);
    }
    pending_.clear();
    return status;
}

Status PageFile::End() {
    if (fd_ < 0) {
        return FileError(EBADF, path_);
    }
    Status flushed = Flush();
    if (page_size_ < file_size_) {
        if (CutTo(fd_, page_size_) != 0) {
            return FileError(errno, path_);
        }
        file_size_ = page_size_;
    }
    return flushed;
}

void PageFile::Remove() {
    Close();
    static_cast<void>(RemoveFile(path_));
}

void PageFile::Close() {
    pending_.clear();
    if (fd_ >= 0) {
        CloseFile(fd_);
        fd_ = -1;
    }
}

}  // namespace palvenor
