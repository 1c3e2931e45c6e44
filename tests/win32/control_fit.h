// Whether a control shows its whole text: the text is measured in the
// control's own font (WM_GETFONT) the way the control draws it, on one line
// or wrapped to its width, and held against the room the control leaves for
// it. A font belongs to the process that made it, so MeasureControl runs in
// the installer's process (installer_fit_hook.dll); the texts can be read
// from anywhere.
#pragma once

#include <windows.h>

#include <string>

namespace palvenor::probe {

struct ControlFit {
    HWND control = nullptr;
    wchar_t kind[8] = {};  // "button", "check", "group", "line", "wrapped"; empty: not measured
    SIZE needed{};         // the text's extent
    SIZE room{};           // what the control leaves for it
    bool clipped = false;
    bool font_unusable = false;  // the control's font could not be chosen into a DC
};

ControlFit MeasureControl(HWND control);
std::wstring ControlText(HWND control);
// Half-width katakana reads to Japanese users as a relic of old systems.
bool HasHalfWidthKana(const std::wstring& text);
// The text as drawn: "&&" shows one ampersand, "&x" an underlined x.
std::wstring WithoutPrefix(const std::wstring& text);

}  // namespace palvenor::probe
