/*
 * Runs the main window on plain Win32 and turns its messages into calls on the run model. Create
 * hands the object to the system as the creation parameter, WindowProc ties it to the window at
 * WM_NCCREATE, and from then on HandleMessage gets the messages, with WM_CREATE building the
 * controls. FDpi, the two fonts and the two status texts are the state the layout is rebuilt from.
 * After a change of scale FDpi must be set first, then MakeFonts run, then LayOut, because the
 * labels are measured with the new font.
 */
#include "win/frm_main.h"

#include <commctrl.h>
#include <imm.h>

#include <exception>

#include "core/config/areas.h"
#include "core/text/wide_text.h"
#include "ui/window_texts.h"
#include "win/control_ids.h"
#include "win/resource_ids.h"
#include "win/window_font.h"
#include "win/window_layout.h"

namespace palvenor::win {
namespace {

// Fixed single border, system menu and minimise button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Tab and the accelerators move between the controls as in a dialog.
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

const std::wstring kTwoIdeographicSpaces = L"\u3000\u3000";

// The control starts at zero size and stays so until LayOut places it. For a child window the menu
// parameter carries the identifier, which comes back in WM_COMMAND.
HWND MakeControl(HWND parent, const wchar_t* window_class, const std::wstring& text, DWORD style,
                 int id) {
    return CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// The outer size of the window for the designed client area.
SIZE OuterSize(int dpi) {
    RECT frame{0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
    // The rectangle grows outward from the client area, so left and top turn negative. With
    // borders of 8 pixels, a client width of 400 gives -8 to 408, an outer width of 416.
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, kWindowExStyle, static_cast<UINT>(dpi));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

ATOM RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = static_cast<HICON>(
        LoadImageW(window_class.hInstance, MAKEINTRESOURCEW(IDI_PALVENOR), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(window_class.hInstance, MAKEINTRESOURCEW(IDI_PALVENOR), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour brush belongs to the system and must not be deleted.
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class);
}

}  // namespace

TFrmMain::TFrmMain(WinDesktop& desktop) : FDesktop(desktop), FModel(*this, desktop, *this) {}

// The worker is joined while the window still exists. DestroyWindow sends messages through
// WindowProc to this object, so it runs here, before the members go, and the fonts are deleted
// only after the controls that use them.
TFrmMain::~TFrmMain() {
    JoinWorker();
    if (FHandle != nullptr) {
        DestroyWindow(FHandle);
    }
    DeleteObject(FWindowFont);
    DeleteObject(FListFont);
}

bool TFrmMain::Create() {
    // Registered once per process: a later call reuses the stored result, a failure included.
    static const ATOM window_class = RegisterWindowClass(&TFrmMain::WindowProc);
    if (window_class == 0) {
        return false;
    }
    const SIZE size = OuterSize(static_cast<int>(GetDpiForSystem()));
    CreateWindowExW(kWindowExStyle, kWindowClass, Widen(msg::kAppTitle).c_str(), kWindowStyle,
                    CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
    // FHandle is set in WM_NCCREATE, not from the call's return value. An exception in
    // BuildControls does not make this false: WindowProc answers WM_CREATE with 0, which lets
    // creation go on, and the quit message it posted ends the loop.
    return FHandle != nullptr;
}

// Exceptions must not cross the system's frames: the first one is kept, the
// message loop ends, and the program shows it on its way out.
LRESULT CALLBACK TFrmMain::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<TFrmMain*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->FHandle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TFrmMain*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no object is stored
    // yet.
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    try {
        return self->HandleMessage(message, wparam, lparam);
    } catch (const std::exception& error) {
        if (!self->FFailure) {
            self->FFailure = error.what();
        }
    } catch (...) {
        if (!self->FFailure) {
            // Nothing can be read from an exception of another type. An optional holding a string
            // without text still marks a failure, which nullopt would not.
            self->FFailure = std::string();
        }
    }
    PostQuitMessage(0);
    return 0;
}

LRESULT TFrmMain::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            BuildControls();
            return 0;
        case WM_SHOWWINDOW:
            // Posted rather than called, so the settings load from the message loop after this
            // message has been handled. The flag keeps a later hide and show from loading them
            // again.
            if (wparam != FALSE && !FSettingsPosted) {
                FSettingsPosted = true;
                PostMessageW(FHandle, WM_LOADSETTINGS, 0, 0);
            }
            break;
        case WM_LOADSETTINGS:
            WMLoadSettings();
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wparam), HIWORD(wparam));
            return 0;
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight =
                static_cast<UINT>(lstArea.RowHeight());
            return TRUE;
        case WM_DRAWITEM:
            lstArea.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return OnControlColour(reinterpret_cast<HDC>(wparam));
        case WM_SETCURSOR:
            // Only over the client area: the border and caption keep their own cursors. TRUE stops
            // the default handling, which would put the class's arrow back.
            if (LOWORD(lparam) == HTCLIENT && FDesktop.ApplyBusyCursor()) {
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wparam) != WA_INACTIVE);
            // Not passed on, because the default handling sets the focus to the window itself and
            // would undo OnActivate.
            return 0;
        case WM_CLOSE: {
            bool can_close = true;
            // The model may clear can_close to refuse. Both ways return 0, since the default
            // handling would destroy the window at once; here it is only hidden, and the
            // destructor destroys it.
            FModel.FormCloseQuery(can_close);
            if (can_close) {
                ShowWindow(FHandle, SW_HIDE);
                PostQuitMessage(0);
            }
            return 0;
        }
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case kWorkerCallMessage:
            // A window's messages are handled on the thread that created it, so the worker's call
            // runs there.
            ServeWorkerCall(lparam);
            return 0;
        default:
            // The system assigns this message's number at run time, so it cannot be a case label.
            if (message == TaskbarProgress::ButtonCreatedMessage()) {
                FDesktop.TaskbarButtonCreated(FHandle);
                return 0;
            }
            break;
    }
    return DefWindowProcW(FHandle, message, wparam, lparam);
}

// Other identifiers do nothing. These include IDOK and IDCANCEL (1 and 2), which dialog-style
// keyboard handling sends for Enter and Escape, as the controls' own numbers begin at 1001.
void TFrmMain::OnCommand(int id, int code) {
    switch (id) {
        case kChkAreaId:
            if (code == BN_CLICKED) {
                chkAreaClick();
            }
            break;
        case kLstAreaId:
            if (code == AreaList::kTickChanged) {
                lstAreaClickCheck();
            }
            break;
        case kBtnActionId:
            if (code == BN_CLICKED) {
                FModel.btnActionClick();
            }
            break;
        case kBtnCancelId:
            if (code == BN_CLICKED) {
                FModel.btnCancelClick();
            }
            break;
        default:
            break;
    }
}

// As a dialog does: the focus comes back to the control that had it.
void TFrmMain::OnActivate(bool active) {
    if (!active) {
        FFocus = GetFocus();
        return;
    }
    // The remembered control may have been disabled while the window was inactive, and a disabled
    // control cannot take the keyboard. IsChild is false for the window itself, so a focus left on
    // the frame also falls back to the tick box or, when that is disabled, to the cancel button.
    if (FFocus == nullptr || !IsWindowEnabled(FFocus) || !IsChild(FHandle, FFocus)) {
        FFocus = IsWindowEnabled(chkArea) ? chkArea : btnCancel;
    }
    SetFocus(FFocus);
}

// The labels and the tick box lie on the window's own background.
LRESULT TFrmMain::OnControlColour(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void TFrmMain::BuildControls() {
    // Read before anything else, as the fonts and the layout scale by it.
    FDpi = static_cast<int>(GetDpiForWindow(FHandle));
    // Created in tab order.
    chkArea = MakeControl(FHandle, WC_BUTTONW, Widen(msg::kSelectAllCaption),
                          WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kChkAreaId);
    lstArea.Create(FHandle, kLstAreaId);
    for (const char* name : AreaNames) {
        lstArea.Add(Widen(name).c_str());
    }
    // No input method while the list has the focus: typing there is for keys.
    ImmAssociateContextEx(lstArea.Handle(), nullptr, 0);
    btnAction = MakeControl(FHandle, WC_BUTTONW, Widen(msg::kStartCaption),
                            WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kBtnActionId);
    btnCancel = MakeControl(FHandle, WC_BUTTONW, Widen(msg::kCancelButtonCaption),
                            WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, kBtnCancelId);
    // SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
    lblStatus2 =
        MakeControl(FHandle, WC_STATICW, L"", WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, kLblStatus2Id);
    lblStatus =
        MakeControl(FHandle, WC_STATICW, L"", WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, kLblStatusId);
    // Created without WS_VISIBLE, so the bar stays hidden until it is shown explicitly.
    prgBar = MakeControl(FHandle, PROGRESS_CLASSW, L"", 0, kPrgBarId);
    // Set before LayOut, which measures these two texts and writes them to the labels.
    FStatusText = kTwoIdeographicSpaces;
    FStatus2Text = kTwoIdeographicSpaces;
    MakeFonts();
    LayOut();
    // The window's size was reckoned for the system's scale; its monitor's may differ.
    const SIZE size = OuterSize(FDpi);
    SetWindowPos(FHandle, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFrmMain::MakeFonts() {
    DeleteObject(FWindowFont);
    DeleteObject(FListFont);
    FWindowFont = MakeWindowFont(kWindowFontHeight, FDpi);
    FListFont = MakeWindowFont(kListFontHeight, FDpi);
    // WM_SETFONT passes a handle without giving it away, so the fonts stay owned by this object. A
    // control with text that is missing here would keep a deleted font after the next change of
    // scale.
    for (HWND control : {chkArea, btnAction, btnCancel, lblStatus2, lblStatus, prgBar}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FWindowFont), TRUE);
    }
    SendMessageW(lstArea.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FListFont), TRUE);
}

void TFrmMain::Place(HWND control, int left, int top, int width, int height) {
    SetWindowPos(control, nullptr, Scale(left, FDpi), Scale(top, FDpi), Scale(width, FDpi),
                 Scale(height, FDpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFrmMain::LayOut() {
    lstArea.SetDpi(FDpi);
    for (const auto& [control, rect] : {std::pair{chkArea, kChkAreaRect},
                                        {lstArea.Handle(), kLstAreaRect},
                                        {btnAction, kBtnActionRect},
                                        {btnCancel, kBtnCancelRect},
                                        {prgBar, kPrgBarRect}}) {
        Place(control, rect.left, rect.top, rect.width, rect.height);
    }
    // Setting the same text again measures it with the current font and moves the label to the
    // scaled position.
    SetLabel(lblStatus2, FStatus2Text);
    SetLabel(lblStatus, FStatusText);
}

// The label is as wide as its text and grows to the left: its right edge
// stays where the layout put it.
void TFrmMain::SetLabel(HWND label, const std::wstring& text) {
    (label == lblStatus ? FStatusText : FStatus2Text) = text;
    HDC dc = GetDC(label);
    // A fresh device context holds the system's default font, so the label's own is selected for
    // measuring. The previous one is put back before the release, as a font still selected cannot
    // be deleted.
    const HGDIOBJ previous = SelectObject(dc, FWindowFont);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    // What a longer text covered shows the background again.
    RECT before{};
    GetWindowRect(label, &before);
    // Two points, the rectangle's opposite corners, go from screen to client coordinates, which
    // InvalidateRect expects. The old place has to be read before the label moves.
    MapWindowPoints(nullptr, FHandle, reinterpret_cast<POINT*>(&before), 2);
    const int right = Scale(kLabelRightEdge, FDpi);
    const int top = Scale(label == lblStatus ? kStatusTop : kStatus2Top, FDpi);
    SetWindowTextW(label, text.c_str());
    // With the edge at 319, a text 40 pixels wide starts at 279 and one 100 wide at 219.
    SetWindowPos(label, nullptr, right - extent.cx, top, extent.cx, Scale(kLabelHeight, FDpi),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(FHandle, &before, TRUE);
}

void TFrmMain::OnDpiChanged(int dpi, const RECT& suggested) {
    FDpi = dpi;
    MakeFonts();
    LayOut();
    // The system's suggested rectangle is taken as it is, position included; a size or place of
    // our own could put the window back on the other monitor and set off another change of scale.
    SetWindowPos(FHandle, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<std::string> TFrmMain::TakeFailure() {
    // Taking the failure clears it, so a second call gives nullopt unless another has been kept
    // since.
    return std::exchange(FFailure, std::nullopt);
}

}  // namespace palvenor::win
