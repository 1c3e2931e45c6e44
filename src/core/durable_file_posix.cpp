/*
 * Carries out the journal's file operations with POSIX calls, turning a failed flush, sync or cut
 * into an error from errno. Stream and descriptor are used side by side, so the stdio buffer is
 * flushed before the file beneath it is synced or cut.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/durable_file.h"
#include "core/file_system.h"
#include "core/paths.h"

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
    // Without the flush, buffered bytes could be written after the cut and lengthen the file
    // again.
    if (std::fflush(file) != 0 || ftruncate(fileno(file), static_cast<off_t>(length)) != 0 ||
        fseeko(file, 0, SEEK_END) != 0) {
        return FileError(errno, path);
    }
    return {};
}

std::string FullPath(const std::string& path) {
    const std::string folder = DirectoryOf(path);
    const std::string name = path.substr(folder.size());
    char resolved[PATH_MAX];
    if (realpath(folder.empty() ? "." : folder.c_str(), resolved) == nullptr) {
        return path;
    }
    std::string full = resolved;
    // The root is resolved to "/", which needs no second slash.
    if (full.back() != '/') {
        full += '/';
    }
    return full + name;
}

std::string FoldedPath(const std::string& full_path) {
    return full_path;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return files;
    }
    while (const dirent* entry = readdir(dir.get())) {
        // The name is put straight after folder, which therefore has to end in '/'.
        const std::string path = folder + entry->d_name;
        if (FileExists(path)) {
            files.push_back(path);
        }
    }
    return files;
}

}  // namespace palvenor
