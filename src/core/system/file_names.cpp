/*
 * Splits paths, makes missing folders from the top down and compares files by their full, folded
 * names.
 */
#include "core/system/file_names.h"

#include <cerrno>

#include "core/system/file_system.h"

namespace palvenor {

std::string DirectoryOf(const std::string& path) {
    const size_t separator = path.find_last_of(kPathSeparators);
    // "a/b.csv" gives "a/", and "a/" gives itself.
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

Status MakeDirectories(const std::string& path) {
    if (path.empty()) {
        return FileError(ENOENT, path);
    }
    if (IsDirectory(path)) {
        return {};
    }
    std::string trimmed = path;
    // With its separator left on, "a/b/" would be its own parent and the recursion would not end.
    // The size test keeps the root "/".
    while (trimmed.size() > 1 && kPathSeparators.find(trimmed.back()) != std::string_view::npos) {
        trimmed.pop_back();
    }
    const std::string parent = DirectoryOf(trimmed);
    // A one-character parent is the root, which is not made.
    if (!parent.empty() && parent.size() > 1) {
        if (Status made = MakeDirectories(parent); !made.ok()) {
            return made;
        }
    }
    return MakeDirectory(trimmed);
}

bool PathsNameOneFile(const std::string& a, const std::string& b) {
    return FoldedPath(FullPath(a)) == FoldedPath(FullPath(b));
}

}  // namespace palvenor
