/*
 * Turns an errno value into the program's own error: a kind the callers can act on, together with
 * the path and the system's code and words.
 */
#include <cerrno>

#include "core/system/file_system.h"

namespace palvenor {

namespace {

ErrorKind FileErrorKind(int error_number) {
    // Tested apart from the switch: the constant is defined elsewhere per system, so it cannot be
    // a case label, and it may equal ENOSPC.
    if (error_number == kQuotaExceeded) {
        return ErrorKind::kDiskFull;
    }
    switch (error_number) {
        case ENOENT:
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist there.
        case ENOTDIR:
            return ErrorKind::kNoSuchFile;
        case EACCES:
        case EPERM:
            return ErrorKind::kPermissionDenied;
        case EISDIR:
            return ErrorKind::kIsFolder;
        case ENOSPC:
            return ErrorKind::kDiskFull;
        case EROFS:
            return ErrorKind::kReadOnly;
        default:
            return ErrorKind::kOtherIo;
    }
}

}  // namespace

Error FileError(int error_number, std::string path) {
    SystemReason reason = ReasonOf(error_number);
    return Error{FileErrorKind(error_number), std::move(path), std::move(reason.text), reason.code};
}

}  // namespace palvenor
