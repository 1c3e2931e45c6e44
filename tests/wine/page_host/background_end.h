// Ends the host's servers away from the request that asked for it: a server
// being ended waits for its kept connections to close, and under Wine those
// outlive the test's handles by seconds (its WinHTTP pools them).
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace palvenor::test {

class BackgroundEnd {
public:
    BackgroundEnd() = default;
    BackgroundEnd(const BackgroundEnd&) = delete;
    BackgroundEnd& operator=(const BackgroundEnd&) = delete;
    ~BackgroundEnd() {
        for (std::thread& ending : endings_) {
            ending.join();
        }
    }

    // The last holder of server lets it go on a thread of its own.
    template <typename Server>
    void End(std::shared_ptr<Server> server) {
        std::lock_guard lock(mutex_);
        endings_.emplace_back([ended = std::move(server)]() mutable { ended.reset(); });
    }

private:
    std::mutex mutex_;
    std::vector<std::thread> endings_;
};

}  // namespace palvenor::test
