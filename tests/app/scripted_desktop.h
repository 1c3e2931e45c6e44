// A desktop that records every request the window makes and answers each
// question and save dialog from a script, so a test plays the user.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/desktop.h"

namespace palvenor::app::test {

struct DesktopCall {
    enum class Kind {
        Message,
        SaveDialog,
        Beep,
        Alert,
        OpenFile,
        BusyCursor,
        RestoreCursor,
        TaskbarState,
        TaskbarValue
    };
    Kind kind;
    MessageRequest message;  // Message
    SaveRequest save;        // SaveDialog
    QString path;            // OpenFile
    TaskbarState state = TaskbarState::None;
    qint64 done = 0;  // TaskbarValue
    qint64 total = 0;
};

class ScriptedDesktop : public Desktop {
public:
    // The user's answer to the next question. `meanwhile` runs while the box
    // is open, before the answer is given: what a real modal box lets happen.
    struct Answer {
        MsgAnswer answer;
        std::function<void()> meanwhile;
    };

    std::deque<Answer> answers;
    // Runs for every box as it is shown, before any answer: to look at the
    // window while the box is open.
    std::function<void(const MessageRequest&)> on_box;
    // Paths picked in the save dialog, in order; a null QString cancels it.
    std::deque<QString> save_paths;
    bool taskbar_ready = false;

    std::vector<DesktopCall> calls;
    // Questions asked with no answer left in the script.
    int unscripted = 0;

    MsgAnswer ShowMessage(QWidget* parent, const MessageRequest& request) override;
    std::optional<QString> AskSavePath(QWidget* parent, const SaveRequest& request) override;
    void Beep() override;
    void Alert(QWidget* window) override;
    void OpenFile(const QString& path) override;
    void SetBusyCursor() override;
    void RestoreCursor() override;
    bool TaskbarReady() override { return taskbar_ready; }
    void SetTaskbarProgressState(TaskbarState state) override;
    void SetTaskbarProgressValue(qint64 done, qint64 total) override;

    std::vector<MessageRequest> Messages() const;
    int Count(DesktopCall::Kind kind) const;
    // True when a box with this text was shown.
    bool Showed(const char* utf8_text) const;
};

}  // namespace palvenor::app::test
