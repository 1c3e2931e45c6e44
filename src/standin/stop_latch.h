// Lets answers that wait (hanging, dripping) give up as soon as the site stops.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace palvenor::standin {

class StopLatch {
public:
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        released_ = false;
    }
    bool Released() const {
        std::lock_guard lock(mutex_);
        return released_;
    }
    // Waits at most `time`; true when the latch has been released.
    bool WaitFor(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, time, [this] { return released_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

}  // namespace palvenor::standin
