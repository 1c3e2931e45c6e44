// Everything the window asks of the desktop it runs on: message boxes, the
// save dialog, attention signals, opening a document, the busy cursor and the
// progress on the launcher or taskbar button. Plain types only, so that the
// run model and its tests need no toolkit and each window supplies its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/config/output_name.h"

namespace palvenor::ui {

// The window a box or dialog belongs to, as its toolkit knows it.
using WindowHandle = void*;

enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgIcon { Information, Question, Critical };
// Escape answers No, or Cancel where there is a Cancel button.
enum class MsgAnswer { Ok, Yes, No, Cancel };

// Texts are UTF-8.
struct MessageRequest {
    std::string text;
    std::string caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Information;
    // The button chosen by Enter; Ok for a box with one button.
    MsgAnswer default_button = MsgAnswer::Ok;

    bool operator==(const MessageRequest&) const = default;
};

struct SaveRequest {
    std::string title;
    // The dialog's type list, each line InfoOf(type).dialog_filter, and the
    // type selected when it opens; the type chosen gives the name its
    // extension where the user typed none.
    std::vector<FileForm> types;
    FileForm form = FileForm::kShiftJisCsv;
    std::string file_name;
    // Where the dialog opens; empty: the user's documents folder.
    std::string folder;
    // Full paths (FullPath) of files that hold an interrupted run, of these
    // areas or of others: for them, the run model asks its own question
    // instead of the dialog's overwrite question.
    std::vector<std::string> asked_by_model;
    // The site of the run (normalised): a result file of it is asked about by
    // the run model too (whether to update it). Which files of a folder are
    // such files is known only once one is chosen. Empty: none is.
    std::string result_site = {};

    bool operator==(const SaveRequest&) const = default;
};

// What the user chose in the save dialog: the path as the system's file
// functions take it, and the type picked in its type list.
struct SaveChoice {
    std::string path;
    FileForm form = FileForm::kShiftJisCsv;

    bool operator==(const SaveChoice&) const = default;
};

// Whether the run model asks about the file chosen in the dialog itself: the
// file the run writes (the form's extension appended where the run appends
// it) is one of request.asked_by_model, as the system compares names, or a
// result file of request.result_site. The one test for the model and every
// save dialog, made when the user confirms a name, so that each file gets
// one question.
bool ModelAsksAbout(const SaveRequest& request, const SaveChoice& chosen);

// Why a typed text was not taken: shown in the dialog, which stays open with
// `replacement` in its field (the typed text, or a better guess at it).
struct TextProblem {
    std::string reason;
    std::string replacement;

    bool operator==(const TextProblem&) const = default;
};

// Called with the field's text, trimmed, when the user presses OK; nullopt
// lets the dialog close with that text.
using TextCheck = std::function<std::optional<TextProblem>(const std::string& text)>;

// A line of text the user types, in a small modal dialog. The text already
// in the field opens selected, so that typing or pasting replaces it.
struct TextRequest {
    std::string caption;
    std::string prompt;  // may hold line breaks
    std::string text;    // already in the field
    TextCheck check;     // empty: any text is taken
};

enum class TaskbarState { None, Normal };

class Desktop {
public:
    virtual ~Desktop() = default;

    // Modal and always on top of other windows.
    virtual MsgAnswer ShowMessage(WindowHandle parent, const MessageRequest& request) = 0;
    // Takes the message box open innermost off the screen as if No (or OK)
    // had been chosen; nothing when none is open.
    virtual void DismissMessage() = 0;
    // The chosen file and type, or nullopt when the user cancelled. Asks
    // before overwriting an existing file.
    virtual std::optional<SaveChoice> AskSavePath(WindowHandle parent,
                                                  const SaveRequest& request) = 0;

    // The text as the user left it, trimmed, once the request's check has
    // passed it; nullopt when the dialog was cancelled.
    virtual std::optional<std::string> AskText(WindowHandle parent, const TextRequest& request) = 0;

    virtual void Beep() = 0;
    // Draws the user's eye to the window until it is brought to the front.
    virtual void Alert(WindowHandle window) = 0;
    // Opens the document with the program the desktop associates with it;
    // false when no program took it.
    virtual bool OpenFile(const std::string& path) = 0;

    virtual void SetBusyCursor() = 0;
    virtual void RestoreCursor() = 0;

    // True when the launcher button's progress can be driven at all.
    virtual bool TaskbarReady() = 0;
    virtual void SetTaskbarProgressState(TaskbarState state) = 0;
    // Also makes the progress visible.
    virtual void SetTaskbarProgressValue(std::int64_t done, std::int64_t total) = 0;
};

}  // namespace palvenor::ui
