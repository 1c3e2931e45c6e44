#include "core/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace palvenor {

namespace {

constexpr char kPageFileName[] = "tmp.dat";
constexpr char kSettingsFileName[] = "kst.ini";
constexpr char kLockName[] = "Kestova_Search";
constexpr char kStateFileName[] = "state.ini";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool IsWritableDirectory(const std::string& dir) {
    return !dir.empty() && IsDirectory(dir) && access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// $XDG_<kind>_HOME, else ~/<fallback>.
std::string UserFolder(const char* xdg_variable, const char* home_relative) {
    std::string dir = Env(xdg_variable);
    if (dir.empty() || dir.front() != '/') {
        dir = Env("HOME") + "/" + home_relative;
    }
    return WithSlash(dir);
}

// A per-user folder of ours, created when missing. One that cannot be made
// shows later, as a file that cannot be written there.
std::string OwnFolder(const std::string& parent) {
    std::string dir = parent + "palvenor/";
    static_cast<void>(MakeDirectories(dir));
    return dir;
}

}  // namespace

std::string ExecutableDir() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return "./";
    }
    return DirectoryOf(std::string(buffer, static_cast<size_t>(length)));
}

std::string DefaultPageFilePath() {
    if (std::string path = Env("PALVENOR_PAGE_FILE"); !path.empty()) {
        return path;
    }
    if (const std::string dir = ExecutableDir(); IsWritableDirectory(dir)) {
        return dir + kPageFileName;
    }
    if (const std::string runtime = Env("XDG_RUNTIME_DIR"); IsWritableDirectory(runtime)) {
        return OwnFolder(WithSlash(runtime)) + kPageFileName;
    }
    return OwnFolder(UserFolder("XDG_CACHE_HOME", ".cache")) + kPageFileName;
}

std::string DefaultSettingsPath() {
    if (std::string path = Env("PALVENOR_SETTINGS_FILE"); !path.empty()) {
        return path;
    }
    if (const std::string dir = ExecutableDir(); IsWritableDirectory(dir)) {
        return dir + kSettingsFileName;
    }
    return OwnFolder(UserFolder("XDG_CONFIG_HOME", ".config")) + kSettingsFileName;
}

std::string DefaultStatePath() {
    if (std::string path = Env("PALVENOR_STATE_FILE"); !path.empty()) {
        return path;
    }
    return OwnFolder(UserFolder("XDG_STATE_HOME", ".local/state")) + kStateFileName;
}

std::string DefaultLockPath() {
    if (std::string path = Env("PALVENOR_LOCK_FILE"); !path.empty()) {
        return path;
    }
    if (const std::string runtime = Env("XDG_RUNTIME_DIR"); IsWritableDirectory(runtime)) {
        return WithSlash(runtime) + kLockName;
    }
    std::string tmp = Env("TMPDIR");
    if (!IsWritableDirectory(tmp)) {
        tmp = "/tmp";
    }
    return WithSlash(tmp) + kLockName + "-" + std::to_string(getuid());
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Status RemoveFile(const std::string& path) {
    if (unlink(path.c_str()) != 0) {
        return FileError(errno, path);
    }
    return {};
}

Status MakeDirectories(const std::string& path) {
    if (path.empty()) {
        return FileError(ENOENT, path);
    }
    if (IsDirectory(path)) {
        return {};
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::string parent = DirectoryOf(trimmed);
    if (!parent.empty() && parent != "/") {
        if (Status made = MakeDirectories(parent); !made.ok()) {
            return made;
        }
    }
    if (mkdir(trimmed.c_str(), 0700) != 0 && errno != EEXIST) {
        return FileError(errno, trimmed);
    }
    return {};
}

}  // namespace palvenor
