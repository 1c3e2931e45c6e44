// Only one instance runs at a time, since all share the page file: an
// exclusive flock on a lock file held for the life of the process.
#pragma once

#include <string>

namespace palvenor {

class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // False when another process holds the lock (or the file cannot be opened).
    bool Acquire(const std::string& path);

private:
    int fd_ = -1;
};

}  // namespace palvenor
