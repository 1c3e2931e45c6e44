// The rules of the area list and its select-all box, once for both windows:
// what a tick or the box changes, the ticks kept in the settings file
// (kst.ini, wherever DefaultSettingsPath finds it), and a failed save told
// once. Each window only draws, through AreaView.
#pragma once

#include <string>
#include <vector>

namespace palvenor::ui {

// What the rules ask of a window's list and box. The setters change what is
// shown without running the window's own handlers.
class AreaView {
public:
    virtual ~AreaView() = default;

    virtual int AreaCount() const = 0;
    virtual bool AreaTicked(int index) const = 0;
    virtual void SetAreaTicked(int index, bool ticked) = 0;
    virtual bool SelectAllTicked() const = 0;
    virtual void SetSelectAllTicked(bool ticked) = 0;
    // The list takes the keyboard focus.
    virtual void FocusAreaList() = 0;
    // The list's current row, scrolled into view.
    virtual void SelectArea(int index) = 0;
    // A line for whoever watches the program (its error output, a debugger);
    // never a box in the way of closing.
    virtual void ReportSettingsNotSaved(const std::string& line) = 0;
};

class AreaSelection {
public:
    explicit AreaSelection(AreaView& view) : view_(view) {}

    // The ticked areas, in list order.
    std::vector<int> Ticked() const;

    // The user changed the box (it shows its new state): every area follows.
    void SelectAllChanged();
    // The user changed an area's tick: the box shows whether all are ticked.
    void AreaChanged();

    // The ticks of the settings file, once the window is on screen; the
    // first ticked area (else the first area) is the list's current row.
    void Load();
    // The ticks into the settings file, when the window closes; a failure is
    // told once, and only when the settings file's folder is there.
    void Save();

private:
    bool AllTicked() const;

    AreaView& view_;
    bool save_failure_reported_ = false;
};

}  // namespace palvenor::ui
