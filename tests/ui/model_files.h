// The run model's own files (the settings file, the page file, the per-user
// state and the journals) pointed into a test's folder, so that no test
// touches the user's. Paths are UTF-8 and may be Japanese; they reach the
// environment through Utf8Path, which is UTF-16 on Windows.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <string>

#include "file_text.h"

namespace palvenor::test {

inline void PointModelFiles(const std::string& settings, const std::string& folder) {
    setenv("PALVENOR_SETTINGS_FILE", Utf8Path(settings).c_str(), 1);
    setenv("PALVENOR_PAGE_FILE", Utf8Path(folder + "/tmp.dat").c_str(), 1);
    setenv("PALVENOR_STATE_FILE", Utf8Path(folder + "/state.ini").c_str(), 1);
    setenv("PALVENOR_JOURNAL_DIR", Utf8Path(folder + "/journal").c_str(), 1);
    // The machine's own proxy settings (Windows' automatic detection is on
    // by default) must not bring their question into the tests of other
    // ends: it stands answered No. Its own tests take the answer away.
    std::ofstream(Utf8Path(folder + "/state.ini"), std::ios::binary)
        << "[Window]\r\nProxyDeclined=1\r\n";
}

// Also the site address and the pause a test may have set.
inline void ForgetModelFiles() {
    for (const char* name : {"PALVENOR_SITE_BASE", "PALVENOR_SETTINGS_FILE", "PALVENOR_PAGE_FILE",
                             "PALVENOR_STATE_FILE", "PALVENOR_JOURNAL_DIR", "PALVENOR_DELAY_MS"}) {
        unsetenv(name);
    }
}

}  // namespace palvenor::test
