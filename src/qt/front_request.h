// A second copy of the program does not start, but the user asked for the
// window: the running copy is asked to bring its window to the front,
// through a local socket beside the single-instance lock.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QLocalServer;

namespace palvenor::qt {

// The socket's path for a lock file.
std::string FrontRequestPath(const std::string& lock_path);

// Held by the running copy, which holds the lock too.
class FrontRequestListener : public QObject {
public:
    // Listens at once; on_request runs on this thread for every request.
    FrontRequestListener(const std::string& lock_path, std::function<void()> on_request);

    bool Listening() const;

private:
    QLocalServer* server_;
    std::function<void()> on_request_;
};

// Sent by the copy that found the lock taken; false when no copy listened.
// Waits a second at most and needs no event loop.
bool AskRunningCopyToFront(const std::string& lock_path);

}  // namespace palvenor::qt
