// The main window's class name and control identifiers: the second copy
// looks for the class, and the tests' probe for both.
#pragma once

namespace palvenor::win32 {

// The class name other copies, older ones included, find the window by.
inline constexpr wchar_t kWindowClass[] = L"TFrmMain";

enum ControlId : int {
    kSelectAllId = 1001,
    kAreaListId,
    kStartButtonId,
    kCancelButtonId,
    kAreaLabelId,
    kCountLabelId,
    kProgressBarId,
};

}  // namespace palvenor::win32
