// The area list: a list box whose fixed-height rows each draw their own tick
// box. A click on the box or the space bar ticks or unticks the row; the
// parent then gets WM_COMMAND with kTickChanged. Ticks set from code send
// the parent nothing. Every tick change is told to accessibility clients,
// which read the rows through AreaListAccessible.
#pragma once

#include <windows.h>

namespace palvenor::win32 {

class AreaList {
public:
    // The notification code of a tick the user changed.
    static constexpr WORD kTickChanged = 0x100;

    // Creates the list, empty, as a child of parent.
    void Create(HWND parent, int id);
    HWND Handle() const { return list_; }

    void Add(const wchar_t* text);
    int Count() const;
    bool Ticked(int index) const;
    // The tick of a row of the list window, for whoever holds only its handle.
    static bool TickedAt(HWND list, int index);
    void SetTicked(int index, bool ticked);
    // Makes the row the current, highlighted one and scrolls it into view.
    void Select(int index);

    // Row height, tick box and margins for the monitor's scale.
    void SetDpi(int dpi);
    int RowHeight() const;
    // The parent's WM_DRAWITEM for the list.
    void Draw(const DRAWITEMSTRUCT& item) const;

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR id, DWORD_PTR self);
    bool OnTickBox(int x) const;
    void Toggle(int index);

    HWND list_ = nullptr;
    int dpi_ = 96;
};

}  // namespace palvenor::win32
