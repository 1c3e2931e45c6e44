// A loopback web server that answers fixed pages, for the engine's tests.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace palvenor::test {

// Requests are answered on the server's own threads while the test calls Serve() and Requests()
// from another, so pages_ and requests_ are only touched with mutex_ held.
class PageServer {
public:
    PageServer() {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            std::string target = request.path;
            if (!request.params.empty()) {
                target += "?" + RawQuery(request);
            }
            // Noted before the lookup, so that requests answered with 404 show up in Requests()
            // too.
            requests_.push_back(target);
            const auto page = pages_.find(target);
            if (page == pages_.end()) {
                response.status = 404;
                response.set_content("<html>not found</html>\n", "text/html");
                return;
            }
            response.status = page->second.status;
            response.set_content(page->second.body, "text/html; charset=UTF-8");
        });
        // Binding happens here and not in the thread, so the port is known to Base() as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the thread to start listening, at most 500 times 2 ms, so about a second;
        // after that the constructor returns regardless.
        for (int i = 0; i < 500 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~PageServer() {
        // Has to come before join(): listen_after_bind() returns only once the server is stopped.
        server_.stop();
        thread_.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // target: path and query exactly as the engine asks for it.
    void Serve(const std::string& target, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        // Serving the same target again replaces the earlier page and its status.
        pages_[target] = {status, body};
    }
    // Returns a copy, which the caller can read while further requests come in.
    std::vector<std::string> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    struct Page {
        int status;
        std::string body;
    };

    // The query as it was sent: the engine's queries start with "?&".
    static std::string RawQuery(const httplib::Request& request) {
        const std::string& target = request.target;
        // "/a?&x=1" gives "&x=1". Rebuilding the query from the parsed parameters would lose the
        // leading "&" and their order, and the target would no longer match its key.
        const size_t q = target.find('?');
        return q == std::string::npos ? std::string() : target.substr(q + 1);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::vector<std::string> requests_;
};

}  // namespace palvenor::test
