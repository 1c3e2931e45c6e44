/*
 * Decides whether a control's text fits by comparing two sizes. MeasureControl reads the text by
 * message, has RoomOf turn window class and style into a Room, then has Extent measure the text
 * under that Room's wrapping and prefix rules with the control's font selected. A Room left at
 * kNone ends the work early, and the result then carries an empty kind and no sizes.
 */
#include "control_fit.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace palvenor::probe {

namespace {

enum class Layout { kNone, kButton, kCheck, kGroup, kLine, kWrapped };

struct Room {
    Layout layout = Layout::kNone;
    bool wraps = false;
    bool prefix = true;  // "&" marks the access key
    SIZE size{};
};

std::wstring ClassOf(HWND control) {
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    return name;
}

// MulDiv rounds to the nearest pixel: 17 at 120 dpi is 21.25 and gives 21.
int Scaled(int pixels_at_96, int dpi) {
    return MulDiv(pixels_at_96, dpi, 96);
}

// What a button leaves for its text: a push button its edges and focus
// frame on each side, a check box or radio button the box and a gap before
// the text, a group box the frame's corners either side of its title.
Room ButtonRoom(LONG style, SIZE client, int dpi) {
    Room room;
    room.wraps = (style & BS_MULTILINE) != 0;
    // Button types are values within the mask, not separate flags, so they are compared whole.
    switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_AUTORADIOBUTTON:
            room.layout = Layout::kCheck;
            room.size = {client.cx - Scaled(13 + 4, dpi), client.cy};
            return room;
        case BS_GROUPBOX:
            room.layout = Layout::kGroup;
            // A group box title is measured as one line even when BS_MULTILINE is set.
            room.wraps = false;
            room.size = {client.cx - 2 * Scaled(8, dpi), client.cy};
            return room;
        case BS_OWNERDRAW:
            return room;
        default: {
            // Taken off both sides: at 96 dpi a 75x23 button leaves 69x17.
            const int margin = Scaled(3, dpi);
            room.layout = Layout::kButton;
            room.size = {client.cx - 2 * margin, client.cy - 2 * margin};
            return room;
        }
    }
}

// Statics that draw a picture or a frame have no text to fit; those that
// end in an ellipsis shorten their text on purpose.
Room StaticRoom(LONG style, SIZE client) {
    Room room;
    room.prefix = (style & SS_NOPREFIX) == 0;
    room.size = client;
    // Must come before the type switch: the ellipsis bits lie outside SS_TYPEMASK, so a shortened
    // SS_LEFT static would otherwise be measured as wrapped text.
    if ((style & SS_ELLIPSISMASK) != 0) {
        return room;
    }
    switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            room.layout = Layout::kWrapped;
            room.wraps = true;
            return room;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP:
            room.layout = Layout::kLine;
            return room;
        default:
            return room;
    }
}

Room RoomOf(HWND control, int dpi) {
    RECT client{};
    GetClientRect(control, &client);
    const SIZE size{client.right, client.bottom};
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const std::wstring window_class = ClassOf(control);
    // Window class names ignore case, so the comparison does too.
    if (_wcsicmp(window_class.c_str(), L"Button") == 0) {
        return ButtonRoom(style, size, dpi);
    }
    if (_wcsicmp(window_class.c_str(), L"Static") == 0) {
        return StaticRoom(style, size);
    }
    return Room{};
}

const wchar_t* KindName(Layout layout) {
    switch (layout) {
        case Layout::kButton:
            return L"button";
        case Layout::kCheck:
            return L"check";
        case Layout::kGroup:
            return L"group";
        case Layout::kLine:
            return L"line";
        case Layout::kWrapped:
            return L"wrapped";
        case Layout::kNone:
            break;
    }
    return L"";
}

// The text's extent in the DC's font: one line with GetTextExtentPoint32W,
// wrapped text as DrawTextW breaks it at the room's width (its width grows
// when a word alone is wider).
SIZE Extent(HDC dc, const std::wstring& text, const Room& room) {
    if (!room.wraps) {
        // GetTextExtentPoint32W would count "&" as a visible character, while DrawTextW below
        // handles prefixes itself.
        const std::wstring shown = room.prefix ? WithoutPrefix(text) : text;
        SIZE size{};
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        return size;
    }
    // Margins can bring the room to zero or below, so the wrapping width is held at 1 or more. The
    // height starts at 0 and DT_CALCRECT fills it in without drawing.
    RECT rect{0, 0, std::max<LONG>(room.size.cx, 1), 0};
    const UINT flags =
        DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (room.prefix ? 0U : UINT{DT_NOPREFIX});
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

std::wstring ControlText(HWND control) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) ==
            0 ||
        length == 0) {
        return L"";
    }
    // WM_GETTEXT counts the terminator in its buffer size, WM_GETTEXTLENGTH does not.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    // Cuts off the terminator and any unused tail, since the reported length may exceed what was
    // copied.
    text.resize(std::min<size_t>(copied, length));
    return text;
}

bool HasHalfWidthKana(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(),
                       [](wchar_t c) { return c >= 0xFF61 && c <= 0xFF9F; });
}

std::wstring WithoutPrefix(const std::wstring& text) {
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and keeps what follows: "&Next" gives "Next", "A&&B" gives "A&B". A
        // lone "&" at the end stays.
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

ControlFit MeasureControl(HWND control) {
    ControlFit fit;
    fit.control = control;
    const std::wstring text = ControlText(control);
    if (text.empty()) {
        return fit;
    }
    const HDC dc = GetDC(control);
    const Room room = RoomOf(control, GetDeviceCaps(dc, LOGPIXELSX));
    // Copying one less than the array keeps the last zero as terminator; "wrapped" fills the other
    // seven places exactly.
    wcsncpy(fit.kind, KindName(room.layout), std::size(fit.kind) - 1);
    if (room.layout != Layout::kNone) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        // WM_GETFONT returns null for a control that uses the system font.
        const HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
        fit.font_unusable = old == nullptr;
        fit.needed = Extent(dc, text, room);
        fit.room = room.size;
        // An exact fit is not clipped; one pixel over in either direction is.
        fit.clipped = fit.needed.cx > room.size.cx || fit.needed.cy > room.size.cy;
        // The control's font must leave the DC before the DC is released.
        if (old != nullptr) {
            SelectObject(dc, old);
        }
    }
    ReleaseDC(control, dc);
    return fit;
}

}  // namespace palvenor::probe
