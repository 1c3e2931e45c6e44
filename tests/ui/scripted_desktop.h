// A desktop that records every request the window makes and answers each
// question and save dialog from a script, so a test plays the user.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/desktop.h"

namespace palvenor::ui::test {

struct DesktopCall {
    enum class Kind {
        Message,
        Dismiss,
        SaveDialog,
        TextDialog,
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
    TextRequest text;        // TextDialog
    std::string path;        // OpenFile
    TaskbarState state = TaskbarState::None;
    std::int64_t done = 0;  // TaskbarValue
    std::int64_t total = 0;
};

// One press of a text dialog's button: OK after typing over the field (or
// with the field as it is), or Cancel. A text or nullopt converts to the
// first or the last.
struct TextAnswer {
    enum class Press { Ok, Cancel };
    Press press = Press::Cancel;
    std::optional<std::string> typed;  // nullopt: the field as it is

    TextAnswer(std::optional<std::string> text)
        : press(text ? Press::Ok : Press::Cancel), typed(std::move(text)) {}
    TextAnswer(const char* text) : press(Press::Ok), typed(text) {}
    TextAnswer(std::nullopt_t) {}
    static TextAnswer Accept() { return TextAnswer(Press::Ok); }

private:
    explicit TextAnswer(Press p) : press(p) {}
};

// A press of OK the dialog's check answered: what the field held, and the
// problem shown (nullopt: the dialog closed with the text).
struct TextRound {
    std::string field;
    std::optional<TextProblem> problem;

    bool operator==(const TextRound&) const = default;
};

// Readable failures in the tests' comparisons.
void PrintTo(const MessageRequest& request, std::ostream* os);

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
    // The user's presses in text dialogs, in order. A dialog whose check
    // finds a problem stays open for the next press, with the check's
    // replacement in its field; one with no press left is cancelled.
    std::deque<TextAnswer> texts;
    // Every press of OK in every text dialog, in order.
    std::vector<TextRound> text_rounds;
    // Paths picked in the save dialog, in order; nullopt cancels it.
    std::deque<std::optional<std::string>> save_paths;
    // Types picked in the save dialog's type list, in order, one for each
    // dialog not cancelled; with none left, the type it opened with stays.
    std::deque<FileForm> save_forms;
    bool taskbar_ready = false;
    // Whether a program takes the file the user asks to open.
    bool opener_found = true;

    std::vector<DesktopCall> calls;
    // Boxes open now; set when the innermost one was dismissed.
    int open_boxes = 0;
    bool dismissed = false;
    // Questions asked with no answer left in the script.
    int unscripted = 0;

    // A question taken away while open answers No, whatever the script says.
    MsgAnswer ShowMessage(WindowHandle parent, const MessageRequest& request) override;
    void DismissMessage() override;
    std::optional<SaveChoice> AskSavePath(WindowHandle parent, const SaveRequest& request) override;
    std::optional<std::string> AskText(WindowHandle parent, const TextRequest& request) override;
    void Beep() override;
    void Alert(WindowHandle window) override;
    bool OpenFile(const std::string& path) override;
    void SetBusyCursor() override;
    void RestoreCursor() override;
    bool TaskbarReady() override { return taskbar_ready; }
    void SetTaskbarProgressState(TaskbarState state) override;
    void SetTaskbarProgressValue(std::int64_t done, std::int64_t total) override;

    std::vector<MessageRequest> Messages() const;
    std::vector<DesktopCall::Kind> Kinds() const;
    int Count(DesktopCall::Kind kind) const;
    // True when a box with this text was shown.
    bool Showed(const std::string& text) const;
};

}  // namespace palvenor::ui::test
