/*
 * Appends lines to a log file, opened and closed again for each one, and formats numbers for them.
 */
#include "win32/desktop_log.h"

#include <cstdio>

#include "core/system/environment.h"
#include "core/system/file_system.h"

namespace palvenor::win32 {

void LogDesktopCall(const std::string& line) {
    // Read once, at the first call; later changes to the variable have no effect.
    static const std::string path = EnvironmentText("PALVENOR_DESKTOP_LOG");
    if (path.empty()) {
        return;
    }
    if (std::FILE* log = OpenStream(path, "ab")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", value);
    return text;
}

}  // namespace palvenor::win32
