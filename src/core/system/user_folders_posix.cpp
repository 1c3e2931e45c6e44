/*
 * Works out the user's folders from environment variables, with fallbacks below HOME. The folder
 * functions choose a parent and pass it to OwnFolder, which appends the program's own subfolder
 * and tries to create it. The lock name skips that step and lies directly in the runtime or temp
 * folder.
 */
#include <unistd.h>

#include "core/system/environment.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/system/user_folders.h"

namespace palvenor {

namespace {

std::string WithSlash(std::string dir) {
    // An empty name stays empty, as a slash would turn it into the root folder.
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// $XDG_<kind>_HOME, else ~/<fallback>.
std::string XdgFolder(const char* xdg_variable, const char* home_relative) {
    std::string dir = EnvironmentText(xdg_variable);
    // A relative value counts as unset, as the XDG specification asks; it would change meaning
    // with the current folder.
    if (dir.empty() || dir.front() != '/') {
        dir = EnvironmentText("HOME") + "/" + home_relative;
    }
    return WithSlash(dir);
}

// A per-user folder of ours, created when missing. One that cannot be made
// shows later, as a file that cannot be written there.
std::string OwnFolder(const std::string& parent) {
    // parent must already end in a slash: /run/user/1000/ gives /run/user/1000/palvenor/.
    std::string dir = parent + "palvenor/";
    static_cast<void>(MakeDirectories(dir));
    return dir;
}

}  // namespace

std::string UserPageFolder() {
    if (const std::string runtime = EnvironmentText("XDG_RUNTIME_DIR");
        IsWritableDirectory(runtime)) {
        return OwnFolder(WithSlash(runtime));
    }
    return OwnFolder(XdgFolder("XDG_CACHE_HOME", ".cache"));
}

std::string UserSettingsFolder() {
    return OwnFolder(XdgFolder("XDG_CONFIG_HOME", ".config"));
}

std::string UserStateFolder() {
    return OwnFolder(XdgFolder("XDG_STATE_HOME", ".local/state"));
}

std::string UserJournalFolder() {
    return OwnFolder(XdgFolder("XDG_CACHE_HOME", ".cache"));
}

std::string UserLockName(const char* lock_name) {
    if (const std::string runtime = EnvironmentText("XDG_RUNTIME_DIR");
        IsWritableDirectory(runtime)) {
        return WithSlash(runtime) + lock_name;
    }
    std::string tmp = EnvironmentText("TMPDIR");
    if (!IsWritableDirectory(tmp)) {
        tmp = "/tmp";
    }
    // Users may share the temp folder, so the user id keeps their locks apart: the name "app"
    // gives /tmp/app-1000 for user 1000.
    return WithSlash(tmp) + lock_name + "-" + std::to_string(getuid());
}

}  // namespace palvenor
