/*
 * Decides where the program's files live, working each path out anew on every call. An environment
 * variable comes first, and its text is used in place of the built-in choice. The page and
 * settings files then try PortableFolder and fall back to a per-user folder; the state file, lock
 * and journals go straight to the per-user place.
 */
#include "core/config/paths.h"

#include <cerrno>

#include "core/system/environment.h"
#include "core/system/user_folders.h"

namespace palvenor {

namespace {

constexpr char kPageFileName[] = "tmp.dat";
constexpr char kSettingsFileName[] = "kst.ini";
constexpr char kLockName[] = "Kestova_Search";
constexpr char kStateFileName[] = "state.ini";

}  // namespace

Layout BuiltLayout() {
    // The macro is used as a value, so it must expand to one in portable builds too.
    return PALVENOR_INSTALLED_LAYOUT ? Layout::kInstalled : Layout::kPortable;
}

std::string PortableFolder(const std::string& executable_dir, Layout layout) {
    // The layout is tested first, so an installed build never probes the folder. The marker's name
    // is appended as is: executable_dir must end with a separator.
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
    // Callers append file names directly. The early return above keeps back() off an empty string.
    if (kPathSeparators.find(folder.back()) == std::string_view::npos) {
        folder += kPathSeparators.front();
    }
    return folder;
}

}  // namespace palvenor
