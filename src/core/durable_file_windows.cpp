/*
 * Carries out the journal's file operations with the C runtime and Windows calls. Paths are
 * widened before they reach the system and narrowed on the way back. Errors come from errno or
 * from GetLastError, depending on which side failed, and the two go through different functions.
 * FullPath and FoldedPath report no error but give back the path they were given.
 */
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "core/durable_file.h"
#include "core/file_system.h"
#include "core/system_message_windows.h"
#include "core/wide_text.h"

namespace palvenor {

Status MakeDurable(std::FILE* file, const std::string& path) {
    if (std::fflush(file) != 0) {
        return FileError(errno, path);
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) {
        return FileError(EBADF, path);
    }
    if (!FlushFileBuffers(handle)) {
        return FileErrorOfCode(GetLastError(), path);
    }
    return {};
}

// Bytes still in the stream's buffer are not counted.
std::int64_t StreamSize(std::FILE* file) {
    struct _stati64 info {};
    return _fstati64(_fileno(file), &info) == 0 ? info.st_size : -1;
}

Status CutStreamTo(std::FILE* file, std::int64_t length, const std::string& path) {
    if (std::fflush(file) != 0) {
        return FileError(errno, path);
    }
    // _chsize_s returns its error code, so that is what is reported. The flush above keeps
    // buffered bytes from landing after the cut.
    if (const errno_t cut = _chsize_s(_fileno(file), length); cut != 0) {
        return FileError(cut, path);
    }
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        return FileError(errno, path);
    }
    return {};
}

std::string FullPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    // Without a buffer the call returns the size with the closing null, with one the length
    // without it: 9 and then 8 for C:\a.csv. A length not below size therefore means the path did
    // not fit.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    full.resize(length);
    return Narrow(full);
}

std::string FoldedPath(const std::string& full_path) {
    std::wstring wide = Widen(full_path);
    // LCMapStringEx refuses a length of 0.
    if (wide.empty()) {
        return full_path;
    }
    const int length = static_cast<int>(wide.size());
    std::wstring folded(wide.size(), L'\0');
    // Upper-casing here keeps the number of UTF-16 units, so a buffer of the same size is enough
    // and another count means failure.
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), length, folded.data(),
                      length, nullptr, nullptr, 0) != length) {
        return full_path;
    }
    return Narrow(folded);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    WIN32_FIND_DATAW found;
    // The "*" is put straight after folder, which therefore has to end in a separator.
    const HANDLE search = FindFirstFileW(Widen(folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return files;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folder + Narrow(found.cFileName));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

}  // namespace palvenor
