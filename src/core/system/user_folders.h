// The per-user places of each system, for what cannot live beside the
// executable. Each folder comes with its trailing separator.
#pragma once

#include <string>

namespace palvenor {

// For the page file, which lives only while a run does.
std::string UserPageFolder();
// For kst.ini.
std::string UserSettingsFolder();
// For what the window remembers between sessions.
std::string UserStateFolder();
// For the journals of unfinished runs: kept across reboots, not roamed.
std::string UserJournalFolder();
// The name of the single-instance lock: a file on Linux, a named mutex on
// Windows.
std::string UserLockName(const char* lock_name);

}  // namespace palvenor
