// Where the program keeps its files: beside the executable when that folder is
// writable, so that a copy carried on a stick keeps its settings with it, and
// in the per-user folders otherwise.
#pragma once

#include <string>

#include "core/result.h"

namespace palvenor {

// Folder of the running executable, with a trailing '/'.
std::string ExecutableDir();

// "tmp.dat": PALVENOR_PAGE_FILE, else beside the executable, else
// $XDG_RUNTIME_DIR/palvenor/, else the user's cache folder.
std::string DefaultPageFilePath();

// "kst.ini": PALVENOR_SETTINGS_FILE, else beside the executable, else
// $XDG_CONFIG_HOME/palvenor/.
std::string DefaultSettingsPath();

// What the window remembers for the user besides the settings, UTF-8:
// PALVENOR_STATE_FILE, else $XDG_STATE_HOME/palvenor/state.ini.
std::string DefaultStatePath();

// The single-instance lock "Kestova_Search": PALVENOR_LOCK_FILE, else in
// $XDG_RUNTIME_DIR, else a per-user file in the temp folder.
std::string DefaultLockPath();

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Folder part of a path, with its trailing '/'; empty when it has none.
std::string DirectoryOf(const std::string& path);
// Removes a file; a failure says why (a file in use is kOtherIo on systems
// that refuse to remove one).
Status RemoveFile(const std::string& path);
// Creates the folder and its parents (mode 0700 for new ones).
Status MakeDirectories(const std::string& path);

}  // namespace palvenor
