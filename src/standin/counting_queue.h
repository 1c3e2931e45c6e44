// A server's task queue that counts the connections it is handed: the server
// gives every connection it accepts to its queue as one task, so the count
// tells whether a client kept its connection.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>

namespace palvenor::standin {

class CountingQueue : public httplib::TaskQueue {
public:
    explicit CountingQueue(std::atomic<int>& count)
        : pool_(CPPHTTPLIB_THREAD_POOL_COUNT), count_(count) {}
    void enqueue(std::function<void()> task) override {
        ++count_;
        pool_.enqueue(std::move(task));
    }
    void shutdown() override { pool_.shutdown(); }

private:
    httplib::ThreadPool pool_;
    std::atomic<int>& count_;
};

}  // namespace palvenor::standin
