// The area selection: the select-all box, the list's tick marks and their
// place in the settings file.
#include <QCheckBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <cstdio>

#include "app/frm_main.h"
#include "core/config/paths.h"
#include "core/config/settings.h"
#include "core/system/file_names.h"

namespace palvenor::app {
namespace {

bool AllTicked(const QListWidget* list) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() != Qt::Checked) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<int> TFrmMain::TickedAreas() {
    std::vector<int> ticked;
    for (int i = 0; i < lstArea->count(); ++i) {
        if (lstArea->item(i)->checkState() == Qt::Checked) {
            ticked.push_back(i);
        }
    }
    return ticked;
}

void TFrmMain::chkAreaClick() {
    const QSignalBlocker from_code(lstArea);
    for (int i = 0; i < lstArea->count(); ++i) {
        lstArea->item(i)->setCheckState(chkArea->isChecked() ? Qt::Checked : Qt::Unchecked);
    }
    if (lstArea->count() > 0) {
        lstArea->setFocus();
    }
}

void TFrmMain::lstAreaClickCheck() {
    const bool all = AllTicked(lstArea);
    if (chkArea->isChecked() == all) {
        return;
    }
    // Without the box's handler: it would set every item to the box's state.
    const QSignalBlocker detached(chkArea);
    chkArea->setChecked(all);
}

void TFrmMain::SelectItem(int index) {
    lstArea->setCurrentRow(index);
    lstArea->scrollToItem(lstArea->item(index));
}

void TFrmMain::LoadSettings() {
    const std::string path = DefaultSettingsPath();
    if (!FileExists(path)) {
        SelectItem(0);
        return;
    }
    int ticked = 0;
    int first = -1;
    {
        const QSignalBlocker from_code(lstArea);
        for (int i : LoadAreaTicks(path)) {
            if (i >= lstArea->count()) {
                break;
            }
            lstArea->item(i)->setCheckState(Qt::Checked);
            first = ticked++ == 0 ? i : first;
        }
    }
    if (ticked == lstArea->count()) {
        chkArea->setChecked(true);  // with its handler: the focus goes to the list
    }
    SelectItem(ticked > 0 ? first : 0);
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
    // Never in the way of closing; the user learns of it where the program was started.
    FSaveFailureReported = true;
    std::fprintf(stderr, "palvenor: could not write the settings file %s\n", path.c_str());
}

}  // namespace palvenor::app
