// A loopback web server that answers fixed pages, for the engine's tests.
// On Linux it runs inside the test process (page_server_local.cpp); the
// Windows tests, which cannot build it, ask the page host on the Linux side
// for one (page_server_remote.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace palvenor::test {

class PageServer {
public:
    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::string Base() const;  // "http://127.0.0.1:PORT"

    // target: path and query exactly as the engine asks for it. Any other
    // target is answered 404.
    void Serve(const std::string& target, const std::string& body, int status = 200);
    // The targets asked for so far, in order.
    std::vector<std::string> Requests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace palvenor::test
