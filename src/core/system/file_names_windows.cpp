/*
 * Does the naming work in UTF-16 and converts at the edges, so names outside the ANSI code page
 * survive.
 */
#include <windows.h>

#include "core/system/file_names.h"
#include "core/system/system_path.h"
#include "core/text/wide_text.h"

namespace palvenor {

std::string FullPath(const std::string& path) {
    return Narrow(FullWidePath(Widen(path)));
}

std::string FoldedPath(const std::string& full_path) {
    std::wstring wide = Widen(full_path);
    // LCMapStringEx refuses a length of 0, so an empty path is answered first.
    if (wide.empty()) {
        return full_path;
    }
    const int length = static_cast<int>(wide.size());
    std::wstring folded(wide.size(), L'\0');
    // Upper-casing is expected to keep the length, so any other result, 0 on failure included,
    // gives the path back unfolded.
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), length, folded.data(),
                      length, nullptr, nullptr, 0) != length) {
        return full_path;
    }
    return Narrow(folded);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    WIN32_FIND_DATAW found;
    // The pattern is the folder text plus "*", so the folder must end in a separator.
    const HANDLE search = FindFirstFileW(SystemPath(folder + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return files;
    }
    do {
        // This also drops "." and "..", which are listed as folders.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(folder + Narrow(found.cFileName));
        }
    } while (FindNextFileW(search, &found));
    // A search handle is closed by FindClose, not CloseHandle.
    FindClose(search);
    return files;
}

}  // namespace palvenor
