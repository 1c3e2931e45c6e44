#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "core/system/file_system.h"
#include "core/system/system_message_windows.h"
#include "core/system/system_path.h"
#include "core/text/wide_text.h"

namespace palvenor {

const int kNotAFile = EINVAL;

namespace {

// The errno that the C runtime gives for the same Win32 error, so that one
// FileError serves both; nullopt for a code none stands for.
std::optional<int> KnownErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        default:
            return std::nullopt;
    }
}

int ErrnoOf(DWORD error) {
    return KnownErrnoOf(error).value_or(EIO);
}

// The Win32 code that says what an errno set without one says. Windows
// refuses to open a folder as a file as it refuses a forbidden one.
DWORD CodeStandingFor(int error_number) {
    switch (error_number) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:  // kNotAFile: a device or a pipe
            return ERROR_NOT_SUPPORTED;
        default:
            return 0;
    }
}

// The code behind an errno: the C runtime keeps the system's code of its
// last failure beside errno, but only one of the same meaning is this
// failure's; an errno set by the engine itself has none of its own.
DWORD CodeBehind(int error_number) {
    const DWORD last = _doserrno;
    if (last != 0 && KnownErrnoOf(last) == error_number) {
        return last;
    }
    return CodeStandingFor(error_number);
}

// A device (NUL, CON, a pipe) opened as a file is let go again: reading one
// could block the run or never end.
int KeepIfDisk(int fd) {
    if (fd < 0 || GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK) {
        return fd;
    }
    _close(fd);
    errno = kNotAFile;
    return -1;
}

Status LastError(const std::string& path) {
    return FileErrorOfCode(GetLastError(), path);
}

DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(SystemPath(path).c_str());
}

}  // namespace

const std::string_view kPathSeparators = "/\\";
const int kQuotaExceeded = ENOSPC;

std::string ExecutableDir() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return ".\\";
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::string path = Narrow(buffer);
    return path.substr(0, path.find_last_of(kPathSeparators) + 1);
}

bool FileExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder's attributes say nothing about who may write in it (Program Files
// is not read-only, yet closed to users): only trying tells.
bool IsWritableDirectory(const std::string& path) {
    if (path.empty() || !IsDirectory(path)) {
        return false;
    }
    std::string probe = path;
    if (kPathSeparators.find(probe.back()) == std::string_view::npos) {
        probe += '\\';
    }
    probe += "palvenor-" + std::to_string(GetCurrentProcessId()) + ".probe";
    const HANDLE file =
        CreateFileW(SystemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

Status RemoveFile(const std::string& path) {
    if (!DeleteFileW(SystemPath(path).c_str())) {
        return LastError(path);
    }
    return {};
}

Status MakeDirectory(const std::string& path) {
    if (!CreateDirectoryW(SystemPath(path).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        return LastError(path);
    }
    return {};
}

Status CheckFileWritable(const std::string& path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastError(path);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return FileError(EACCES, path);
    }
    return {};
}

// Opening for deletion while sharing everything fails exactly when another
// program holds the file without letting it be replaced (a spreadsheet
// program showing it), as MoveFileEx over it would at the run's end.
Status CheckFileReplaceable(const std::string& path) {
    if (Status writable = CheckFileWritable(path); !writable.ok()) {
        return writable;
    }
    if (IsDirectory(path)) {
        return FileError(EISDIR, path);
    }
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return LastError(path);
    }
    CloseHandle(file);
    return {};
}

// rename() of the C runtime refuses to replace a file on Windows.
Status RenameOver(const std::string& from, const std::string& to) {
    if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return LastError(to);
    }
    return {};
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
    return _wfopen(SystemPath(path).c_str(), Widen(mode).c_str());
}

// Windows refuses to open a folder as it refuses a forbidden file; the
// engine tells the two apart.
int OpenForReading(const std::string& path, Links) {
    const int fd = _wopen(SystemPath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0 && errno == EACCES && IsDirectory(path)) {
        errno = EISDIR;
    }
    return KeepIfDisk(fd);
}

int OpenForWriting(const std::string& path) {
    return KeepIfDisk(_wopen(SystemPath(path).c_str(),
                             _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE));
}

std::int64_t ReadSome(int fd, char* buffer, size_t size) {
    constexpr size_t kMaxRead = 1U << 30;
    return _read(fd, buffer, static_cast<unsigned>(size < kMaxRead ? size : kMaxRead));
}

std::int64_t WriteAt(int fd, const char* data, size_t size, std::int64_t offset) {
    constexpr size_t kMaxWrite = 1U << 30;
    if (_lseeki64(fd, offset, SEEK_SET) < 0) {
        return -1;
    }
    return _write(fd, data, static_cast<unsigned>(size < kMaxWrite ? size : kMaxWrite));
}

int CutTo(int fd, std::int64_t size) {
    const errno_t error = _chsize_s(fd, size);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

std::int64_t OpenFileSize(int fd, bool* regular) {
    struct _stati64 info {};
    if (_fstati64(fd, &info) != 0) {
        return -1;
    }
    if (regular != nullptr) {
        *regular = (info.st_mode & _S_IFREG) != 0;
    }
    return info.st_size;
}

// The C runtime opens files without FILE_SHARE_DELETE: while one is open
// nobody can remove it or rename another over it, so it keeps its name.
bool StillHasName(int) {
    return true;
}

void CloseFile(int fd) {
    _close(fd);
}

std::string ErrnoText(int error_number) {
    char buffer[256];
    if (strerror_s(buffer, sizeof buffer, error_number) != 0) {
        return "error " + std::to_string(error_number);
    }
    return buffer;
}

// The C runtime's words are English whatever the user's language; the
// system's are the user's, and only a code it has none for keeps them.
SystemReason ReasonOf(int error_number) {
    const DWORD code = CodeBehind(error_number);
    std::string text = code != 0 ? SystemMessage(code) : std::string();
    return {code, text.empty() ? ErrnoText(error_number) : std::move(text)};
}

Error FileErrorOfCode(std::uint32_t code, std::string path) {
    Error error = FileError(ErrnoOf(code), std::move(path));
    error.system_code = code;
    if (std::string text = SystemMessage(code); !text.empty()) {
        error.system_text = std::move(text);
    }
    return error;
}

}  // namespace palvenor
