#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/system/instance_lock.h"

namespace palvenor {

namespace {

// The lock file's first byte says whether the holder has a run in progress;
// one byte is read and written whole, so no reader sees half a change.
constexpr char kIdle = '0';
constexpr char kRunning = '1';

bool WriteMark(int fd, char mark) {
    return pwrite(fd, &mark, 1, 0) == 1;
}

bool ReadsRunning(int fd) {
    char mark = kIdle;
    return pread(fd, &mark, 1, 0) == 1 && mark == kRunning;
}

}  // namespace

struct InstanceLock::Held {
    explicit Held(int descriptor) : fd(descriptor) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { close(fd); }  // releases the lock

    int fd;
};

InstanceLock::Held* InstanceLock::held_here_ = nullptr;

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock() {
    if (held_ != nullptr && held_here_ == held_.get()) {
        held_here_ = nullptr;
    }
}

bool InstanceLock::Acquire(const std::string& name) {
    if (held_ != nullptr) {
        return true;
    }
    holder_running_ = false;
    // O_NOFOLLOW: in a shared temp folder a planted symbolic link must not make
    // us create or lock a file elsewhere.
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        holder_running_ = ReadsRunning(fd);
        close(fd);
        return false;
    }
    // A holder killed during a run left its mark behind.
    WriteMark(fd, kIdle);
    held_ = std::make_unique<Held>(fd);
    held_here_ = held_.get();
    return true;
}

void InstanceLock::MarkRunning(bool running) {
    if (held_here_ != nullptr) {
        WriteMark(held_here_->fd, running ? kRunning : kIdle);
    }
}

}  // namespace palvenor
