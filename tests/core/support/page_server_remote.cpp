/*
 * Turns each PageServer call into one request to the page host, which keeps the pages and the
 * request log. The constructor must get a port first, as the later paths are built from it. A
 * failed call is a non-fatal test failure, so the test goes on.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "page_host_call.h"
#include "page_server.h"

namespace palvenor::test {

namespace {

void ExpectDone(const HostAnswer& answer, const char* what) {
    EXPECT_EQ(answer.status, 200) << "page host, " << what << ": " << answer.error;
}

}  // namespace

// The port the host answers names the server in every later call.
struct PageServer::Impl {
    std::string port;
    std::string Path() const { return "/pages/" + port; }
};

PageServer::PageServer() : impl_(std::make_unique<Impl>()) {
    const HostAnswer made = CallPageHost(L"POST", "/pages");
    ExpectDone(made, "a new page server");
    // An empty answer leaves port empty, and the destructor then has nothing to end.
    std::istringstream(made.body) >> impl_->port;
}

PageServer::~PageServer() {
    if (!impl_->port.empty()) {
        ExpectDone(CallPageHost(L"DELETE", impl_->Path()), "ending the page server");
    }
}

std::string PageServer::Base() const {
    return "http://127.0.0.1:" + impl_->port;
}

void PageServer::Serve(const std::string& target, const std::string& body, int status) {
    // The first line carries status and target, the rest is the body unchanged: "200 /a?&b=1", a
    // line feed, then the page.
    const std::string page = std::to_string(status) + " " + target + "\n" + body;
    ExpectDone(CallPageHost(L"POST", impl_->Path(), page), "setting a page");
}

std::vector<std::string> PageServer::Requests() {
    const HostAnswer asked = CallPageHost(L"GET", impl_->Path());
    ExpectDone(asked, "reading the requests");
    std::vector<std::string> targets;
    std::istringstream lines(asked.body);
    for (std::string target; std::getline(lines, target);) {
        targets.push_back(target);
    }
    return targets;
}

}  // namespace palvenor::test
