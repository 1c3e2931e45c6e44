/*
 * Works on the ticks through view_, which holds them; the class itself keeps only whether a failed
 * save was reported. Load puts the stored ticks into the list. After that a change passes from the
 * box to the rows or back, and Save writes what Ticked reads from the view.
 */
#include "ui/area_selection.h"

#include "core/config/paths.h"
#include "core/config/settings.h"
#include "core/system/file_names.h"
#include "core/system/file_system.h"

namespace palvenor::ui {

std::vector<int> AreaSelection::Ticked() const {
    std::vector<int> ticked;
    for (int i = 0; i < view_.AreaCount(); ++i) {
        if (view_.AreaTicked(i)) {
            ticked.push_back(i);
        }
    }
    return ticked;
}

bool AreaSelection::AllTicked() const {
    for (int i = 0; i < view_.AreaCount(); ++i) {
        if (!view_.AreaTicked(i)) {
            return false;
        }
    }
    return true;
}

void AreaSelection::SelectAllChanged() {
    const bool ticked = view_.SelectAllTicked();
    for (int i = 0; i < view_.AreaCount(); ++i) {
        view_.SetAreaTicked(i, ticked);
    }
    if (view_.AreaCount() > 0) {
        view_.FocusAreaList();
    }
}

void AreaSelection::AreaChanged() {
    const bool all = AllTicked();
    if (view_.SelectAllTicked() != all) {
        view_.SetSelectAllTicked(all);
    }
}

void AreaSelection::Load() {
    const std::string path = DefaultSettingsPath();
    if (!FileExists(path)) {
        view_.SelectArea(0);
        return;
    }
    int ticked = 0;
    int first = -1;
    for (int i : LoadAreaTicks(path)) {
        if (i >= view_.AreaCount()) {
            break;
        }
        view_.SetAreaTicked(i, true);
        // The old count is tested, so only the first tick sets first: with ticks 2 and 5, first
        // stays 2 and ticked ends at 2.
        first = ticked++ == 0 ? i : first;
    }
    if (ticked == view_.AreaCount()) {
        // As a click on the box: the focus goes to the list.
        view_.SetSelectAllTicked(true);
        SelectAllChanged();
    }
    view_.SelectArea(ticked > 0 ? first : 0);
}

void AreaSelection::Save() {
    const std::string path = DefaultSettingsPath();
    const std::string folder = DirectoryOf(path);
    // A path without a folder part is tested as the current directory.
    if (!IsDirectory(folder.empty() ? "." : folder)) {
        return;
    }
    // The write comes first in the test, so an earlier failure silences the report but not the
    // attempt.
    if (SaveAreaTicks(path, Ticked()).ok() || save_failure_reported_) {
        return;
    }
    save_failure_reported_ = true;
    view_.ReportSettingsNotSaved("palvenor: could not write the settings file " + path + "\n");
}

}  // namespace palvenor::ui
