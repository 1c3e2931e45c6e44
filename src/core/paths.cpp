/*
 * Chooses where the program's own files go and supplies the folder helpers for that. Each default
 * takes its environment variable first, exactly as given except for the journal folder. The page
 * and settings files then try the executable's folder through PortableFolder, and everything else
 * falls back to a per-user place.
 */
#include "core/paths.h"

#include <cerrno>

#include "core/environment.h"
#include "core/user_folders.h"

namespace palvenor {

namespace {

constexpr char kPageFileName[] = "tmp.dat";
constexpr char kSettingsFileName[] = "kst.ini";
constexpr char kLockName[] = "Kestova_Search";
constexpr char kStateFileName[] = "state.ini";

}  // namespace

Layout BuiltLayout() {
    return PALVENOR_INSTALLED_LAYOUT ? Layout::kInstalled : Layout::kPortable;
}

// An empty result tells the callers to use the per-user folders. An installed layout, a folder
// that can't be written or the marker file each lead to that.
std::string PortableFolder(const std::string& executable_dir, Layout layout) {
    if (layout == Layout::kInstalled || !IsWritableDirectory(executable_dir) ||
        FileExists(executable_dir + kInstalledMarker)) {
        return {};
    }
    return executable_dir;
}

std::string DefaultPageFilePath(Layout layout) {
    if (std::string path = EnvironmentText("PALVENOR_PAGE_FILE"); !path.empty()) {
        return path;
    }
    if (const std::string dir = PortableFolder(ExecutableDir(), layout); !dir.empty()) {
        return dir + kPageFileName;
    }
    return UserPageFolder() + kPageFileName;
}

std::string DefaultSettingsPath(Layout layout) {
    if (std::string path = EnvironmentText("PALVENOR_SETTINGS_FILE"); !path.empty()) {
        return path;
    }
    if (const std::string dir = PortableFolder(ExecutableDir(), layout); !dir.empty()) {
        return dir + kSettingsFileName;
    }
    return UserSettingsFolder() + kSettingsFileName;
}

// There is no portable step here, so this state stays with the user even when the settings lie
// beside the executable.
std::string DefaultStatePath() {
    if (std::string path = EnvironmentText("PALVENOR_STATE_FILE"); !path.empty()) {
        return path;
    }
    return UserStateFolder() + kStateFileName;
}

std::string DefaultLockPath() {
    if (std::string path = EnvironmentText("PALVENOR_LOCK_FILE"); !path.empty()) {
        return path;
    }
    return UserLockName(kLockName);
}

std::string DefaultJournalFolder() {
    std::string folder = EnvironmentText("PALVENOR_JOURNAL_DIR");
    if (folder.empty()) {
        return UserJournalFolder();
    }
    // File names are appended directly to this folder, so a value such as /tmp/j needs a separator
    // at its end.
    if (kPathSeparators.find(folder.back()) == std::string_view::npos) {
        folder += kPathSeparators.front();
    }
    return folder;
}

std::string DirectoryOf(const std::string& path) {
    const size_t separator = path.find_last_of(kPathSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Creates parents first by calling itself: for a/b/c/ it handles a/b/, which handles a/, and then
// makes each folder on the way back. An existing folder ends the descent with success.
Status MakeDirectories(const std::string& path) {
    if (path.empty()) {
        return FileError(ENOENT, path);
    }
    if (IsDirectory(path)) {
        return {};
    }
    std::string trimmed = path;
    // The trailing separator must go, or DirectoryOf would return the same path and the recursion
    // would not end. One character is kept so that a root stays a root.
    while (trimmed.size() > 1 && kPathSeparators.find(trimmed.back()) != std::string_view::npos) {
        trimmed.pop_back();
    }
    const std::string parent = DirectoryOf(trimmed);
    // A parent of one character is the root, which is not created.
    if (!parent.empty() && parent.size() > 1) {
        if (Status made = MakeDirectories(parent); !made.ok()) {
            return made;
        }
    }
    return MakeDirectory(trimmed);
}

}  // namespace palvenor
