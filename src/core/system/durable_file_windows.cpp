/*
 * Does the durable-file work through the C runtime's descriptor and, for the sync, the system
 * handle behind it. Each step reports failure its own way, so each is checked apart.
 */
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "core/system/durable_file.h"
#include "core/system/file_system.h"
#include "core/system/system_message_windows.h"
#include "core/text/wide_text.h"

namespace palvenor {

Status MakeDurable(std::FILE* file, const std::string& path) {
    if (std::fflush(file) != 0) {
        return FileError(errno, path);
    }
    // fflush only hands the bytes to the system; FlushFileBuffers, which needs this handle, waits
    // for the disk.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) {
        return FileError(EBADF, path);
    }
    if (!FlushFileBuffers(handle)) {
        // This call leaves its reason in GetLastError, not in errno.
        return FileErrorOfCode(GetLastError(), path);
    }
    return {};
}

std::int64_t StreamSize(std::FILE* file) {
    struct _stati64 info {};
    return _fstati64(_fileno(file), &info) == 0 ? info.st_size : -1;
}

Status CutStreamTo(std::FILE* file, std::int64_t length, const std::string& path) {
    if (std::fflush(file) != 0) {
        return FileError(errno, path);
    }
    // _chsize_s returns its error number, so that is used instead of errno.
    if (const errno_t cut = _chsize_s(_fileno(file), length); cut != 0) {
        return FileError(cut, path);
    }
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        return FileError(errno, path);
    }
    return {};
}

}  // namespace palvenor
