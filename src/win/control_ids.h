// The main window's class name and control identifiers: the second copy
// looks for the class, and the tests' probe for both.
#pragma once

namespace palvenor::win {

inline constexpr wchar_t kWindowClass[] = L"TFrmMain";

enum ControlId : int {
    kChkAreaId = 1001,
    kLstAreaId,
    kBtnActionId,
    kBtnCancelId,
    kLblStatus2Id,
    kLblStatusId,
    kPrgBarId,
};

}  // namespace palvenor::win
