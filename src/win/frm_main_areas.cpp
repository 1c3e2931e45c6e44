// The area selection: the select-all box, the list's tick marks and their
// place in the settings file.
#include "core/config/paths.h"
#include "core/config/settings.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"
#include "core/text/wide_text.h"
#include "win/frm_main.h"

namespace palvenor::win {

bool TFrmMain::AllTicked() const {
    for (int i = 0; i < lstArea.Count(); ++i) {
        if (!lstArea.Ticked(i)) {
            return false;
        }
    }
    return true;
}

std::vector<int> TFrmMain::TickedAreas() {
    std::vector<int> ticked;
    for (int i = 0; i < lstArea.Count(); ++i) {
        if (lstArea.Ticked(i)) {
            ticked.push_back(i);
        }
    }
    return ticked;
}

// Also run from code, after the box has been ticked there.
void TFrmMain::chkAreaClick() {
    const bool ticked = SendMessageW(chkArea, BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (int i = 0; i < lstArea.Count(); ++i) {
        lstArea.SetTicked(i, ticked);
    }
    if (lstArea.Count() > 0) {
        SetFocus(lstArea.Handle());
    }
}

// Setting the box from code sends no click, so chkAreaClick stays out of it.
void TFrmMain::lstAreaClickCheck() {
    const bool all = AllTicked();
    if ((SendMessageW(chkArea, BM_GETCHECK, 0, 0) == BST_CHECKED) != all) {
        SendMessageW(chkArea, BM_SETCHECK, all ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void TFrmMain::WMLoadSettings() {
    LoadSettings();
}

void TFrmMain::LoadSettings() {
    const std::string path = DefaultSettingsPath();
    if (!FileExists(path)) {
        lstArea.Select(0);
        return;
    }
    int ticked = 0;
    int first = -1;
    for (int i : LoadAreaTicks(path)) {
        if (i >= lstArea.Count()) {
            break;
        }
        lstArea.SetTicked(i, true);
        first = ticked++ == 0 ? i : first;
    }
    if (ticked == lstArea.Count()) {
        // With its handler, as a click: the focus goes to the list.
        SendMessageW(chkArea, BM_SETCHECK, BST_CHECKED, 0);
        chkAreaClick();
    }
    lstArea.Select(ticked > 0 ? first : 0);
}

void TFrmMain::SaveSettings() {
    const std::string path = DefaultSettingsPath();
    const std::string folder = DirectoryOf(path);
    if (!IsDirectory(folder.empty() ? "." : folder)) {
        return;
    }
    if (SaveAreaTicks(path, TickedAreas()).ok() || FSaveFailureReported) {
        return;
    }
    // Never in the way of closing; a debugger or Wine's log shows it.
    FSaveFailureReported = true;
    OutputDebugStringW(Widen("palvenor: could not write the settings file " + path + "\n").c_str());
}

}  // namespace palvenor::win
