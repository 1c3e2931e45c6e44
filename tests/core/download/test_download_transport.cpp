// How the page is asked for: direct, with our user-agent, no cookies, safe
// redirects, bounded waits, and what the answer says about retrying.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#endif

#include "core/download/user_agent.h"
#include "core/site/site.h"
#include "download_fixture.h"

namespace palvenor::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(DownloadTest, UnreachableAddressLeavesNoPageFile) {
    const HeldPort refusing(/*listen=*/false);
    for (bool earlier_page : {false, true}) {
        if (earlier_page) {
            WriteFile(page_path_, "an earlier page\n");
        }
        const DownloadResult result = FetchUrl(refusing.Url("/page"));
        ASSERT_FALSE(result.transfer.ok());
        EXPECT_EQ(result.transfer.error().kind, ErrorKind::kCannotConnect);
        EXPECT_EQ(result.transfer.error().detail, refusing.Url("/page"));
        EXPECT_FALSE(result.transfer.error().system_text.empty());
        EXPECT_EQ(result.http_status, 0);
        EXPECT_FALSE(Page().has_value()) << "earlier page: " << earlier_page;
    }
}

TEST_F(DownloadTest, SendsTheUserAgentAndNoCookieFromAnEarlierCall) {
    EXPECT_TRUE(Fetch("/cookie").transfer.ok());
    Serve("x");
    EXPECT_TRUE(Fetch("/page").transfer.ok());
    EXPECT_EQ(LastHeader("User-Agent"), kUserAgent);
    EXPECT_EQ(LastHeader("Cookie"), "");
}

// Page after page over one connection, a redirect's second request
// included; measuring runs can ask for a connection per request instead.
TEST_F(DownloadTest, OneConnectionServesPageAfterPage) {
    for (int i = 0; i < 4; ++i) {
        Serve("page " + std::to_string(i) + "\n");
        EXPECT_TRUE(Fetch("/page").transfer.ok());
        EXPECT_EQ(Page(), "page " + std::to_string(i) + "\n");
    }
    EXPECT_TRUE(Fetch("/old").transfer.ok());
    EXPECT_EQ(Page(), "new page\n");
    EXPECT_EQ(server_.Connections(), 1);

    DownloadOptions fresh = QuickOptions();
    fresh.fresh_connections = true;
    downloader_ = std::make_unique<Downloader>(fresh);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Fetch("/page").transfer.ok());
    }
    // Wine pools connections for the whole process, not per session: the
    // first fresh request may go on the one the earlier downloader left.
    EXPECT_LE(server_.Connections(), 1 + 3);
    EXPECT_GE(server_.Connections(), UnderWine() ? 1 + 2 : 1 + 3);
}

TEST_F(DownloadTest, ProxyVariablesAreIgnored) {
    const HeldPort dead_proxy(/*listen=*/false);
    const std::string proxy = dead_proxy.Url("");
    const ScopedEnv env[] = {
        {"http_proxy", proxy.c_str()},  {"https_proxy", proxy.c_str()},
        {"HTTPS_PROXY", proxy.c_str()}, {"all_proxy", proxy.c_str()},
        {"ALL_PROXY", proxy.c_str()},   {"no_proxy", nullptr},
        {"NO_PROXY", nullptr},
    };
    Serve("direct\n");
    const DownloadResult result = Fetch("/page");
    EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
    EXPECT_EQ(Page(), "direct\n");
}

TEST_F(DownloadTest, RedirectIsFollowedAndOnlyTheFinalBodyKept) {
    const DownloadResult result = Fetch("/old");
    EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
    EXPECT_EQ(result.http_status, 200);
    EXPECT_EQ(Page(), "new page\n");
    EXPECT_EQ(Hits("/new"), 1);
}

TEST_F(DownloadTest, RedirectLoopStopsAfterTenRedirects) {
    const auto start = Clock::now();
    const DownloadResult result = Fetch("/loop");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kRedirect);
    EXPECT_EQ(Hits("/loop"), 11);  // the first request and ten redirects
    EXPECT_FALSE(Page().has_value());
}

TEST_F(DownloadTest, RedirectToALocalFileIsRefused) {
    const DownloadResult result = Fetch("/escape");
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kRedirect);
    const auto page = Page();
    EXPECT_FALSE(page.has_value() && page->find("root:") != std::string::npos);
}

TEST_F(DownloadTest, SilentServerIsGivenUpAfterTheStallTimeout) {
    const HeldPort silent(/*listen=*/true);
    const ScopedEnv stall("PALVENOR_STALL_TIMEOUT", "1");
    const auto start = Clock::now();
    const DownloadResult result = FetchUrl(silent.Url("/page"), DownloadOptions::FromEnvironment());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kTimedOut);
    EXPECT_FALSE(Page().has_value());
}

// A stop is noticed while the transfer waits, wherever it waits: the page
// is then neither fetched nor failed, and leaves no page file.
TEST_F(DownloadTest, StopEndsATransferThatWaits) {
    const HeldPort silent(/*listen=*/true);
    const struct {
        const char* name;
        std::string url;
        bool chunked;
    } cases[] = {
        {"no answer at all", silent.Url("/page"), false},
        {"a body that stops coming", server_.Url("/partial"), true},
        {"a body that drips", server_.Url("/drip"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wine's WinHTTP reads the next chunk's size in the calling thread,
        // even on an asynchronous session: a chunked body that stalls there
        // holds the call until the stall limit. Windows' does not block.
        if (UnderWine() && c.chunked) {
            continue;
        }
        WriteFile(page_path_, "an earlier page\n");
        Downloader downloader(QuickOptions());
        PageFile page_file(page_path_);
        const auto stop_at = Clock::now() + std::chrono::milliseconds(500);
        const TransferStop stop = [stop_at] { return Clock::now() >= stop_at; };
        const DownloadResult result = downloader.Fetch(c.url, page_file, nullptr, stop);
        const auto late = Clock::now() - stop_at;
        EXPECT_GE(late, std::chrono::seconds(0));
        EXPECT_LT(late, std::chrono::seconds(1));
        EXPECT_TRUE(result.stopped);
        EXPECT_FALSE(result.transfer.ok());
        EXPECT_FALSE(result.page_copied);
        EXPECT_FALSE(Page().has_value());
    }
}

// A stop check that never fires costs nothing: the same page as without one.
TEST_F(DownloadTest, StopCheckThatStaysQuietKeepsThePage) {
    Serve(std::string(100000, 'x'), Delivery::kSmallPieces);
    Downloader downloader(QuickOptions());
    PageFile page_file(page_path_);
    int asked = 0;
    const TransferStop stop = [&asked] { return ++asked < 0; };
    const DownloadResult result = downloader.Fetch(server_.Url("/page"), page_file, nullptr, stop);
    EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
    EXPECT_FALSE(result.stopped);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(Page(), ReferencePage(std::string(100000, 'x')));
}

// A server dripping a byte now and then never trips the stall limit; the
// page's own time limit ends it.
TEST_F(DownloadTest, DrippingPageFailsAtThePageTimeLimit) {
    const ScopedEnv page_limit("PALVENOR_PAGE_TIMEOUT", "2");
    const auto start = Clock::now();
    const DownloadResult result =
        FetchUrl(server_.Url("/drip"), DownloadOptions::FromEnvironment());
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(4));
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kTimedOut);
    EXPECT_FALSE(result.stopped);
}

// Where the list page gave a serial with a space or a control byte, the
// address is that page's own fault: it says nothing of the site.
TEST_F(DownloadTest, AddressTheTransportRefusesIsThePagesOwnFault) {
    for (const char* path : {"/page?serial=a b", "/page?serial=a\x01z", "/page?serial=a\nz"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(path)));
        const DownloadResult result = Fetch(path);
        ASSERT_FALSE(result.transfer.ok() && result.http_status == 0);
#ifdef _WIN32
        // WinHTTP escapes what it can and sends it; what it refuses is the
        // page's own fault all the same.
        if (result.http_status > 0) {
            continue;
        }
#endif
        ASSERT_FALSE(result.transfer.ok());
        EXPECT_EQ(result.transfer.error().kind, ErrorKind::kBadArgument);
        EXPECT_EQ(result.http_status, 0);
        EXPECT_FALSE(Page().has_value());
    }
#ifndef _WIN32
    EXPECT_EQ(Hits("/page"), 0);
#endif
}

#ifndef _WIN32
// Accepts connections and closes each before a byte of an answer: what a
// front end does whose backend is dead.
class ClosingPort {
public:
    ClosingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ClosingPort() {
        done_ = true;
        thread_.join();
        ::close(fd_);
    }
    ClosingPort(const ClosingPort&) = delete;
    ClosingPort& operator=(const ClosingPort&) = delete;

    std::string Url(const std::string& path) const { return LoopbackUrl(port_, path); }

private:
    void Serve() {
        // Bounded by the test's life: the loop ends when the port is dropped.
        while (!done_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) == 1) {
                const int client = ::accept(fd_, nullptr, nullptr);
                char request[4096];
                static_cast<void>(::recv(client, request, sizeof request, 0));
                ::close(client);
            }
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// No status line at all is no answer, unlike an answer cut short.
TEST_F(DownloadTest, EmptyReplyIsNoAnswer) {
    const ClosingPort closing;
    const DownloadResult result = FetchUrl(closing.Url("/page"));
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kNetwork);
    EXPECT_EQ(result.http_status, 0);
    EXPECT_FALSE(Page().has_value());
}
#endif

std::string HttpDate(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

TEST_F(DownloadTest, RetryAfterIsReadInBothForms) {
    const std::time_t now = std::time(nullptr);
    const struct {
        std::optional<std::string> header;
        long min;
        long max;
    } cases[] = {
        {"120", 120, 120},
        {" 0 ", 0, 0},
        {HttpDate(now + 3600), 3590, 3600},
        {HttpDate(now - 3600), 0, 0},
        {"soon", -1, -1},
        {"-5", -1, -1},
        {std::nullopt, -1, -1},
    };
    for (const auto& c : cases) {
        Serve("busy", Delivery::kWhole, 503, c.header);
        const DownloadResult result = Fetch("/page");
        EXPECT_EQ(result.http_status, 503);
        EXPECT_GE(result.retry_after_sec, c.min) << c.header.value_or("(none)");
        EXPECT_LE(result.retry_after_sec, c.max) << c.header.value_or("(none)");
    }
}

TEST(DownloadOptionsTest, TimeoutsComeFromTheEnvironmentWhenWellFormed) {
    const DownloadOptions defaults;
    EXPECT_EQ(defaults.page_timeout_sec, 300);
    const long connect = defaults.connect_timeout_sec;
    const long stall = defaults.stall_timeout_sec;
    const long page = defaults.page_timeout_sec;
    const struct {
        const char* connect;
        const char* stall;
        const char* page;
        long want_connect;
        long want_stall;
        long want_page;
    } cases[] = {
        {"5", "7", "9", 5, 7, 9},
        {nullptr, nullptr, nullptr, connect, stall, page},
        {"", "abc", " ", connect, stall, page},
        {"-3", "0", "-1", connect, stall, page},
        {"12x", " 4", "2s", connect, stall, page},
        {"99999999999999999999", "86400", "86401", connect, 86400, page},
    };
    for (const auto& c : cases) {
        const ScopedEnv connect_env("PALVENOR_CONNECT_TIMEOUT", c.connect);
        const ScopedEnv stall_env("PALVENOR_STALL_TIMEOUT", c.stall);
        const ScopedEnv page_env("PALVENOR_PAGE_TIMEOUT", c.page);
        const DownloadOptions options = DownloadOptions::FromEnvironment();
        EXPECT_EQ(options.connect_timeout_sec, c.want_connect) << (c.connect ? c.connect : "-");
        EXPECT_EQ(options.stall_timeout_sec, c.want_stall) << (c.stall ? c.stall : "-");
        EXPECT_EQ(options.page_timeout_sec, c.want_page) << (c.page ? c.page : "-");
    }
}

TEST(DownloadOptionsTest, CertificateFileComesFromTheEnvironment) {
    {
        const ScopedEnv ca("PALVENOR_CA_FILE", "/some/where/ca.pem");
        EXPECT_EQ(DownloadOptions::FromEnvironment().ca_file, "/some/where/ca.pem");
    }
    const ScopedEnv ca("PALVENOR_CA_FILE", nullptr);
    EXPECT_EQ(DownloadOptions::FromEnvironment().ca_file, "");
}

TEST(DownloadOptionsTest, FreshConnectionsOnlyWhenTheEnvironmentSaysOne) {
    const struct {
        const char* value;
        bool fresh;
    } cases[] = {{"1", true}, {nullptr, false}, {"0", false}, {"", false}, {"yes", false}};
    for (const auto& c : cases) {
        const ScopedEnv fresh("PALVENOR_FRESH_CONNECTIONS", c.value);
        EXPECT_EQ(DownloadOptions::FromEnvironment().fresh_connections, c.fresh)
            << (c.value ? c.value : "-");
    }
}

}  // namespace
}  // namespace palvenor::test
