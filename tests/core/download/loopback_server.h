// An HTTP server on 127.0.0.1 for the tests that run one in their own process.
#pragma once

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace palvenor::test {

// On a port the system picks, keeping a connection for up to 100 requests as
// common servers do. Routes are added through http() before Start().
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& http() { return server_; }
    // Returns once the server takes connections (false if it did not in time).
    bool Start();
    void Stop();
    std::string Url(const std::string& path) const;
    // Connections accepted so far.
    int Connections() const { return connections_; }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::atomic<int> connections_{0};
};

}  // namespace palvenor::test
