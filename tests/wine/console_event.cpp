// Starts a console program, lets it write a few lines of its CSV, then sends
// it a console event, and notes how it ended.
//   console_event EVENT CSV LINES LOG PROGRAM [ARGUMENT...]
// EVENT: ctrl-break, or close (the console window closing). Wine 8 sends no
// CTRL_BREAK_EVENT through GenerateConsoleCtrlEvent (ERROR_INVALID_HANDLE),
// and a console window closed under Wine ends its program without calling
// its handler, so both are delivered as Windows delivers every console
// event: by the system's control routine.
// The program's output goes to LOG, followed by "exit N" once it has ended.
// Exits 0 then; 1 when the program did not reach LINES lines of its CSV or
// did not end in time.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>

namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kLinesWaitMs = 30000;
constexpr DWORD kEndWaitMs = 20000;
// What Windows gives a closing console's handlers before it ends the process.
constexpr DWORD kCloseGraceMs = 5000;

// One argument quoted for CommandLineToArgvW: backslashes double only
// before a quote.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

size_t LinesIn(const wchar_t* path) {
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    size_t lines = 0;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            lines += buffer[i] == '\n' ? 1 : 0;
        }
    }
    CloseHandle(file);
    return lines;
}

// Until the CSV holds the lines or the program has ended, within the limit.
bool AwaitLines(HANDLE process, const wchar_t* csv, size_t lines) {
    for (DWORD waited = 0; waited < kLinesWaitMs; waited += kPollMs) {
        if (LinesIn(csv) >= lines) {
            return true;
        }
        if (WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) {
            return false;
        }
    }
    return false;
}

HANDLE OpenLog(const wchar_t* path) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Start(std::wstring command, HANDLE log, PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = log;
    startup.hStdError = log;
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process) != FALSE;
}

// Runs the system's control routine in the process on a thread of its own,
// as Windows delivers a console event; kernel32 sits at the same address in
// every process.
HANDLE RunControlRoutine(HANDLE process, DWORD event) {
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    if (routine == nullptr) {
        std::fprintf(stderr, "console_event: kernel32 has no CtrlRoutine\n");
        return nullptr;
    }
    return CreateRemoteThread(process, nullptr, 0, routine, reinterpret_cast<void*>(event), 0,
                              nullptr);
}

bool Send(const std::wstring& event, HANDLE process) {
    const bool close = event == L"close";
    const HANDLE thread = RunControlRoutine(process, close ? CTRL_CLOSE_EVENT : CTRL_BREAK_EVENT);
    if (thread == nullptr) {
        return false;
    }
    if (close) {
        // Windows ends a closing console's process once its handler has
        // returned, or after 5 s; Wine does not, so it is done here.
        WaitForSingleObject(thread, kCloseGraceMs);
        TerminateProcess(process, STATUS_CONTROL_C_EXIT);
    }
    CloseHandle(thread);
    return true;
}

int Run(const std::wstring& event, const wchar_t* csv, size_t lines, HANDLE log,
        std::wstring command) {
    PROCESS_INFORMATION process{};
    if (!Start(std::move(command), log, process)) {
        std::fprintf(stderr, "console_event: cannot start (error %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    bool ended = false;
    if (!AwaitLines(process.hProcess, csv, lines)) {
        std::fprintf(stderr, "console_event: the CSV did not reach %zu lines\n", lines);
    } else if (!Send(event, process.hProcess)) {
        std::fprintf(stderr, "console_event: cannot send (error %lu)\n", GetLastError());
    } else {
        ended = WaitForSingleObject(process.hProcess, kEndWaitMs) == WAIT_OBJECT_0;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    const std::string line = "exit " + std::to_string(code) + "\n";
    DWORD written = 0;
    WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    return ended ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring event = argc > 5 ? argv[1] : L"";
    if (event != L"ctrl-break" && event != L"close") {
        std::fprintf(stderr, "usage: console_event ctrl-break|close CSV LINES LOG PROGRAM...\n");
        return 2;
    }
    const HANDLE log = OpenLog(argv[4]);
    if (log == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "console_event: cannot write the log (error %lu)\n", GetLastError());
        return 1;
    }
    std::wstring command;
    for (int i = 5; i < argc; ++i) {
        command += (i > 5 ? L" " : L"") + Quoted(argv[i]);
    }
    const int result = Run(event, argv[2], std::wcstoul(argv[3], nullptr, 10), log, command);
    CloseHandle(log);
    return result;
}
