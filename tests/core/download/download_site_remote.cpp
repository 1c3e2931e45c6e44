/*
 * Offers the same DownloadSite, but the site itself lives with a page host that is steered by HTTP
 * calls. Start() asks for a new site and gets its port, which then forms the control path of every
 * later call until Stop() deletes the site. Done() checks each answer and turns a failed call into
 * a test failure and an empty text.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "download_site.h"
#include "download_wire.h"
#include "loopback.h"
#include "page_host_call.h"

namespace palvenor::test {

namespace {

// The answer's body when the host did what was asked, else empty.
std::string Done(const HostAnswer& answer, const char* what) {
    // EXPECT lets the test go on; std::atoi then reads the empty text as 0.
    EXPECT_EQ(answer.status, 200) << "page host, " << what << ": " << answer.error;
    return answer.status == 200 ? answer.body : std::string();
}

}  // namespace

// The port the host answers names the site in every later call.
struct DownloadSite::Impl {
    // 0 while there is no site, before Start() and after Stop().
    int port = 0;
    // With port 8123, Path("/hits/page") is "/downloads/8123/hits/page".
    std::string Path(const std::string& below = "") const {
        return "/downloads/" + std::to_string(port) + below;
    }
};

DownloadSite::DownloadSite() : impl_(std::make_unique<Impl>()) {}

DownloadSite::~DownloadSite() {
    Stop();
}

bool DownloadSite::Start() {
    impl_->port = std::atoi(Done(CallPageHost(L"POST", "/downloads"), "a new site").c_str());
    return impl_->port > 0;
}

void DownloadSite::Stop() {
    if (impl_->port > 0) {
        Done(CallPageHost(L"DELETE", impl_->Path()), "ending the site");
        // Makes the destructor's Stop() do nothing after an explicit one.
        impl_->port = 0;
    }
}

std::string DownloadSite::Url(const std::string& path) const {
    return LoopbackUrl(impl_->port, path);
}

int DownloadSite::Connections() {
    return std::atoi(
        Done(CallPageHost(L"GET", impl_->Path("/connections")), "the connections").c_str());
}

void DownloadSite::Serve(const Answer& answer) {
    Done(CallPageHost(L"POST", impl_->Path(), WriteAnswer(answer)), "setting the page");
}

int DownloadSite::Hits(const std::string& path) {
    return std::atoi(Done(CallPageHost(L"GET", impl_->Path("/hits" + path)), "the hits").c_str());
}

std::string DownloadSite::LastHeader(const std::string& name) {
    return Done(CallPageHost(L"GET", impl_->Path("/headers/" + name)), "a header");
}

}  // namespace palvenor::test
