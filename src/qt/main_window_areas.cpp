// The area list and its select-all box as the shared area rules see them
// (ui/area_selection.h): setting a tick or the box from code runs no handler.
#include <QCheckBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <cstdio>

#include "qt/main_window.h"

namespace palvenor::qt {

std::vector<int> MainWindow::TickedAreas() {
    return areas_.Ticked();
}

void MainWindow::SaveSettings() {
    areas_.Save();
}

void MainWindow::LoadSettings() {
    areas_.Load();
}

int MainWindow::AreaCount() const {
    return area_list->count();
}

bool MainWindow::AreaTicked(int index) const {
    return area_list->item(index)->checkState() == Qt::Checked;
}

void MainWindow::SetAreaTicked(int index, bool ticked) {
    const QSignalBlocker from_code(area_list);
    area_list->item(index)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool MainWindow::SelectAllTicked() const {
    return select_all_box->isChecked();
}

void MainWindow::SetSelectAllTicked(bool ticked) {
    const QSignalBlocker from_code(select_all_box);
    select_all_box->setChecked(ticked);
}

void MainWindow::FocusAreaList() {
    area_list->setFocus();
}

void MainWindow::SelectArea(int index) {
    area_list->setCurrentRow(index);
    area_list->scrollToItem(area_list->item(index));
}

// The user learns of it where the program was started.
void MainWindow::ReportSettingsNotSaved(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

}  // namespace palvenor::qt
