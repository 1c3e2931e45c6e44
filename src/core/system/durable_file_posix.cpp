/*
 * Works on the descriptor beneath a stdio stream, so the stream's buffer is flushed before a sync
 * or a cut.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/system/durable_file.h"
#include "core/system/file_system.h"

namespace palvenor {

Status MakeDurable(std::FILE* file, const std::string& path) {
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) {
        return FileError(errno, path);
    }
    return {};
}

// Bytes still in the stream's buffer are not counted.
std::int64_t StreamSize(std::FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

Status CutStreamTo(std::FILE* file, std::int64_t length, const std::string& path) {
    // Bytes flushed after the cut would land behind it; the seek is needed because ftruncate
    // leaves the position where it was.
    if (std::fflush(file) != 0 || ftruncate(fileno(file), static_cast<off_t>(length)) != 0 ||
        fseeko(file, 0, SEEK_END) != 0) {
        return FileError(errno, path);
    }
    return {};
}

}  // namespace palvenor
