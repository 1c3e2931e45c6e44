// The desktop as Qt and the session bus provide it.
#pragma once

#include "ui/desktop.h"

namespace palvenor::app {

// Adds no fields, so calls that belong together, such as SetBusyCursor and RestoreCursor, must be
// paired by the caller. Each method is marked override, so a signature changed in ui::Desktop
// alone stops the build here.
class QtDesktop : public ui::Desktop {
public:
    ui::MsgAnswer ShowMessage(ui::WindowHandle parent, const ui::MessageRequest& request) override;
    std::optional<std::string> AskSavePath(ui::WindowHandle parent,
                                           const ui::SaveRequest& request) override;
    void Beep() override;
    void Alert(ui::WindowHandle window) override;
    void OpenFile(const std::string& path) override;
    void SetBusyCursor() override;
    void RestoreCursor() override;
    bool TaskbarReady() override;
    void SetTaskbarProgressState(ui::TaskbarState state) override;
    void SetTaskbarProgressValue(std::int64_t done, std::int64_t total) override;
};

}  // namespace palvenor::app
