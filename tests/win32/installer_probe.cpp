// Looks at the installer's or the uninstaller's window from another process,
// page by page, as tests/wine/installer_run.sh walks through it under Wine;
// the sizes of the texts are taken inside the installer's process by
// installer_fit_hook.dll, which must lie beside the probe.
// The window is the visible dialog whose caption begins with CAPTION; its
// controls are those of the outer window and of the page inside it.
//   installer_probe texts CAPTION        the visible controls' texts, one a line
//   installer_probe check CAPTION        a line per visible control with text:
//                                        class, id, how it lays its text out,
//                                        the text's extent and the room for it;
//                                        fails when a text does not fit, holds
//                                        half-width katakana, a control reaches
//                                        outside its parent or two buttons overlap
//   installer_probe press CAPTION TEXT   clicks the enabled button showing TEXT
//   installer_probe type CAPTION TEXT    puts TEXT into the page's edit box, as
//                                        typing it would (the folder to install to)
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/text/wide_text.h"
#include "fit_report.h"

namespace {

using palvenor::Narrow;
using palvenor::probe::ControlFit;
using palvenor::probe::ControlText;
using palvenor::probe::FitReport;

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    wchar_t window_class[16] = {};
    GetClassNameW(window, window_class, 16);
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, 256);
    if (IsWindowVisible(window) && std::wstring(window_class) == L"#32770" &&
        std::wstring(caption).starts_with(search->caption)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(const std::wstring& caption) {
    Search search{caption};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectVisible(HWND control, LPARAM data) {
    if (IsWindowVisible(control)) {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(control);
    }
    return TRUE;
}

// Every visible descendant: the outer window's buttons and header, the page
// dialog and the page's controls.
std::vector<HWND> VisibleControls(HWND dialog) {
    std::vector<HWND> controls;
    EnumChildWindows(dialog, CollectVisible, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

RECT RectInParent(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool OutsideParent(HWND control) {
    RECT parent{};
    GetClientRect(GetParent(control), &parent);
    const RECT rect = RectInParent(control);
    return rect.left < 0 || rect.top < 0 || rect.right > parent.right ||
           rect.bottom > parent.bottom;
}

bool IsPushButton(HWND control) {
    wchar_t window_class[16] = {};
    GetClassNameW(control, window_class, 16);
    const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    return _wcsicmp(window_class, L"Button") == 0 &&
           (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

int OverlappingButtons(const std::vector<HWND>& controls) {
    int overlaps = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const HWND a = controls[i];
            const HWND b = controls[j];
            RECT both{};
            const RECT ra = RectInParent(a);
            const RECT rb = RectInParent(b);
            if (GetParent(a) == GetParent(b) && IsPushButton(a) && IsPushButton(b) &&
                IntersectRect(&both, &ra, &rb)) {
                std::printf("OVERLAP %d (%ld %ld %ld %ld) %d (%ld %ld %ld %ld)\n", GetDlgCtrlID(a),
                            ra.left, ra.top, ra.right, ra.bottom, GetDlgCtrlID(b), rb.left, rb.top,
                            rb.right, rb.bottom);
                ++overlaps;
            }
        }
    }
    return overlaps;
}

std::string OneLine(const std::wstring& text) {
    std::string line;
    for (const char c : Narrow(text)) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    return line;
}

// Measures the window's controls inside its process: a font handle means
// nothing outside the process that made it.
bool MeasureInInstaller(HWND dialog, FitReport& report) {
    const HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(FitReport), palvenor::probe::kFitReportName);
    auto* shared = static_cast<FitReport*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    const HMODULE hook_dll = LoadLibraryW(L"installer_fit_hook.dll");
    const auto hook_proc = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(hook_dll, "FitHookProc")));
    bool measured = false;
    if (shared != nullptr && hook_proc != nullptr) {
        shared->count = -1;
        const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, hook_proc, hook_dll,
                                             GetWindowThreadProcessId(dialog, nullptr));
        DWORD_PTR result = 0;
        SendMessageTimeoutW(dialog, RegisterWindowMessageW(palvenor::probe::kMeasureMessage), 0, 0,
                            SMTO_ABORTIFHUNG, 10000, &result);
        UnhookWindowsHookEx(hook);
        report = *shared;
        measured = report.count >= 0;
    }
    if (shared != nullptr) {
        UnmapViewOfFile(shared);
    }
    CloseHandle(mapping);
    return measured;
}

std::string Verdict(const ControlFit& fit, const std::wstring& text) {
    std::string verdict;
    if (fit.font_unusable) {
        verdict += " FONT-UNUSABLE";
    }
    if (fit.clipped) {
        verdict += " CLIPPED";
    }
    if (palvenor::probe::HasHalfWidthKana(text)) {
        verdict += " HALF-WIDTH-KATAKANA";
    }
    // A text reaching past its parent's edge loses what lies beyond it.
    if (OutsideParent(fit.control)) {
        verdict += " OUTSIDE";
    }
    return verdict.empty() ? " ok" : verdict;
}

int Check(HWND dialog) {
    auto report = std::make_unique<FitReport>();
    if (!MeasureInInstaller(dialog, *report)) {
        std::fprintf(stderr, "installer_probe: the measuring hook did not run in the window\n");
        return 4;
    }
    int faults = 0;
    const std::wstring caption = ControlText(dialog);
    if (palvenor::probe::HasHalfWidthKana(caption)) {
        std::printf("caption \"%s\": HALF-WIDTH-KATAKANA\n", OneLine(caption).c_str());
        ++faults;
    }
    for (int i = 0; i < report->count; ++i) {
        const ControlFit& fit = report->controls[i];
        const std::wstring text = ControlText(fit.control);
        wchar_t window_class[32] = {};
        GetClassNameW(fit.control, window_class, 32);
        // A picture's static names its picture in its text.
        if (text.empty() || (fit.kind[0] == 0 && _wcsicmp(window_class, L"Static") == 0)) {
            continue;
        }
        const std::string verdict = Verdict(fit, text);
        std::printf("%s %d %s \"%s\" need %ldx%ld room %ldx%ld:%s\n", Narrow(window_class).c_str(),
                    GetDlgCtrlID(fit.control), fit.kind[0] == 0 ? "-" : Narrow(fit.kind).c_str(),
                    OneLine(text).c_str(), fit.needed.cx, fit.needed.cy, fit.room.cx, fit.room.cy,
                    verdict.c_str());
        faults += verdict == " ok" ? 0 : 1;
    }
    return faults + OverlappingButtons(VisibleControls(dialog)) == 0 ? 0 : 1;
}

int Texts(HWND dialog) {
    for (const HWND control : VisibleControls(dialog)) {
        const std::wstring text = ControlText(control);
        if (!text.empty()) {
            std::printf("%s\n", OneLine(text).c_str());
        }
    }
    return 0;
}

// BM_CLICK makes the button send its command as a mouse click would.
int Press(HWND dialog, const std::wstring& text) {
    for (const HWND control : VisibleControls(dialog)) {
        if (IsWindowEnabled(control) && ControlText(control) == text) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(control, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
            return 0;
        }
    }
    std::fprintf(stderr, "installer_probe: no enabled button \"%s\"\n", Narrow(text).c_str());
    return 1;
}

int Type(HWND dialog, const std::wstring& text) {
    for (const HWND control : VisibleControls(dialog)) {
        wchar_t window_class[16] = {};
        GetClassNameW(control, window_class, 16);
        if (_wcsicmp(window_class, L"Edit") == 0 && IsWindowEnabled(control)) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                SMTO_ABORTIFHUNG, 10000, &result);
            return ControlText(control) == text ? 0 : 1;
        }
    }
    std::fprintf(stderr, "installer_probe: no edit box\n");
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc >= 3 ? argv[1] : L"";
    const bool with_text = command == L"press" || command == L"type";
    if (!((command == L"texts" || command == L"check") && argc == 3) && !(with_text && argc == 4)) {
        std::fprintf(stderr,
                     "usage: installer_probe texts|check CAPTION | press|type CAPTION TEXT\n");
        return 2;
    }
    // Sizes in the pixels the installer draws in, not scaled for an unaware probe.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const HWND dialog = FindDialog(argv[2]);
    if (dialog == nullptr) {
        std::fprintf(stderr, "installer_probe: no window \"%s\"\n", Narrow(argv[2]).c_str());
        return 3;
    }
    if (command == L"texts") {
        return Texts(dialog);
    }
    if (command == L"check") {
        return Check(dialog);
    }
    if (command == L"press") {
        return Press(dialog, argv[3]);
    }
    return Type(dialog, argv[3]);
}
