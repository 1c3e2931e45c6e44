// Holds a file open as a spreadsheet program holds the book it shows: read
// and write, shared for reading only, so that the system refuses to replace
// or remove it. Writes "held" to its output once the file is open, and lets
// go when the file named by its second argument appears, or after a minute.
//   file_holder FILE RELEASE_FILE
#include <windows.h>

#include <cstdio>

namespace {

constexpr DWORD kPollMs = 50;
constexpr int kMostPolls = 60000 / kPollMs;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: file_holder FILE RELEASE_FILE\n", stderr);
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "file_holder: cannot open the file (%lu)\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    for (int i = 0; i < kMostPolls && GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(kPollMs);
    }
    CloseHandle(file);
    return 0;
}
