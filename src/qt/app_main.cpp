/*
 * Runs the window's event loop and brings exceptions out of it. What escapes an event handler is
 * caught in notify, noted by Fail in failure_, and the loop is told to end; RunMainWindow then
 * joins the worker, takes the noted text and shows it.
 */
#include "qt/app_main.h"

#include <exception>

#include "core/config/paths.h"
#include "qt/front_request.h"
#include "qt/main_window.h"
#include "qt/qt_text.h"
#include "qt/qt_translations.h"
#include "qt/window_font.h"
#include "ui/window_texts.h"

namespace palvenor::qt {

PalvenorApplication::PalvenorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(Text(msg::kAppTitle));
    setDesktopFileName(QStringLiteral("palvenor"));
    InstallFontSubstitutes();
    InstallJapaneseQtTexts(*this);
}

bool PalvenorApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Fail(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Fail(QString());
    }
    return false;
}

void PalvenorApplication::Fail(const QString& message) {
    // The first failure wins until TakeFailure empties the slot. An empty message counts too,
    // since the optional then holds an empty string.
    if (!failure_) {
        failure_ = message;
    }
    QCoreApplication::exit(0);
}

void ShowFailure(ui::Desktop& desktop, const QString& message) {
    desktop.ShowMessage(nullptr, {message.toStdString(), msg::kAppTitle, ui::MsgButtons::Ok,
                                  ui::MsgIcon::Critical, ui::MsgAnswer::Ok});
}

int RunMainWindow(PalvenorApplication& app, ui::Desktop& desktop) {
    MainWindow window(desktop);
    // Declared after window and so destroyed before it: the callback holds a reference to window.
    const FrontRequestListener front_requests(DefaultLockPath(), [&window] {
        // Only the minimized bit is cleared, because show and raise alone would leave a minimized
        // window minimized.
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window.show();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&window, &MainWindow::EndProgram, &app, [] { QCoreApplication::exit(0); });
    window.show();
    QApplication::exec();
    // The worker may still be on its way out; it must not outlive the window.
    window.JoinWorker();
    if (const std::optional<QString> failure = app.TakeFailure()) {
        ShowFailure(desktop, *failure);
    }
    return 0;
}

}  // namespace palvenor::qt
