/*
 * Runs the HTTP server on a thread of its own. Start() binds first, so the port is known before
 * that thread listens, then waits until the server runs; Stop() ends the listening and joins the
 * thread.
 */
#include "loopback_server.h"

#include <chrono>

#include "loopback.h"
#include "standin/counting_queue.h"

namespace palvenor::test {

LoopbackServer::LoopbackServer() {
    server_.set_keep_alive_max_count(100);
    server_.set_tcp_nodelay(true);
    // The library owns and deletes the queue made here.
    server_.new_task_queue = [this] { return new standin::CountingQueue(connections_); };
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

bool LoopbackServer::Start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return false;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return server_.is_running();
}

void LoopbackServer::Stop() {
    server_.stop();
    // Lets Stop() run twice or without a Start().
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string LoopbackServer::Url(const std::string& path) const {
    return LoopbackUrl(port_, path);
}

}  // namespace palvenor::test
