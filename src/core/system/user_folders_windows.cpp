#include "core/system/environment.h"
#include "core/system/file_names.h"
#include "core/system/user_folders.h"

namespace palvenor {

namespace {

// %<variable>%\Palvenor\, created when missing. One that cannot be made shows
// later, as a file that cannot be written there.
std::string OwnFolder(const char* variable) {
    std::string dir = EnvironmentText(variable);
    if (dir.empty()) {
        dir = EnvironmentText("USERPROFILE");
    }
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') {
        dir += '\\';
    }
    dir += "Palvenor\\";
    static_cast<void>(MakeDirectories(dir));
    return dir;
}

}  // namespace

std::string UserPageFolder() {
    return OwnFolder("LOCALAPPDATA");
}

std::string UserSettingsFolder() {
    return OwnFolder("APPDATA");
}

std::string UserStateFolder() {
    return OwnFolder("LOCALAPPDATA");
}

std::string UserJournalFolder() {
    return OwnFolder("LOCALAPPDATA");
}

// A named mutex: one name for the whole session of the user.
std::string UserLockName(const char* lock_name) {
    return lock_name;
}

}  // namespace palvenor
