// Where every control of the main window sits, in pixels at 96 dots per inch,
// and how that design grows with the monitor's scale. The window is laid out
// anew from this table whenever its monitor's scale changes.
#pragma once

namespace palvenor::win {

inline constexpr int kDesignDpi = 96;

struct DesignRect {
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kClientWidth = 327;
inline constexpr int kClientHeight = 235;

inline constexpr DesignRect kChkAreaRect{11, 10, 130, 17};
inline constexpr DesignRect kLstAreaRect{8, 30, 165, 197};
inline constexpr DesignRect kBtnActionRect{180, 30, 140, 32};
inline constexpr DesignRect kBtnCancelRect{180, 64, 140, 32};
inline constexpr DesignRect kPrgBarRect{178, 212, 143, 15};
// The status lines grow to the left from this edge; their tops and height.
inline constexpr int kLabelRightEdge = 319;
inline constexpr int kStatus2Top = 185;
inline constexpr int kStatusTop = 199;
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

}  // namespace palvenor::win
