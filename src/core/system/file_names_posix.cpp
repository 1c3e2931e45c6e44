/*
 * Resolves names with realpath and lists folders with readdir; names are compared as they are,
 * case included.
 */
#include <dirent.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "core/system/file_names.h"
#include "core/system/file_system.h"

namespace palvenor {

std::string FullPath(const std::string& path) {
    const std::string folder = DirectoryOf(path);
    const std::string name = path.substr(folder.size());
    char resolved[PATH_MAX];
    // Only the folder is resolved, so the file may be missing and a link in the last part stays
    // unresolved. A bare name belongs to the current folder.
    if (realpath(folder.empty() ? "." : folder.c_str(), resolved) == nullptr) {
        return path;
    }
    std::string full = resolved;
    // The root resolves to "/", which already has its separator.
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
        // The folder must end in a separator, since none is added. FileExists then drops
        // subfolders, "." and "..".
        const std::string path = folder + entry->d_name;
        if (FileExists(path)) {
            files.push_back(path);
        }
    }
    return files;
}

}  // namespace palvenor
