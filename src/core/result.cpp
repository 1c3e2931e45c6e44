#include "core/result.h"

#include <cerrno>
#include <cstring>

namespace palvenor {

namespace {

ErrorKind FileErrorKind(int error_number) {
    switch (error_number) {
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::kNoSuchFile;
        case EACCES:
        case EPERM:
            return ErrorKind::kPermissionDenied;
        case EISDIR:
            return ErrorKind::kIsFolder;
        case ENOSPC:
        case EDQUOT:
            return ErrorKind::kDiskFull;
        case EROFS:
            return ErrorKind::kReadOnly;
        default:
            return ErrorKind::kOtherIo;
    }
}

}  // namespace

Error FileError(int error_number, std::string path) {
    // strerror is not safe on the run's thread while the window's thread may
    // call it too; the GNU strerror_r gives the text in our buffer or its own.
    char buffer[256];
    const char* text = strerror_r(error_number, buffer, sizeof buffer);
    return Error{FileErrorKind(error_number), std::move(path), text};
}

}  // namespace palvenor
