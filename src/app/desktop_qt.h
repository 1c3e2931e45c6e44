// The desktop as Qt and the session bus provide it.
#pragma once

#include "app/desktop.h"

namespace palvenor::app {

class QtDesktop : public Desktop {
public:
    MsgAnswer ShowMessage(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> AskSavePath(QWidget* parent, const SaveRequest& request) override;
    void Beep() override;
    void Alert(QWidget* window) override;
    void OpenFile(const QString& path) override;
    void SetBusyCursor() override;
    void RestoreCursor() override;
    bool TaskbarReady() override;
    void SetTaskbarProgressState(TaskbarState state) override;
    void SetTaskbarProgressValue(qint64 done, qint64 total) override;
};

}  // namespace palvenor::app
