// The desktop as Qt and the session bus provide it.
#pragma once

#include <QPointer>
#include <vector>

#include "ui/desktop.h"

class QMessageBox;

namespace palvenor::qt {

// Uses Qt widgets, so its methods belong on the GUI thread. The only state it keeps is the stack
// of open message boxes.
class QtDesktop : public ui::Desktop {
public:
    ui::MsgAnswer ShowMessage(ui::WindowHandle parent, const ui::MessageRequest& request) override;
    // Answers only the innermost open box, and does nothing when none is open.
    void DismissMessage() override;
    // Gives nullopt when the user cancels, as AskText does.
    std::optional<ui::SaveChoice> AskSavePath(ui::WindowHandle parent,
                                              const ui::SaveRequest& request) override;
    std::optional<std::string> AskText(ui::WindowHandle parent,
                                       const ui::TextRequest& request) override;
    void Beep() override;
    void Alert(ui::WindowHandle window) override;
    // Blocks until the opener exits or its time is up; false means that the file could not be
    // handed over.
    bool OpenFile(const std::string& path) override;
    void SetBusyCursor() override;
    void RestoreCursor() override;
    bool TaskbarReady() override;
    void SetTaskbarProgressState(ui::TaskbarState state) override;
    void SetTaskbarProgressValue(std::int64_t done, std::int64_t total) override;

private:
    // The boxes open now, the innermost last.
    std::vector<QPointer<QMessageBox>> open_boxes_;
};

}  // namespace palvenor::qt
