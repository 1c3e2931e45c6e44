// A FIFO planted where a program expects a file, and a bound on how long a
// call may wait on it: a call that opens it and waits for the other end is
// let go after the time-out, so that the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace palvenor::test {

class PlantedFifo {
public:
    explicit PlantedFifo(std::string path) : path_(std::move(path)) {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
    }

    bool made() const { return made_; }

    // Whether call returned within timeout by itself. One that waits on the
    // FIFO is released by opening its other end, a bounded number of times;
    // one that is still waiting after that ends the test program.
    bool ReturnsWithin(std::chrono::milliseconds timeout, const std::function<void()>& call) {
        std::signal(SIGPIPE, SIG_IGN);
        std::promise<void> returned;
        std::future<void> done = returned.get_future();
        std::thread caller([&] {
            call();
            returned.set_value();
        });
        const bool by_itself = done.wait_for(timeout) == std::future_status::ready;
        for (int i = 0;
             i < 50 && done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
             ++i) {
            const int both_ends = open(path_.c_str(), O_RDWR | O_NONBLOCK);
            if (both_ends >= 0) {
                close(both_ends);
            }
        }
        if (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            std::fprintf(stderr, "still waiting on the FIFO %s\n", path_.c_str());
            std::_Exit(1);
        }
        caller.join();
        return by_itself;
    }

private:
    std::string path_;
    bool made_ = false;
};

}  // namespace palvenor::test
