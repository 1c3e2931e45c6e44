/*
 * Plays the user for code that talks to a Desktop. Each request handled here is first appended to
 * calls, so the log keeps the order in which things were asked; the answer then comes from the
 * front of a queue the test filled beforehand. ShowMessage and DismissMessage work together
 * through open_boxes and dismissed, which lets a question be taken away while its meanwhile
 * callback runs. The queries at the end read the log and change nothing.
 */
#include "scripted_desktop.h"

#include <algorithm>
#include <utility>

namespace palvenor::ui::test {

using Kind = DesktopCall::Kind;

void PrintTo(const MessageRequest& request, std::ostream* os) {
    *os << "{\"" << request.text << "\", \"" << request.caption << "\", buttons "
        << static_cast<int>(request.buttons) << ", icon " << static_cast<int>(request.icon)
        << ", default " << static_cast<int>(request.default_button) << "}";
}

MsgAnswer ScriptedDesktop::ShowMessage(WindowHandle, const MessageRequest& request) {
    calls.push_back({Kind::Message, request, {}, {}, {}, {}, 0, 0});
    if (on_box) {
        on_box(request);
    }
    // A box with just an OK button takes nothing from the script, so answers lists replies to real
    // questions alone.
    if (request.buttons == MsgButtons::Ok) {
        return MsgAnswer::Ok;
    }
    if (answers.empty()) {
        ++unscripted;
        return MsgAnswer::No;
    }
    Answer next = std::move(answers.front());
    // Taken off the queue before meanwhile runs: a box opened from there must find the next answer
    // at the front, not this one.
    answers.pop_front();
    ++open_boxes;
    dismissed = false;
    if (next.meanwhile) {
        next.meanwhile();
    }
    --open_boxes;
    // Clearing the flag keeps a dismissal with the innermost box. If box B opens during box A and
    // is dismissed, B returns No and A still gives its scripted answer.
    return std::exchange(dismissed, false) ? MsgAnswer::No : next.answer;
}

void ScriptedDesktop::DismissMessage() {
    calls.push_back({Kind::Dismiss, {}, {}, {}, {}, {}, 0, 0});
    // With no question open there is nothing to take away, and the flag must not wait for the next
    // one.
    dismissed = open_boxes > 0;
}

std::optional<SaveChoice> ScriptedDesktop::AskSavePath(WindowHandle, const SaveRequest& request) {
    calls.push_back({Kind::SaveDialog, {}, request, {}, {}, {}, 0, 0});
    if (save_paths.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> path = std::move(save_paths.front());
    save_paths.pop_front();
    // Leaves before save_forms is touched, so a cancelled dialog uses up no scripted type.
    if (!path) {
        return std::nullopt;
    }
    FileForm form = request.form;
    if (!save_forms.empty()) {
        form = save_forms.front();
        save_forms.pop_front();
    }
    return SaveChoice{*std::move(path), form};
}

std::optional<std::string> ScriptedDesktop::AskText(WindowHandle, const TextRequest& request) {
    calls.push_back({Kind::TextDialog, {}, {}, request, {}, {}, 0, 0});
    std::string field = request.text;
    // One turn for each press. If "a*b" is typed and the check offers "ab", the next Accept()
    // submits "ab"; text_rounds then holds both rounds and "ab" is returned.
    while (!texts.empty()) {
        TextAnswer next = std::move(texts.front());
        texts.pop_front();
        if (next.press == TextAnswer::Press::Cancel) {
            return std::nullopt;
        }
        if (next.typed) {
            field = *next.typed;
        }
        // Without a check the first OK closes the dialog with the field as it stands.
        std::optional<TextProblem> problem =
            request.check ? request.check(field) : std::optional<TextProblem>();
        text_rounds.push_back({field, problem});
        if (!problem) {
            return field;
        }
        field = problem->replacement;
    }
    return std::nullopt;
}

void ScriptedDesktop::Beep() {
    calls.push_back({Kind::Beep, {}, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::Alert(WindowHandle) {
    calls.push_back({Kind::Alert, {}, {}, {}, {}, {}, 0, 0});
}
bool ScriptedDesktop::OpenFile(const std::string& path) {
    calls.push_back({Kind::OpenFile, {}, {}, {}, path, {}, 0, 0});
    return opener_found;
}
void ScriptedDesktop::SetBusyCursor() {
    calls.push_back({Kind::BusyCursor, {}, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::RestoreCursor() {
    calls.push_back({Kind::RestoreCursor, {}, {}, {}, {}, {}, 0, 0});
}
void ScriptedDesktop::SetTaskbarProgressState(TaskbarState state) {
    calls.push_back({Kind::TaskbarState, {}, {}, {}, {}, state, 0, 0});
}
void ScriptedDesktop::SetTaskbarProgressValue(std::int64_t done, std::int64_t total) {
    calls.push_back({Kind::TaskbarValue, {}, {}, {}, {}, {}, done, total});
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

std::vector<Kind> ScriptedDesktop::Kinds() const {
    std::vector<Kind> kinds;
    for (const DesktopCall& call : calls) {
        kinds.push_back(call.kind);
    }
    return kinds;
}

int ScriptedDesktop::Count(Kind kind) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [kind](const DesktopCall& c) { return c.kind == kind; }));
}

bool ScriptedDesktop::Showed(const std::string& text) const {
    const std::vector<MessageRequest> shown = Messages();
    // Compares the whole text; a part of a message does not count.
    return std::any_of(shown.begin(), shown.end(),
                       [&text](const MessageRequest& m) { return m.text == text; });
}

}  // namespace palvenor::ui::test
