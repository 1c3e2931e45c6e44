/*
 * Builds the main window with its controls and turns window messages into calls on the model, the
 * area selection and the desktop. Create makes the window, WindowProc ties its handle to the
 * object at WM_NCCREATE and passes messages on to HandleMessage, and WM_CREATE builds the
 * controls. The scale, the fonts and the two label texts are shared state that LayOut reads, so
 * they must be set before it runs, at creation and again when the scale changes. Closing only
 * hides the window and ends the message loop; the destructor joins the worker and destroys the
 * window.
 */
#include "win32/main_window.h"

#include <commctrl.h>
#include <imm.h>

#include <exception>

#include "core/config/areas.h"
#include "core/text/wide_text.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"
#include "win32/control_ids.h"
#include "win32/resource_ids.h"
#include "win32/window_font.h"

namespace palvenor::win32 {
namespace {

// Fixed single border, system menu and minimise button only.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Tab and the accelerators move between the controls as in a dialog.
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

// What both labels hold from their creation until another text is set.
const std::wstring kTwoIdeographicSpaces = L"\u3000\u3000";

// Controls are made with no size and get their place in LayOut. For a child window the menu
// argument carries the control id, which comes back in WM_COMMAND.
HWND MakeControl(HWND parent, const wchar_t* window_class, const std::wstring& text, DWORD style,
                 int id) {
    return CreateWindowExW(0, window_class, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// The outer size of the window for the designed client area.
SIZE OuterSize(int dpi) {
    // The adjustment grows the rectangle outwards, so left and top turn negative and the size must
    // be taken as a difference: a 400 by 300 client area that becomes {-3, -26, 403, 303} needs a
    // window of 406 by 329.
    RECT frame{0, 0, ui::Scale(ui::kClientWidth, dpi), ui::Scale(ui::kClientHeight, dpi)};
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
    // A system brush, owned by Windows and not to be deleted.
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class);
}

}  // namespace

MainWindow::MainWindow(WinDesktop& desktop) : desktop_(desktop), model_(*this, desktop, *this) {}

// The order matters. The worker is joined while the window it calls into still exists, and the
// progress bar's name is cleared while its handle is valid. DestroyWindow still sends messages to
// WindowProc, which works because the members live until this body ends.
MainWindow::~MainWindow() {
    JoinWorker();
    if (control_names_) {
        control_names_->ClearHwndProps(progress_bar, OBJID_CLIENT, CHILDID_SELF, &PROPID_ACC_NAME,
                                       1);
    }
    if (handle_ != nullptr) {
        DestroyWindow(handle_);
    }
}

bool MainWindow::Create() {
    // Registered once for the process, at the first call; a failure is remembered as well, so
    // later calls return false.
    static const ATOM window_class = RegisterWindowClass(&MainWindow::WindowProc);
    if (window_class == 0) {
        return false;
    }
    const SIZE size = OuterSize(static_cast<int>(GetDpiForSystem()));
    // The returned handle is not needed: WM_NCCREATE has already stored it in handle_, because
    // BuildControls uses it during WM_CREATE, before this call returns.
    CreateWindowExW(kWindowExStyle, kWindowClass, Widen(msg::kAppTitle).c_str(), kWindowStyle,
                    CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
    return handle_ != nullptr;
}

// Exceptions must not cross the system's frames: the first one is kept, the
// message loop ends, and the program shows it on its way out.
LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The last argument of CreateWindowExW arrives here and is kept in the window's user data.
    // Messages that come earlier, such as WM_GETMINMAXINFO, find no object and get the default
    // handling.
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    try {
        return self->HandleMessage(message, wparam, lparam);
    } catch (const std::exception& error) {
        if (!self->failure_) {
            self->failure_ = error.what();
        }
    } catch (...) {
        if (!self->failure_) {
            // An empty text still counts as a failure; only nullopt means that none happened.
            self->failure_ = std::string();
        }
    }
    PostQuitMessage(0);
    return 0;
}

// A case that returns has dealt with the message; one that breaks also gets the system's default
// handling.
LRESULT MainWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            BuildControls();
            return 0;
        case WM_SHOWWINDOW:
            // Only the first showing posts this, and later ones find the flag set. Posting instead
            // of calling lets the showing finish before the settings are loaded.
            if (wparam != FALSE && !settings_posted_) {
                settings_posted_ = true;
                PostMessageW(handle_, WM_LOADSETTINGS, 0, 0);
            }
            break;
        case WM_LOADSETTINGS:
            LoadSettings();
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wparam), HIWORD(wparam));
            return 0;
        // Neither this case nor the next looks at the control id: none of the controls made by
        // MakeControl is owner-drawn, so the area list is the one that asks.
        case WM_MEASUREITEM:
            reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight =
                static_cast<UINT>(area_list.RowHeight());
            return TRUE;
        case WM_DRAWITEM:
            area_list.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return OnControlColour(reinterpret_cast<HDC>(wparam));
        case WM_SETCURSOR:
            // Controls pass WM_SETCURSOR up to their parent first, so this covers them too.
            // Returning TRUE keeps the default handling from putting the ordinary cursor back.
            if (LOWORD(lparam) == HTCLIENT && desktop_.ApplyBusyCursor()) {
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wparam) != WA_INACTIVE);
            return 0;
        case WM_CLOSE: {
            // The default handling would destroy the window at once. Here a refusal leaves it
            // open, and consent hides it and ends the message loop, leaving the destruction to the
            // destructor.
            if (model_.CloseRequested()) {
                ShowWindow(handle_, SW_HIDE);
                PostQuitMessage(0);
            }
            return 0;
        }
        case WM_QUERYENDSESSION:
            // Nothing to ask: a run stops by itself as the session ends.
            return TRUE;
        case WM_ENDSESSION:
            // The process may be ended as soon as this returns.
            if (wparam != FALSE) {
                // The model is told before the join, which blocks this thread until the worker is
                // done.
                model_.SessionEnding();
                JoinWorker();
            }
            return 0;
        case WM_DPICHANGED:
            // Both words of wparam hold the same new scale; lparam points to the window rectangle
            // the system suggests for it.
            OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case kWorkerCallMessage:
            ServeWorkerCall(lparam);
            return 0;
        default:
            // The message number is obtained by a call at run time, so it cannot be a case label.
            if (message == TaskbarProgress::ButtonCreatedMessage()) {
                desktop_.TaskbarButtonCreated(handle_);
                return 0;
            }
            break;
    }
    return DefWindowProcW(handle_, message, wparam, lparam);
}

// The notification code is checked besides the id, as a control may report more than clicks or
// ticks. Ids start at 1001, so a dialog-style IDOK (1) or IDCANCEL (2) falls through to the
// default and does nothing.
void MainWindow::OnCommand(int id, int code) {
    switch (id) {
        case kSelectAllId:
            if (code == BN_CLICKED) {
                areas_.SelectAllChanged();
            }
            break;
        case kAreaListId:
            if (code == AreaList::kTickChanged) {
                areas_.AreaChanged();
            }
            break;
        case kStartButtonId:
            if (code == BN_CLICKED) {
                model_.StartClicked();
            }
            break;
        case kCancelButtonId:
            if (code == BN_CLICKED) {
                model_.CancelClicked();
            }
            break;
        default:
            break;
    }
}

// As a dialog does: the focus comes back to the control that had it.
void MainWindow::OnActivate(bool active) {
    // The focus is still on the control when the window is told that it is losing activation, so
    // it can be noted here.
    if (!active) {
        focus_ = GetFocus();
        return;
    }
    // Nothing may have been noted yet, the control may have been disabled since, or the focus may
    // have been on the window itself, which IsChild rejects. The tick box then takes the focus, or
    // the cancel button when the tick box is disabled.
    if (focus_ == nullptr || !IsWindowEnabled(focus_) || !IsChild(handle_, focus_)) {
        focus_ = IsWindowEnabled(select_all_box) ? select_all_box : cancel_button;
    }
    SetFocus(focus_);
}

// The labels and the tick box lie on the window's own background.
LRESULT MainWindow::OnControlColour(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The scale is read first because fonts and layout depend on it. Both label texts are set before
// LayOut, which hands them to SetLabel, and the fonts are made before it because SetLabel measures
// with them.
void MainWindow::BuildControls() {
    dpi_ = static_cast<int>(GetDpiForWindow(handle_));
    // Created in tab order.
    select_all_box = MakeControl(handle_, WC_BUTTONW, Widen(msg::kSelectAllCaption),
                                 WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kSelectAllId);
    area_list.Create(handle_, kAreaListId);
    for (const char* name : AreaNames) {
        area_list.Add(Widen(name).c_str());
    }
    // No input method while the list has the focus: typing there is for keys.
    ImmAssociateContextEx(area_list.Handle(), nullptr, 0);
    start_button = MakeControl(handle_, WC_BUTTONW, Widen(msg::kStartCaption),
                               WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, kStartButtonId);
    cancel_button =
        MakeControl(handle_, WC_BUTTONW, Widen(msg::kCancelButtonCaption),
                    WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, kCancelButtonId);
    area_label =
        MakeControl(handle_, WC_STATICW, L"", WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, kAreaLabelId);
    count_label =
        MakeControl(handle_, WC_STATICW, L"", WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, kCountLabelId);
    // Made without WS_VISIBLE, so it stays hidden until it is shown explicitly.
    progress_bar = MakeControl(handle_, PROGRESS_CLASSW, L"", 0, kProgressBarId);
    NameProgressBar();
    count_text_ = kTwoIdeographicSpaces;
    area_text_ = kTwoIdeographicSpaces;
    MakeFonts();
    LayOut();
    // The window's size was reckoned for the system's scale; its monitor's may differ.
    const SIZE size = OuterSize(dpi_);
    SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A progress bar shows no caption, so screen readers would name it after
// the status line before it, a count that changes.
void MainWindow::NameProgressBar() {
    // Needs COM set up on this thread. On failure the bar merely goes without this name, and
    // control_names_ stays empty, which the destructor checks before clearing.
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, control_names_.Receive()))) {
        control_names_->SetHwndPropStr(progress_bar, OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME,
                                       Widen(msg::kProgressBarName).c_str());
    }
}

// WM_SETFONT does not hand the font over: the controls only borrow the handles, so both font
// members must last as long as the controls use them.
void MainWindow::MakeFonts() {
    window_font_.Reset(MakeWindowFont(ui::kWindowFontHeight, dpi_));
    list_font_.Reset(MakeWindowFont(ui::kListFontHeight, dpi_));
    for (HWND control :
         {select_all_box, start_button, cancel_button, area_label, count_label, progress_bar}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_.Get()), TRUE);
    }
    SendMessageW(area_list.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(list_font_.Get()), TRUE);
}

void MainWindow::Place(HWND control, int left, int top, int width, int height) {
    SetWindowPos(control, nullptr, ui::Scale(left, dpi_), ui::Scale(top, dpi_),
                 ui::Scale(width, dpi_), ui::Scale(height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::LayOut() {
    area_list.SetDpi(dpi_);
    for (const auto& [control, rect] : {std::pair{select_all_box, ui::kSelectAllRect},
                                        {area_list.Handle(), ui::kAreaListRect},
                                        {start_button, ui::kStartButtonRect},
                                        {cancel_button, ui::kCancelButtonRect},
                                        {progress_bar, ui::kProgressBarRect}}) {
        Place(control, rect.left, rect.top, rect.width, rect.height);
    }
    // The labels are not in the table above because their width comes from their text. Setting the
    // stored text again measures it anew in the current font and scale.
    SetLabel(area_label, area_text_);
    SetLabel(count_label, count_text_);
}

// The label is as wide as its text and grows to the left: its right edge
// stays where the layout put it.
void MainWindow::SetLabel(HWND label, const std::wstring& text) {
    (label == count_label ? count_text_ : area_text_) = text;
    // The text is stored above so that LayOut can set it again after a change of scale; LayOut
    // passes the stored string itself, and assigning it to itself is harmless.
    SIZE extent{};
    {
        // Measured in the font the label is drawn with, since a fresh device context would hold
        // the system's default font.
        const ScopedWindowDc dc(label, window_font_.Get());
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &extent);
    }
    // What a longer text covered shows the background again.
    RECT before{};
    GetWindowRect(label, &before);
    // Turns the two corners, taken as two points, from screen to window coordinates, which
    // InvalidateRect below expects. The rectangle has to be read before the label moves.
    MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&before), 2);
    const int right = ui::Scale(ui::kLabelRightEdge, dpi_);
    const int top = ui::Scale(label == count_label ? ui::kCountLabelTop : ui::kAreaLabelTop, dpi_);
    SetWindowTextW(label, text.c_str());
    // With the right edge at 400, a text 120 wide starts at 280 and a later one 80 wide at 320;
    // the strip from 280 to 320 is then repainted by the call below.
    SetWindowPos(label, nullptr, right - extent.cx, top, extent.cx,
                 ui::Scale(ui::kLabelHeight, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(handle_, &before, TRUE);
}

// The new scale is stored first, as the fonts, positions and label widths are all reckoned from
// it.
void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    MakeFonts();
    LayOut();
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<std::string> MainWindow::TakeFailure() {
    // Hands the failure out once and clears it: a second call returns nullopt unless another
    // failure has been kept since.
    return std::exchange(failure_, std::nullopt);
}

}  // namespace palvenor::win32
