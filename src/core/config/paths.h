// Where the program keeps its files: beside the executable when that folder is
// writable, so that a copy carried on a stick keeps its settings with it, and
// in the per-user folders otherwise. An installed copy always uses the
// per-user folders, though its folder may be writable (a per-user install
// folder; /usr/bin for root): removing the program must neither take the
// user's settings with it nor leave files behind in its folder. The Windows
// installer marks such a copy with a file beside it; a Linux package is built
// with the installed layout.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/system/file_system.h"

namespace palvenor {

// The marker the installer leaves beside an installed executable.
inline constexpr char kInstalledMarker[] = "palvenor.installed";

enum class Layout {
    kPortable,   // beside the executable when its folder allows it
    kInstalled,  // always in the per-user folders
};

// The layout chosen when the program was built (CMake option
// PALVENOR_INSTALLED_LAYOUT).
Layout BuiltLayout();

// The folder of an executable, when the program's files belong there: the
// layout is portable, and the folder is writable and holds no installer's
// marker. Empty otherwise.
std::string PortableFolder(const std::string& executable_dir, Layout layout = BuiltLayout());

// "tmp.dat": PALVENOR_PAGE_FILE, else beside the executable (PortableFolder),
// else the per-user folder of the system (user_folders.h).
std::string DefaultPageFilePath(Layout layout = BuiltLayout());

// "kst.ini": PALVENOR_SETTINGS_FILE, else beside the executable
// (PortableFolder), else the per-user settings folder.
std::string DefaultSettingsPath(Layout layout = BuiltLayout());

// What the window remembers for the user besides the settings, UTF-8:
// PALVENOR_STATE_FILE, else in the per-user state folder.
std::string DefaultStatePath();

// The single-instance lock "Kestova_Search": PALVENOR_LOCK_FILE, else the
// system's per-user name for it.
std::string DefaultLockPath();

// Where the journals of unfinished runs live: PALVENOR_JOURNAL_DIR, else
// the per-user cache folder, which outlasts a reboot (a power cut is one).
// With its trailing separator.
std::string DefaultJournalFolder();

}  // namespace palvenor
