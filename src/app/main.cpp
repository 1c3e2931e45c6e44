// Program entry: one instance at a time, then the window until it ends.
#include <exception>

#include "app/app_main.h"
#include "app/command_line.h"
#include "app/desktop_qt.h"
#include "app/front_request.h"
#include "core/config/paths.h"
#include "core/system/instance_lock.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = palvenor::app::AnswerCommandLine(argc, argv)) {
        return *answered;
    }
    // Before anything is shown: a second instance leaves without a trace.
    palvenor::InstanceLock lock;
    const std::string lock_path = palvenor::DefaultLockPath();
    if (!lock.Acquire(lock_path)) {
        palvenor::app::AskRunningCopyToFront(lock_path);
        return 1;
    }
    palvenor::app::PalvenorApplication app(argc, argv);
    palvenor::app::QtDesktop desktop;
    try {
        return palvenor::app::RunMainWindow(app, desktop);
    } catch (const std::exception& error) {
        palvenor::app::ShowFailure(desktop, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        palvenor::app::ShowFailure(desktop, QString());
    }
    return 0;
}
