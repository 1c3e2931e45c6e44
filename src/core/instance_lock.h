// Only one instance runs at a time, since all share the page file: a lock held
// for the life of the process (an exclusive flock on a lock file on Linux, a
// named mutex on Windows).
#pragma once

#include <memory>
#include <string>

namespace palvenor {

class InstanceLock {
public:
    InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // name: the lock file's path, or the mutex's name. False when another
    // process holds the lock (or it cannot be made).
    bool Acquire(const std::string& name);

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

}  // namespace palvenor
