/*
 * Keeps each row's tick in the list box's own item data, 1 for ticked and 0 for not, so the window
 * handle alone is enough to read it. Mouse and keyboard input reaches ListProc, a subclass
 * procedure, which passes it to Toggle; that changes the tick through SetTicked and then tells the
 * parent. SetTicked invalidates the row, and the parent's WM_DRAWITEM leads back to Draw, which
 * reads the tick again.
 */
#include "win32/area_list.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "ui/window_layout.h"
#include "win32/area_list_accessible.h"

namespace palvenor::win32 {
namespace {

// Design pixels at 96 dots per inch; they go through ui::Scale before use.
constexpr int kBoxSize = 13;
constexpr int kBoxMargin = 2;
constexpr int kTextGap = 4;
constexpr UINT_PTR kSubclassId = 1;

// The themed tick box when visual styles are on; the classic one otherwise.
void DrawTickBox(HWND list, HDC dc, RECT box, bool ticked, bool enabled) {
    if (HTHEME theme = OpenThemeData(list, L"BUTTON")) {
        const int state = ticked ? (enabled ? CBS_CHECKEDNORMAL : CBS_CHECKEDDISABLED)
                                 : (enabled ? CBS_UNCHECKEDNORMAL : CBS_UNCHECKEDDISABLED);
        DrawThemeBackground(theme, dc, BP_CHECKBOX, state, &box, nullptr);
        CloseThemeData(theme);
        return;
    }
    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
    state |= ticked ? DFCS_CHECKED : 0;
    state |= enabled ? 0 : DFCS_INACTIVE;
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
}

}  // namespace

void AreaList::Create(HWND parent, int id) {
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTBOXW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED |
                                LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
    // The subclass holds this object's address, so the AreaList must neither move nor go away
    // while the list window exists.
    SetWindowSubclass(list_, &AreaList::ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void AreaList::Add(const wchar_t* text) {
    const LRESULT index = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), 0);
}

int AreaList::Count() const {
    return static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
}

bool AreaList::Ticked(int index) const {
    return TickedAt(list_, index);
}

bool AreaList::TickedAt(HWND list, int index) {
    // An index out of range yields LB_ERR, which is not 1 and so reads as unticked.
    return SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0) == 1;
}

void AreaList::SetTicked(int index, bool ticked) {
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), ticked ? 1 : 0);
    RECT row;
    if (SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&row)) != LB_ERR) {
        // No erase is asked for, as Draw fills the whole row itself; this avoids flicker.
        InvalidateRect(list_, &row, FALSE);
    }
    // Child ids of accessible objects start at 1, since 0 stands for the list itself: row 0 is
    // reported as 1.
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, list_, OBJID_CLIENT, index + 1);
}

void AreaList::Select(int index) {
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AreaList::SetDpi(int dpi) {
    // Kept even before the list exists, so that RowHeight and Draw use the right scale later.
    dpi_ = dpi;
    if (list_ != nullptr) {
        SendMessageW(list_, LB_SETITEMHEIGHT, 0, RowHeight());
    }
}

int AreaList::RowHeight() const {
    return ui::Scale(ui::kAreaRowHeight, dpi_);
}

void AreaList::Draw(const DRAWITEMSTRUCT& item) const {
    // An item of -1 means that the list is empty and there is no row to draw.
    if (item.itemID == static_cast<UINT>(-1)) {
        return;
    }
    const int index = static_cast<int>(item.itemID);
    const bool enabled = IsWindowEnabled(list_) != FALSE;
    // A disabled list shows no highlight, only grey text.
    const bool selected = (item.itemState & ODS_SELECTED) != 0 && enabled;
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));

    const int box_size = ui::Scale(kBoxSize, dpi_);
    const int box_left = item.rcItem.left + ui::Scale(kBoxMargin, dpi_);
    // Centred in the row: a 13-pixel box in a 16-pixel row gets 1 pixel above it and 2 below.
    const int box_top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - box_size) / 2;
    DrawTickBox(list_, dc, {box_left, box_top, box_left + box_size, box_top + box_size},
                Ticked(index), enabled);

    RECT text = item.rcItem;
    text.left = box_left + box_size + ui::Scale(kTextGap, dpi_);
    wchar_t name[64] = {};
    // LB_GETTEXT takes no buffer size, so the length is checked first: 63 characters and the NUL
    // just fit.
    if (SendMessageW(list_, LB_GETTEXTLEN, item.itemID, 0) < 64) {
        SendMessageW(list_, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(name));
    }
    SIZE extent{};
    GetTextExtentPoint32W(dc, name, lstrlenW(name), &extent);
    RECT highlight = text;
    // The highlight covers the name plus 4 design pixels, 2 of them before the text, which is
    // moved in by 2 below; it is cut off at the row's right edge.
    highlight.right = std::min<LONG>(text.right, text.left + extent.cx + ui::Scale(4, dpi_));
    if (selected) {
        FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled   ? COLOR_GRAYTEXT
                                 : selected ? COLOR_HIGHLIGHTTEXT
                                            : COLOR_WINDOWTEXT));
    text.left += ui::Scale(2, dpi_);
    DrawTextW(dc, name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
        DrawFocusRect(dc, &highlight);
    }
}

// The box's reach runs from the list's left edge through half the gap before the text: 2 + 13 + 2
// = 17 design pixels.
bool AreaList::OnTickBox(int x) const {
    return x < ui::Scale(kBoxMargin + kBoxSize + kTextGap / 2, dpi_);
}

void AreaList::Toggle(int index) {
    // Also covers the space bar in an empty list, where no index is below a count of 0.
    if (index < 0 || index >= Count()) {
        return;
    }
    SetTicked(index, !Ticked(index));
    // Sent after the tick is stored, so a handler that reads the ticks sees the new state.
    SendMessageW(GetParent(list_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list_), kTickChanged),
                 reinterpret_cast<LPARAM>(list_));
}

LRESULT CALLBACK AreaList::ListProc(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR self) {
    auto& area_list = *reinterpret_cast<AreaList*>(self);
    switch (message) {
        case WM_LBUTTONDOWN:
        // The second of two quick clicks arrives as a double click; without this case it would not
        // change the tick.
        case WM_LBUTTONDBLCLK: {
            // The row is selected first, as by any click; a click on its box
            // also ticks it.
            const LRESULT result = DefSubclassProc(list, message, wparam, lparam);
            const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lparam);
            // The low word of hit is the nearest row even for a point outside, which a non-zero
            // high word marks. The x coordinate is signed, hence the cast to short.
            if (HIWORD(hit) == 0 && area_list.OnTickBox(static_cast<short>(LOWORD(lparam)))) {
                area_list.Toggle(LOWORD(hit));
            }
            return result;
        }
        case WM_CHAR:
            if (wparam == L' ') {
                area_list.Toggle(static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0)));
                // Not passed on, so the list box does not also take the space as a character to
                // search its rows for.
                return 0;
            }
            break;
        case WM_GETOBJECT:
            if (static_cast<LONG>(lparam) == static_cast<LONG>(OBJID_CLIENT)) {
                if (const LRESULT answer = AreaListAccessible::Answer(list, wparam); answer != 0) {
                    return answer;
                }
            }
            break;
        case WM_NCDESTROY:
            // The subclass must come off before the window is gone; the message still goes on to
            // the list box for its own clean-up.
            RemoveWindowSubclass(list, &AreaList::ListProc, kSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(list, message, wparam, lparam);
}

}  // namespace palvenor::win32
