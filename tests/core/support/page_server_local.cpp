/*
 * Answers GET requests on a loopback port from a map keyed by path plus raw query. The constructor
 * binds a free port and starts a listening thread; tests then fill the map through Serve while
 * Answer reads it and logs targets. One mutex covers map and log, since httplib calls Answer on
 * its own threads.
 */
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "page_server.h"

namespace palvenor::test {

namespace {

struct Page {
    int status;
    std::string body;
};

// The query as it was sent: the engine's queries start with "?&".
std::string RawQuery(const httplib::Request& request) {
    const size_t q = request.target.find('?');
    return q == std::string::npos ? std::string() : request.target.substr(q + 1);
}

}  // namespace

struct PageServer::Impl {
    void Answer(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        std::string target = request.path;
        if (!request.params.empty()) {
            target += "?" + RawQuery(request);
        }
        // Logged before the lookup, so a target answered with 404 appears in Requests() too.
        requests.push_back(target);
        const auto page = pages.find(target);
        if (page == pages.end()) {
            response.status = 404;
            response.set_content("<html>not found</html>\n", "text/html");
            return;
        }
        response.status = page->second.status;
        response.set_content(page->second.body, "text/html; charset=UTF-8");
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::map<std::string, Page> pages;
    std::vector<std::string> requests;
};

PageServer::PageServer() : impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Answer(request, response);
    });
    // Binding before the thread starts fixes the port, so Base() can be used once the constructor
    // returns.
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    // Polls for about a second at most (500 times 2 ms), then goes on whether or not the server is
    // running.
    for (int i = 0; i < 500 && !impl.server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

PageServer::~PageServer() {
    // The thread sits in listen_after_bind() until the server stops, so joining first would block.
    impl_->server.stop();
    impl_->thread.join();
}

std::string PageServer::Base() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void PageServer::Serve(const std::string& target, const std::string& body, int status) {
    std::lock_guard lock(impl_->mutex);
    impl_->pages[target] = {status, body};
}

std::vector<std::string> PageServer::Requests() {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

}  // namespace palvenor::test
