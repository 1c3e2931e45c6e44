// Only one instance runs at a time, since all share the page file: a lock held
// for the life of the process (an exclusive flock on a lock file on Linux, a
// named mutex on Windows). Its holder also marks whether a run is in
// progress, so that a process refused the lock can tell an open window from
// a run that has to end first.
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

    // After Acquire was refused: whether the holder had marked a run in
    // progress. False for a holder that is only open, and when the lock
    // could not even be looked at.
    bool HolderRunning() const { return holder_running_; }

    // Marks on the lock this process holds whether a run is in progress,
    // from a run's start to its end; nothing when the process holds none. A
    // holder that dies takes its mark with it.
    static void MarkRunning(bool running);

private:
    struct Held;
    std::unique_ptr<Held> held_;
    bool holder_running_ = false;
    // The lock this process holds, for MarkRunning: the last one acquired.
    static Held* held_here_;
};

}  // namespace palvenor
