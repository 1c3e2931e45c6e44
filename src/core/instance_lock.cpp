#include "core/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace palvenor {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}

bool InstanceLock::Acquire(const std::string& path) {
    if (fd_ >= 0) {
        return true;
    }
    // O_NOFOLLOW: in a shared temp folder a planted symbolic link must not make
    // us create or lock a file elsewhere.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace palvenor
