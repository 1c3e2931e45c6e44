#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/system/file_names.h"
#include "core/system/file_system.h"

namespace palvenor {

const std::string_view kPathSeparators = "/";
const int kQuotaExceeded = EDQUOT;
const int kNotAFile = EINVAL;

namespace {

// A FIFO or a device opened without waiting is let go again: reading one
// could block the run or never end.
int KeepIfRegular(int fd) {
    struct stat info {};
    if (fd < 0 || (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))) {
        return fd;
    }
    const int error = S_ISDIR(info.st_mode) ? EISDIR : kNotAFile;
    close(fd);
    errno = error;
    return -1;
}

}  // namespace

std::string ExecutableDir() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return "./";
    }
    const std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsWritableDirectory(const std::string& path) {
    return !path.empty() && IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

Status RemoveFile(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode) &&
        !S_ISDIR(info.st_mode)) {
        return FileError(kNotAFile, path);
    }
    if (unlink(path.c_str()) != 0) {
        return FileError(errno, path);
    }
    return {};
}

Status MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return FileError(errno, path);
    }
    return {};
}

Status CheckFileWritable(const std::string& path) {
    if (access(path.c_str(), W_OK) != 0) {
        return FileError(errno, path);
    }
    return {};
}

// A rename replaces a file whatever its own mode: only its folder counts. A
// FIFO or a device is no file of the user's to replace.
Status CheckFileReplaceable(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return FileError(errno, path);
    }
    if (S_ISDIR(info.st_mode)) {
        return FileError(EISDIR, path);
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        return FileError(kNotAFile, path);
    }
    const std::string folder = DirectoryOf(FullPath(path));
    if (access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) {
        return FileError(errno, path);
    }
    return {};
}

Status RenameOver(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return FileError(errno, to);
    }
    return {};
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

int OpenForReading(const std::string& path, Links links) {
    const int no_follow = links == Links::kRefuse ? O_NOFOLLOW : 0;
    return KeepIfRegular(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | no_follow));
}

// A FIFO with no reader, or a socket, refuses the open itself (ENXIO).
int OpenForWriting(const std::string& path) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == ENXIO) {
        errno = kNotAFile;
    }
    return KeepIfRegular(fd);
}

std::int64_t ReadSome(int fd, char* buffer, size_t size) {
    return read(fd, buffer, size);
}

std::int64_t WriteAt(int fd, const char* data, size_t size, std::int64_t offset) {
    return pwrite(fd, data, size, static_cast<off_t>(offset));
}

int CutTo(int fd, std::int64_t size) {
    return ftruncate(fd, static_cast<off_t>(size));
}

std::int64_t OpenFileSize(int fd, bool* regular) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return -1;
    }
    if (regular != nullptr) {
        *regular = S_ISREG(info.st_mode);
    }
    return info.st_size;
}

// Asking the open file is much cheaper than looking the path up.
bool StillHasName(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_nlink > 0;
}

void CloseFile(int fd) {
    close(fd);
}

std::string ErrnoText(int error_number) {
    // strerror is not safe on the run's thread while the window's thread may
    // call it too; the GNU strerror_r gives the text in our buffer or its own.
    char buffer[256];
    return strerror_r(error_number, buffer, sizeof buffer);
}

SystemReason ReasonOf(int error_number) {
    return {0, ErrnoText(error_number)};
}

}  // namespace palvenor
