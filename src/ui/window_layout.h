// Where every control of the main window sits, in pixels at 96 dots per inch,
// and how that design grows with the monitor's scale: one table both windows
// are laid out from. The Win32 window lays itself out anew from it whenever
// its monitor's scale changes; Qt scales the whole window itself.
#pragma once

namespace palvenor::ui {

inline constexpr int kDesignDpi = 96;

struct DesignRect {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kClientWidth = 327;
inline constexpr int kClientHeight = 235;

inline constexpr DesignRect kSelectAllRect{11, 10, 130, 17};
inline constexpr DesignRect kAreaListRect{8, 30, 165, 197};
inline constexpr DesignRect kStartButtonRect{180, 30, 140, 32};
inline constexpr DesignRect kCancelButtonRect{180, 64, 140, 32};
inline constexpr DesignRect kProgressBarRect{178, 212, 143, 15};
// The status lines grow to the left from this edge: the area line above,
// the count line below; their tops and height.
inline constexpr int kLabelRightEdge = 319;
inline constexpr int kAreaLabelTop = 185;
inline constexpr int kCountLabelTop = 199;
inline constexpr int kLabelHeight = 12;

// Character heights in pixels: the window's own font and the list's.
inline constexpr int kWindowFontHeight = 12;
inline constexpr int kListFontHeight = 13;
inline constexpr int kAreaRowHeight = 16;

// A design length at the given scale. Truncated, so that 150 % makes the
// 327 × 235 client area 490 × 352.
constexpr int Scale(int design, int dpi) {
    return design * dpi / kDesignDpi;
}

}  // namespace palvenor::ui
