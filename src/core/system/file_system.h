// The few file operations the engine needs from the system, behind one seam:
// POSIX calls on Linux, UTF-16 calls on Windows so that folders and files with
// Japanese names work there. Paths are UTF-8 on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace palvenor {

// The characters that end a folder name in a path.
extern const std::string_view kPathSeparators;

// The errno of a full disk quota (the system's own, or ENOSPC where it has
// none).
extern const int kQuotaExceeded;

// The errno of a path that names neither a file nor a folder (a FIFO, a
// device): it is refused as a file that cannot be read or written would be.
extern const int kNotAFile;

// Whether a symbolic link at the path itself is followed when it is opened
// (Linux; Windows opens what the path names).
enum class Links { kFollow, kRefuse };

// Folder of the running executable, with a trailing separator.
std::string ExecutableDir();

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsWritableDirectory(const std::string& path);
// Removes a file or a symbolic link; a failure says why (a file in use is
// kOtherIo on systems that refuse to remove one). A FIFO or a device is never
// removed (kNotAFile).
Status RemoveFile(const std::string& path);
// Creates one folder (owner-only where the system has modes); one that is
// there already is no failure.
Status MakeDirectory(const std::string& path);
// Whether the file itself may be written (not whether its folder may).
Status CheckFileWritable(const std::string& path);
// Whether a file at path could be replaced by RenameOver now: not a folder,
// its folder writable, and, on Windows, not held by another program (a
// spreadsheet program keeps the file it shows open) nor read-only. kNoSuchFile
// when nothing is there.
Status CheckFileReplaceable(const std::string& path);
// Moves from over to, replacing a file at to.
Status RenameOver(const std::string& from, const std::string& to);

// A stdio stream on the path, as fopen.
std::FILE* OpenStream(const std::string& path, const char* mode);

// Numbered file handles, as the system's own descriptors: -1 on failure, with
// errno set. Only a regular file is opened, and nothing at the path makes
// the call wait (a FIFO with no writer, a device).
int OpenForReading(const std::string& path, Links links = Links::kFollow);
// Opens or creates a file for writing, without cutting it; a symbolic link at
// the path is refused, as Links::kRefuse.
int OpenForWriting(const std::string& path);
std::int64_t ReadSome(int fd, char* buffer, size_t size);
std::int64_t WriteAt(int fd, const char* data, size_t size, std::int64_t offset);
// 0, or -1 with errno set.
int CutTo(int fd, std::int64_t size);
// The size of an open file, and whether it is a regular file; -1 when unknown.
std::int64_t OpenFileSize(int fd, bool* regular);
// False when the open file has lost its name (removed, or another renamed
// over it) and what is written to it would reach nobody.
bool StillHasName(int fd);
void CloseFile(int fd);

// The C runtime's description of an errno value.
std::string ErrnoText(int error_number);

// Why a file operation failed, as the system tells it: on Windows the system's
// error code behind the errno and its words in the user's language (the C
// runtime's words where the system has none); on Linux no code, and the
// errno's words.
struct SystemReason {
    std::uint32_t code = 0;
    std::string text;
};
SystemReason ReasonOf(int error_number);

// A file operation's failure from the errno it left, taken where it was set.
Error FileError(int error_number, std::string path);

}  // namespace palvenor
