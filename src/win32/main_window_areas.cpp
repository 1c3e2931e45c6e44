// The area list and its select-all box as the shared area rules see them
// (ui/area_selection.h). Setting either from code sends no notification, so
// no handler runs.
#include "core/text/wide_text.h"
#include "win32/main_window.h"

namespace palvenor::win32 {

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
    return area_list.Count();
}

bool MainWindow::AreaTicked(int index) const {
    return area_list.Ticked(index);
}

void MainWindow::SetAreaTicked(int index, bool ticked) {
    area_list.SetTicked(index, ticked);
}

bool MainWindow::SelectAllTicked() const {
    return SendMessageW(select_all_box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetSelectAllTicked(bool ticked) {
    SendMessageW(select_all_box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::FocusAreaList() {
    SetFocus(area_list.Handle());
}

void MainWindow::SelectArea(int index) {
    area_list.Select(index);
}

// A debugger or Wine's log shows it.
void MainWindow::ReportSettingsNotSaved(const std::string& line) {
    OutputDebugStringW(Widen(line).c_str());
}

}  // namespace palvenor::win32
