// A disk that fills, played by the process's file size limit: while a
// FileSizeLimit lives, no file this process (or a child it starts) writes may
// grow past the limit, and a write beyond it fails (EFBIG) instead of
// killing the writer.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace palvenor::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*old_handler_)(int);
    rlimit saved_{};
};

}  // namespace palvenor::test
