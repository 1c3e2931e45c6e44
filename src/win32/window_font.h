// The window's typeface at a monitor's scale: the one place that names it,
// for the window and for the programs that measure texts in it.
#pragma once

#include <windows.h>

#include "ui/window_layout.h"

namespace palvenor::win32 {

// A proportional Japanese gothic face, pixel_height at 96 dpi, scaled to dpi.
inline HFONT MakeWindowFont(int pixel_height, int dpi) {
    return CreateFontW(-ui::Scale(pixel_height, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"ＭＳ Ｐゴシック");
}

}  // namespace palvenor::win32
