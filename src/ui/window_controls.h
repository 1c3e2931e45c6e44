// The controls of the main window as the run model drives them. Each window
// toolkit implements it over its own widgets.
#pragma once

#include <string>
#include <vector>

#include "ui/desktop.h"

namespace palvenor::ui {

class WindowControls {
public:
    virtual ~WindowControls() = default;

    virtual WindowHandle Handle() = 0;
    // The ticked areas' indexes, in list order.
    virtual std::vector<int> TickedAreas() = 0;

    // The area list and its select-all box together.
    virtual void SetSelectionEnabled(bool enabled) = 0;
    virtual void SetStartEnabled(bool enabled) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;

    // The two right-aligned status lines: the count line (count_label) and the
    // area line above it (area_label). UTF-8.
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetStatus2(const std::string& text) = 0;
    // The count line in the system's window-text colour.
    virtual void ResetStatusColour() = 0;

    // The bar: position 0, range 0..maximum, step 1.
    virtual void SetProgressRange(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void SetProgressVisible(bool visible) = 0;

    // Draws the window at once, before the next event.
    virtual void RepaintNow() = 0;
    // Keeps the tick marks for the next start.
    virtual void SaveSettings() = 0;
    // Ends the application's event loop; the window goes without a further
    // close request.
    virtual void EndEventLoop() = 0;
};

}  // namespace palvenor::ui
