// What installer_fit_hook.dll hands back to installer_probe: the measures of
// the visible controls of one window, taken inside the installer's process,
// in a named shared block the probe makes before it asks.
#pragma once

#include "control_fit.h"

namespace palvenor::probe {

inline constexpr wchar_t kFitReportName[] = L"Local\\PalvenorInstallerFit";
// Sent to the window to be measured; the hook answers it before the window does.
inline constexpr wchar_t kMeasureMessage[] = L"PalvenorInstallerMeasure";
inline constexpr int kMaxControls = 256;

struct FitReport {
    int count = -1;  // stays -1 when the hook never ran
    ControlFit controls[kMaxControls];
};

}  // namespace palvenor::probe
