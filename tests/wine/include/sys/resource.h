// The peak memory of the process, the one use the shared tests make of
// getrusage, from the Windows process counters. Only the Windows test build
// has this folder on its include path.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#define RUSAGE_SELF 0

struct rusage {
    long ru_maxrss;  // KiB, as on Linux
};

inline int getrusage(int /*who*/, rusage* usage) {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return -1;
    }
    usage->ru_maxrss = static_cast<long>(counters.PeakWorkingSetSize / 1024);
    return 0;
}
