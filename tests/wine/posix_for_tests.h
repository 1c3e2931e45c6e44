// The few POSIX calls the shared tests make for their scratch folders,
// environment and dates, given their Windows equivalents. Only the Windows
// test build includes it (forced, before each test source); never the
// programs.
#pragma once

#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cstring>
#include <ctime>
#include <string>

inline int setenv(const char* name, const char* value, int /*overwrite*/) {
    return _putenv_s(name, value);
}

// For std::filesystem paths, whose text is UTF-16 on Windows.
inline int setenv(const char* name, const wchar_t* value, int /*overwrite*/) {
    const std::wstring wide_name(name, name + std::strlen(name));
    return _wputenv_s(wide_name.c_str(), value);
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

// Windows keeps no owner-only modes that chmod could set (a read-only folder
// still takes new files), so the tests go the way they go for root on Linux,
// where modes do not hold either.
inline unsigned geteuid() {
    return 0;
}

// The X's become a unique name, and the folder is made.
inline char* mkdtemp(char* pattern) {
    if (_mktemp_s(pattern, std::strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) {
        return nullptr;
    }
    return pattern;
}

// The same UTC breakdown, its arguments in the other order.
inline std::tm* gmtime_r(const std::time_t* when, std::tm* parts) {
    return gmtime_s(parts, when) == 0 ? parts : nullptr;
}
