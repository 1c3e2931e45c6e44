// The application object and the life of the window, apart from the entry
// point so that the tests can run them.
#pragma once

#include <QApplication>
#include <optional>
#include <utility>

#include "ui/desktop.h"

namespace palvenor::qt {

// Qt cannot carry an exception through its event dispatch: one escaping a
// handler is caught here, noted, and the event loop is ended.
class PalvenorApplication : public QApplication {
public:
    PalvenorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The message of the first exception caught since the last call, if any.
    std::optional<QString> TakeFailure() { return std::exchange(failure_, std::nullopt); }

private:
    void Fail(const QString& message);

    std::optional<QString> failure_;
};

// Shows the window and runs the event loop until the program ends; then lets
// a worker still on its way out finish and shows an exception that ended the
// loop. Returns the exit code: 0.
int RunMainWindow(PalvenorApplication& app, ui::Desktop& desktop);

// The message box for an exception that ended the program.
void ShowFailure(ui::Desktop& desktop, const QString& message);

}  // namespace palvenor::qt
