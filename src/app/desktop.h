// Everything the window asks of the desktop it runs on: message boxes, the
// save dialog, attention signals, opening a document, the busy cursor and the
// progress on the launcher button. The window depends only on this interface,
// so the tests can script the user's answers and record what was shown.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace palvenor::app {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { Information, Question, Critical };
enum class MsgAnswer { Ok, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Information;
    // The button chosen by Enter; Ok for a box with one button.
    MsgAnswer default_button = MsgAnswer::Ok;
};

struct SaveRequest {
    QString title;
    QString filter;  // "description (*.ext)"
    QString file_name;
};

enum class TaskbarState { None, Normal };

class Desktop {
public:
    virtual ~Desktop() = default;

    // Modal and always on top of other windows.
    virtual MsgAnswer ShowMessage(QWidget* parent, const MessageRequest& request) = 0;
    // The chosen path, or nullopt when the user cancelled. Asks before
    // overwriting an existing file.
    virtual std::optional<QString> AskSavePath(QWidget* parent, const SaveRequest& request) = 0;

    virtual void Beep() = 0;
    // Draws the user's eye to the window until it is brought to the front.
    virtual void Alert(QWidget* window) = 0;
    // Opens the document with the program the desktop associates with it.
    virtual void OpenFile(const QString& path) = 0;

    virtual void SetBusyCursor() = 0;
    virtual void RestoreCursor() = 0;

    // True when the launcher button's progress can be driven at all.
    virtual bool TaskbarReady() = 0;
    virtual void SetTaskbarProgressState(TaskbarState state) = 0;
    // Also makes the progress visible.
    virtual void SetTaskbarProgressValue(qint64 done, qint64 total) = 0;
};

}  // namespace palvenor::app
