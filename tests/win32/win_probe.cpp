// Looks at the running window from another process, as the tests under Wine
// need: its size and controls, their state, and the shell's side of the
// conversation that Wine does not hold (the taskbar button's announcement).
//   win_probe layout           client size and controls; fails when a control
//                              reaches outside the client area
//   win_probe state            which buttons are enabled, the bar, the status lines
//   win_probe labels           every text the status lines can show, measured in
//                              the window's font at its scale against the room
//                              from the buttons' left edge to the lines' right
//                              edge; fails when one does not fit, or when a line
//                              on the screen reaches past that edge
//   win_probe ticks            the ticked areas' indexes, one a line
//   win_probe taskbar-button   sends TaskbarButtonCreated, as the shell does
//   win_probe questions        the open Yes/No boxes of the window's thread, one
//                              a line: caption, a bar, the text (line breaks as \\n)
//   win_probe access           the area list and the progress bar as an
//                              accessibility client reads them: "list|name|role",
//                              then "row|index|name|role|checked" for each row,
//                              then "progress|name"
//   win_probe end-session      the session's end as the system tells it:
//                              WM_QUERYENDSESSION (its answer printed), then
//                              WM_ENDSESSION, waiting for the window's answer
//   win_probe save-dialog      the open save dialog of the window's thread: its
//                              name field and the type selected in its list
//   win_probe minimize | iconic | close
#include <oleacc.h>
#include <windows.h>

#include <dlgs.h>

#include <cstdio>
#include <string>

#include "core/text/wide_text.h"
#include "ui/status_texts.h"
#include "ui/window_layout.h"
#include "win32/control_ids.h"
#include "win32/scoped_win.h"
#include "win32/window_font.h"

namespace {

int Layout(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    std::printf("client %ld %ld\n", client.right, client.bottom);
    int outside = 0;
    for (int id = palvenor::win32::kSelectAllId; id <= palvenor::win32::kProgressBarId; ++id) {
        const HWND control = GetDlgItem(window, id);
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        std::printf("control %d %ld %ld %ld %ld\n", id, rect.left, rect.top, rect.right,
                    rect.bottom);
        if (rect.left < 0 || rect.top < 0 || rect.right > client.right ||
            rect.bottom > client.bottom) {
            ++outside;
        }
    }
    return outside == 0 ? 0 : 1;
}

std::string ControlText(HWND window, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(window, id, text, 256);
    return palvenor::Narrow(text);
}

int State(HWND window) {
    const auto enabled = [window](int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; };
    std::printf("start=%d cancel=%d list=%d bar=%d\n", enabled(palvenor::win32::kStartButtonId),
                enabled(palvenor::win32::kCancelButtonId), enabled(palvenor::win32::kAreaListId),
                IsWindowVisible(GetDlgItem(window, palvenor::win32::kProgressBarId)) != 0);
    std::printf("status2=%s\nstatus=%s\n",
                ControlText(window, palvenor::win32::kAreaLabelId).c_str(),
                ControlText(window, palvenor::win32::kCountLabelId).c_str());
    return 0;
}

RECT ControlRect(HWND window, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(window, id), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The scale the window laid itself out for, read from its client area: Wine
// answers GetDpiForWindow for another process's window with 96 whatever the
// scale. 0 when no scale gives that size.
int LaidOutDpi(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    for (int dpi = palvenor::ui::kDesignDpi; dpi <= 8 * palvenor::ui::kDesignDpi; ++dpi) {
        if (palvenor::ui::Scale(palvenor::ui::kClientWidth, dpi) == client.right &&
            palvenor::ui::Scale(palvenor::ui::kClientHeight, dpi) == client.bottom) {
            return dpi;
        }
    }
    return 0;
}

int Labels(HWND window) {
    const int dpi = LaidOutDpi(window);
    if (dpi == 0) {
        std::printf("no scale gives the window's client area\n");
        return 1;
    }
    const LONG left = ControlRect(window, palvenor::win32::kStartButtonId).left;
    const LONG right = palvenor::ui::Scale(palvenor::ui::kLabelRightEdge, dpi);
    int failures = 0;
    for (const int id : {palvenor::win32::kAreaLabelId, palvenor::win32::kCountLabelId}) {
        const RECT line = ControlRect(window, id);
        if (line.left < left || line.right != right) {
            std::printf("line %d on the screen: %ld to %ld\n", id, line.left, line.right);
            ++failures;
        }
    }
    const HDC dc = GetDC(window);
    const HFONT font = palvenor::win32::MakeWindowFont(palvenor::ui::kWindowFontHeight, dpi);
    const HGDIOBJ previous = SelectObject(dc, font);
    LONG widest = 0;
    std::string widest_text;
    for (const std::string& text : palvenor::ui::EveryStatusText()) {
        const std::wstring wide = palvenor::Widen(text);
        SIZE extent{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        if (extent.cx > right - left) {
            std::printf("too wide: %s %ld\n", text.c_str(), extent.cx);
            ++failures;
        }
        if (extent.cx > widest) {
            widest = extent.cx;
            widest_text = text;
        }
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(window, dc);
    std::printf("dpi %d (GetDpiForWindow %u) room %ld widest %ld %s\n", dpi,
                GetDpiForWindow(window), right - left, widest, widest_text.c_str());
    return failures == 0 ? 0 : 1;
}

// The ticked rows of the area list: a row's item data is its tick.
int Ticks(HWND window) {
    const HWND list = GetDlgItem(window, palvenor::win32::kAreaListId);
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1) {
            std::printf("%d\n", static_cast<int>(i));
        }
    }
    return 0;
}

// A message box keeps its text in the static control 0xFFFF; the save
// dialog, also a dialog of the same class, has no Yes button.
BOOL CALLBACK PrintQuestion(HWND box, LPARAM) {
    wchar_t window_class[16] = {};
    GetClassNameW(box, window_class, 16);
    if (!IsWindowVisible(box) || std::wstring(window_class) != L"#32770" ||
        GetDlgItem(box, IDYES) == nullptr) {
        return TRUE;
    }
    wchar_t caption[256] = {};
    GetWindowTextW(box, caption, 256);
    std::string text;
    for (const char c : ControlText(box, 0xFFFF)) {
        if (c == '\n') {
            text += "\\n";
        } else if (c != '\r') {
            text += c;
        }
    }
    std::printf("%s|%s\n", palvenor::Narrow(caption).c_str(), text.c_str());
    return TRUE;
}

// The common save dialog: a dialog of the class message boxes have, with the
// file type list (cmb1) that they lack.
BOOL CALLBACK PrintSaveDialog(HWND dialog, LPARAM found) {
    wchar_t window_class[16] = {};
    GetClassNameW(dialog, window_class, 16);
    const HWND types = GetDlgItem(dialog, cmb1);
    if (!IsWindowVisible(dialog) || std::wstring(window_class) != L"#32770" || types == nullptr) {
        return TRUE;
    }
    // The name field is an edit (edt1) or, with a list of names, a combo (cmb13).
    const HWND name =
        GetDlgItem(dialog, cmb13) != nullptr ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
    // WM_GETTEXT, as GetWindowText gives another process's control no text.
    wchar_t text[1024] = {};
    SendMessageW(name, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    std::printf("name=%s\n", palvenor::Narrow(text).c_str());
    const auto selected = SendMessageW(types, CB_GETCURSEL, 0, 0);
    wchar_t line[256] = {};
    if (selected >= 0 && SendMessageW(types, CB_GETLBTEXTLEN, selected, 0) < 256) {
        SendMessageW(types, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(line));
    }
    std::printf("type=%s\n", palvenor::Narrow(line).c_str());
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

int SaveDialog(HWND window) {
    bool found = false;
    EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), PrintSaveDialog,
                      reinterpret_cast<LPARAM>(&found));
    return found ? 0 : 1;
}

int Questions(HWND window) {
    EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), PrintQuestion, 0);
    return 0;
}

VARIANT Child(LONG id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

std::string NameOf(IAccessible& object, LONG id) {
    BSTR name = nullptr;
    if (FAILED(object.get_accName(Child(id), &name)) || name == nullptr) {
        return "-";
    }
    std::string text = palvenor::Narrow(name);
    SysFreeString(name);
    return text;
}

long RoleOf(IAccessible& object, LONG id) {
    VARIANT role;
    VariantInit(&role);
    return SUCCEEDED(object.get_accRole(Child(id), &role)) && role.vt == VT_I4 ? role.lVal : -1;
}

// "1" or "0" for the checked state; "-" when the state could not be read.
std::string CheckedOf(IAccessible& object, LONG id) {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(object.get_accState(Child(id), &state)) || state.vt != VT_I4) {
        return "-";
    }
    return (state.lVal & STATE_SYSTEM_CHECKED) != 0 ? "1" : "0";
}

palvenor::win32::ScopedCom<IAccessible> ClientObject(HWND control) {
    palvenor::win32::ScopedCom<IAccessible> object;
    const HRESULT result =
        AccessibleObjectFromWindow(control, OBJID_CLIENT, IID_IAccessible, object.Receive());
    if (FAILED(result)) {
        std::fprintf(stderr, "win_probe: no accessible object: 0x%08lx\n",
                     static_cast<unsigned long>(result));
    }
    return object;
}

int Access(HWND window) {
    const palvenor::win32::ScopedComApartment com(COINIT_APARTMENTTHREADED);
    const auto list = ClientObject(GetDlgItem(window, palvenor::win32::kAreaListId));
    const auto bar = ClientObject(GetDlgItem(window, palvenor::win32::kProgressBarId));
    if (!list || !bar) {
        return 1;
    }
    LONG count = 0;
    list->get_accChildCount(&count);
    std::printf("list|%s|%ld\n", NameOf(*list.Get(), CHILDID_SELF).c_str(),
                RoleOf(*list.Get(), CHILDID_SELF));
    for (LONG id = 1; id <= count; ++id) {
        std::printf("row|%ld|%s|%ld|%s\n", id - 1, NameOf(*list.Get(), id).c_str(),
                    RoleOf(*list.Get(), id), CheckedOf(*list.Get(), id).c_str());
    }
    std::printf("progress|%s\n", NameOf(*bar.Get(), CHILDID_SELF).c_str());
    return 0;
}

// As the system ends a session: the question to every window, then the
// end; the window has a few seconds for each.
int EndSession(HWND window) {
    DWORD_PTR may_end = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                             &may_end)) {
        std::fprintf(stderr, "win_probe: no answer to WM_QUERYENDSESSION\n");
        return 1;
    }
    std::printf("query %d\n", static_cast<int>(may_end));
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                             &ignored)) {
        std::fprintf(stderr, "win_probe: no answer to WM_ENDSESSION\n");
        return 1;
    }
    std::printf("ended\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: win_probe "
                     "layout|state|labels|ticks|taskbar-button|questions|access|end-session|"
                     "save-dialog|minimize|iconic|close\n");
        return 2;
    }
    // Sizes as the window itself sees them, not scaled for an unaware program.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const HWND window = FindWindowW(palvenor::win32::kWindowClass, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "win_probe: no window\n");
        return 3;
    }
    const std::string command = argv[1];
    if (command == "layout") {
        return Layout(window);
    }
    if (command == "state") {
        return State(window);
    }
    if (command == "labels") {
        return Labels(window);
    }
    if (command == "taskbar-button") {
        return PostMessageW(window, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0) ? 0 : 1;
    }
    if (command == "questions") {
        return Questions(window);
    }
    if (command == "save-dialog") {
        return SaveDialog(window);
    }
    if (command == "ticks") {
        return Ticks(window);
    }
    if (command == "access") {
        return Access(window);
    }
    if (command == "end-session") {
        return EndSession(window);
    }
    if (command == "minimize") {
        ShowWindow(window, SW_MINIMIZE);
        return 0;
    }
    if (command == "iconic") {
        std::printf("%d\n", IsIconic(window) != 0);
        return 0;
    }
    if (command == "close") {
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "win_probe: unknown command %s\n", command.c_str());
    return 2;
}
