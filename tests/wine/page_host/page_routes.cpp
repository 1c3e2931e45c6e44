/*
 * Turns plain-text HTTP requests into calls on page servers that live in this process, kept in a
 * map under their port as text. A POST to "/pages" makes a server and answers its port, which
 * later requests carry in their path. Setting and reading pages look the server up through Find
 * and then work on it without the lock, since the mutex guards the map and not the servers in it.
 */
#include "page_routes.h"

namespace palvenor::test {

namespace {

const char kServer[] = R"(/pages/(\d+))";

std::string PortOf(const std::string& base) {
    return base.substr(base.rfind(':') + 1);
}

// "STATUS TARGET\n" then the body; false when the first line is not that.
bool ParsePage(const std::string& text, int& status, std::string& target, std::string& body) {
    const size_t space = text.find(' ');
    const size_t end = text.find('\n');
    // A space past the line end belongs to the body: "200\na b" has its line end at 3 and its
    // space at 5, and is refused.
    if (space == std::string::npos || end == std::string::npos || space > end) {
        return false;
    }
    status = std::atoi(text.substr(0, space).c_str());
    target = text.substr(space + 1, end - space - 1);
    body = text.substr(end + 1);
    // atoi gives 0 for text without a number, so "abc /x" is refused here.
    return status > 0;
}

}  // namespace

void PageRoutes::Install(httplib::Server& control) {
    control.Post("/pages", [this](const httplib::Request&, httplib::Response& response) {
        auto server = std::make_shared<PageServer>();
        const std::string port = PortOf(server->Base());
        std::lock_guard lock(mutex_);
        servers_[port] = std::move(server);
        response.set_content(port + "\n", "text/plain");
    });
    control.Post(kServer, [this](const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<PageServer> server = Find(request.matches[1]);
        int status = 0;
        std::string target, body;
        // The unknown port is tested first, so it gives 404 even when the body is malformed too.
        if (server == nullptr || !ParsePage(request.body, status, target, body)) {
            response.status = server == nullptr ? 404 : 400;
            return;
        }
        server->Serve(target, body, status);
    });
    control.Get(kServer, [this](const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<PageServer> server = Find(request.matches[1]);
        if (server == nullptr) {
            response.status = 404;
            return;
        }
        std::string lines;
        for (const std::string& target : server->Requests()) {
            lines += target + "\n";
        }
        response.set_content(lines, "text/plain");
    });
    control.Delete(kServer, [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        const auto found = servers_.find(request.matches[1]);
        if (found == servers_.end()) {
            response.status = 404;
            return;
        }
        // Both steps stay under one lock, so Find cannot meet an entry whose server has been
        // handed over.
        ending_.End(std::move(found->second));
        servers_.erase(found);
    });
}

std::shared_ptr<PageServer> PageRoutes::Find(const std::string& port) {
    std::lock_guard lock(mutex_);
    const auto found = servers_.find(port);
    return found == servers_.end() ? nullptr : found->second;
}

}  // namespace palvenor::test
