/*
 * Plays the user's part in window tests: each request is appended to calls first, and questions
 * and save dialogs are then answered from the front of their queues. Tests fill the queues
 * beforehand and afterwards query the record through Messages, Count and Showed, which scan calls
 * in the order the requests came.
 */
#include "scripted_desktop.h"

#include <algorithm>

namespace palvenor::app::test {

using Kind = DesktopCall::Kind;

MsgAnswer ScriptedDesktop::ShowMessage(QWidget*, const MessageRequest& request) {
    calls.push_back({Kind::Message, request, {}, {}, {}, 0, 0});
    // Runs ahead of the Ok shortcut below, so plain notices reach it too, and the box is already
    // in calls by then.
    if (on_box) {
        on_box(request);
    }
    if (request.buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    // An exhausted script answers No, so the test does not stall, and the counter lets it notice
    // the unexpected question.
    if (answers.empty()) {
        ++unscripted;
        return MsgAnswer::No;
    }
    // The answer leaves the queue before meanwhile runs, so a question raised from inside it takes
    // the next answer, not this one again.
    Answer next = std::move(answers.front());
    answers.pop_front();
    if (next.meanwhile) {
        next.meanwhile();
    }
    return next.answer;
}

std::optional<QString> ScriptedDesktop::AskSavePath(QWidget*, const SaveRequest& request) {
    calls.push_back({Kind::SaveDialog, {}, request, {}, {}, 0, 0});
    if (save_paths.empty()) {
        return std::nullopt;
    }
    const QString path = save_paths.front();
    save_paths.pop_front();
    // Null and empty differ here: QString() cancels the dialog, while "" is handed back as a path.
    if (path.isNull()) {
        return std::nullopt;
    }
    return path;
}

void ScriptedDesktop::Beep() {
    calls.push_back({Kind::Beep, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::Alert(QWidget*) {
    calls.push_back({Kind::Alert, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::OpenFile(const QString& path) {
    calls.push_back({Kind::OpenFile, {}, {}, path, {}, 0, 0});
}
void ScriptedDesktop::SetBusyCursor() {
    calls.push_back({Kind::BusyCursor, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::RestoreCursor() {
    calls.push_back({Kind::RestoreCursor, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::SetTaskbarProgressState(TaskbarState state) {
    calls.push_back({Kind::TaskbarState, {}, {}, {}, state, 0, 0});
}
void ScriptedDesktop::SetTaskbarProgressValue(qint64 done, qint64 total) {
    calls.push_back({Kind::TaskbarValue, {}, {}, {}, {}, done, total});
}

std::vector<MessageRequest> ScriptedDesktop::Messages() const {
    std::vector<MessageRequest> shown;
    for (const DesktopCall& call : calls) {
        if (call.kind == Kind::Message) {
            shown.push_back(call.message);
        }
    }
    return shown;
}

int ScriptedDesktop::Count(Kind kind) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [kind](const DesktopCall& c) { return c.kind == kind; }));
}

bool ScriptedDesktop::Showed(const char* utf8_text) const {
    const QString text = QString::fromUtf8(utf8_text);
    const std::vector<MessageRequest> shown = Messages();
    return std::any_of(shown.begin(), shown.end(),
                       [&text](const MessageRequest& m) { return m.text == text; });
}

}  // namespace palvenor::app::test
