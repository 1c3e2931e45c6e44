// Program entry: one instance at a time, then the window until it ends.
#include <exception>

#include "core/config/paths.h"
#include "core/system/instance_lock.h"
#include "qt/app_main.h"
#include "qt/command_line.h"
#include "qt/desktop.h"
#include "qt/front_request.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = palvenor::qt::AnswerCommandLine(argc, argv)) {
        return *answered;
    }
    // Before anything is shown: a second instance leaves without a trace.
    palvenor::InstanceLock lock;
    const std::string lock_path = palvenor::DefaultLockPath();
    if (!lock.Acquire(lock_path)) {
        palvenor::qt::AskRunningCopyToFront(lock_path);
        return 1;
    }
    palvenor::qt::PalvenorApplication app(argc, argv);
    palvenor::qt::QtDesktop desktop;
    try {
        return palvenor::qt::RunMainWindow(app, desktop);
    } catch (const std::exception& error) {
        palvenor::qt::ShowFailure(desktop, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        palvenor::qt::ShowFailure(desktop, QString());
    }
    return 0;
}
