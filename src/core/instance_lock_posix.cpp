#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/instance_lock.h"

namespace palvenor {

struct InstanceLock::Held {
    explicit Held(int descriptor) : fd(descriptor) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { close(fd); }  // releases the lock

    int fd;
};

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

bool InstanceLock::Acquire(const std::string& name) {
    if (held_ != nullptr) {
        return true;
    }
    // O_NOFOLLOW: in a shared temp folder a planted symbolic link must not make
    // us create or lock a file elsewhere.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    held_ = std::make_unique<Held>(fd);
    return true;
}

}  // namespace palvenor
