// How the page is asked for: direct, with our user-agent, no cookies, safe
// redirects, bounded waits, and what the answer says about retrying.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "core/site.h"
#include "download_fixture.h"

namespace palvenor::test {
namespace {

using Clock = std::chrono::steady_clock;

// The second pass puts a page on disk first: a failed fetch has to clear it, or a caller could
// take the old page for the new answer. The port is held but does not listen, so the connection
// itself fails and no HTTP answer exists.
TEST_F(DownloadTest, UnreachableAddressLeavesNoPageFile) {
    const HeldPort refusing(/*listen=*/false);
    for (bool earlier_page : {false, true}) {
        if (earlier_page) {
            WriteFile(page_path_, "an earlier page\n");
        }
        const DownloadResult result = FetchUrl(refusing.Url("/page"));
        // Stops the test when the fetch succeeds, since the lines below read error(), which has
        // meaning only on failure.
        ASSERT_FALSE(result.transfer.ok());
        EXPECT_EQ(result.transfer.error().kind, ErrorKind::kCannotConnect);
        EXPECT_EQ(result.transfer.error().detail, refusing.Url("/page"));
        EXPECT_FALSE(result.transfer.error().system_text.empty());
        // Zero marks that no status line was received, so it cannot be mixed up with a real HTTP
        // status.
        EXPECT_EQ(result.http_status, 0);
        EXPECT_FALSE(Page().has_value()) << "earlier page: " << earlier_page;
    }
}

// The order matters: the headers are looked at after the second fetch, so an empty Cookie shows
// that nothing was carried over from the /cookie answer.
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
    // Four plain pages take four requests and /old takes two more, its own and the one for /new.
    // All six must leave the connection count at 1.
    for (int i = 0; i < 4; ++i) {
        Serve("page " + std::to_string(i) + "\n");
        EXPECT_TRUE(Fetch("/page").transfer.ok());
        EXPECT_EQ(Page(), "page " + std::to_string(i) + "\n");
    }
    EXPECT_TRUE(Fetch("/old").transfer.ok());
    EXPECT_EQ(Page(), "new page\n");
    EXPECT_EQ(server_.Connections(), 1);

    // The server is kept and only the downloader is replaced, so the count goes on from 1 rather
    // than from zero.
    DownloadOptions fresh = QuickOptions();
    fresh.fresh_connections = true;
    downloader_ = std::make_unique<Downloader>(fresh);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Fetch("/page").transfer.ok());
    }
    // Wine pools connections for the whole process, not per session: the
    // first fresh request may go on the one the earlier downloader left.
    EXPECT_LE(server_.Connections(), 1 + 3);
    // Elsewhere each of the three requests opens its own connection, and with the upper bound this
    // pins the count at exactly 4. Under Wine one may be reused, so 3 is enough.
    EXPECT_GE(server_.Connections(), UnderWine() ? 1 + 2 : 1 + 3);
}

TEST_F(DownloadTest, ProxyVariablesAreIgnored) {
    // Nothing listens at the proxy address, so a fetch that obeyed one of the variables would fail
    // instead of reaching the test server.
    const HeldPort dead_proxy(/*listen=*/false);
    const std::string proxy = dead_proxy.Url("");
    // The settings have to last until the fetch is done, hence the named array. Both spellings of
    // no_proxy are cleared too, because an exemption for loopback addresses would let the test
    // succeed even if proxies were honoured.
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
    // One call covers both requests. The status reported is that of the last answer, 200, not the
    // redirect's, and the page file holds nothing from the first body.
    const DownloadResult result = Fetch("/old");
    EXPECT_TRUE(result.transfer.ok()) << result.transfer.error().system_text;
    EXPECT_EQ(result.http_status, 200);
    EXPECT_EQ(Page(), "new page\n");
    EXPECT_EQ(Hits("/new"), 1);
}

TEST_F(DownloadTest, RedirectLoopStopsAfterTenRedirects) {
    // The time limit catches a loop that ends only because some timeout ran out, not because the
    // redirects were counted.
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
    // Whether a page file is left is not fixed here. What must not be in it is "root:", the text a
    // Unix password file would bring.
    EXPECT_FALSE(page.has_value() && page->find("root:") != std::string::npos);
}

TEST_F(DownloadTest, SilentServerIsGivenUpAfterTheStallTimeout) {
    // This port listens but nobody answers, so the connection can be made and the wait is for
    // data. That is the stall timeout's case, not the connect timeout's.
    const HeldPort silent(/*listen=*/true);
    // Has to be set before FromEnvironment() is called in the fetch below, as the limit of one
    // second is read there.
    const ScopedEnv stall("PALVENOR_STALL_TIMEOUT", "1");
    const auto start = Clock::now();
    const DownloadResult result = FetchUrl(silent.Url("/page"), DownloadOptions::FromEnvironment());
    // Eight seconds leave a slow machine ample room beyond the one second asked for, yet still
    // fail if the setting is ignored in favour of a much longer wait.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
    ASSERT_FALSE(result.transfer.ok());
    EXPECT_EQ(result.transfer.error().kind, ErrorKind::kTimedOut);
    EXPECT_FALSE(Page().has_value());
}

// Writes a time in the form HTTP headers use, which is in GMT whatever the local zone, hence
// gmtime_r. Time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT". The day and month names follow the C
// locale setting, so they are English only while that is left at its default.
std::string HttpDate(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

TEST_F(DownloadTest, RetryAfterIsReadInBothForms) {
    const std::time_t now = std::time(nullptr);
    // Seconds and dates both end up as seconds to wait. A date an hour ahead may lose up to ten
    // seconds while the test runs, so 3590 to 3600 is accepted; a date already past gives 0. Text,
    // a negative number and a missing header all give -1, which keeps "no usable value" apart from
    // "retry at once".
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
    // The whole value must be a positive number: "12x" and " 4" are refused rather than read as 12
    // and 4, and so are zero, negative and overflowing values. Each variable is judged alone, so
    // in the last row the connect timeout falls back to its default while the stall timeout
    // becomes 86400.
    const struct {
        const char* connect;
        const char* stall;
        long want_connect;
        long want_stall;
    } cases[] = {
        {"5", "7", 5, 7},
        {nullptr, nullptr, defaults.connect_timeout_sec, defaults.stall_timeout_sec},
        {"", "abc", defaults.connect_timeout_sec, defaults.stall_timeout_sec},
        {"-3", "0", defaults.connect_timeout_sec, defaults.stall_timeout_sec},
        {"12x", " 4", defaults.connect_timeout_sec, defaults.stall_timeout_sec},
        {"99999999999999999999", "86400", defaults.connect_timeout_sec, 86400},
    };
    for (const auto& c : cases) {
        const ScopedEnv connect("PALVENOR_CONNECT_TIMEOUT", c.connect);
        const ScopedEnv stall("PALVENOR_STALL_TIMEOUT", c.stall);
        const DownloadOptions options = DownloadOptions::FromEnvironment();
        EXPECT_EQ(options.connect_timeout_sec, c.want_connect) << (c.connect ? c.connect : "-");
        EXPECT_EQ(options.stall_timeout_sec, c.want_stall) << (c.stall ? c.stall : "-");
    }
}

// The inner braces end the first setting before the second is made, so the two never overlap on
// the same variable. With no variable the path is empty.
TEST(DownloadOptionsTest, CertificateFileComesFromTheEnvironment) {
    {
        const ScopedEnv ca("PALVENOR_CA_FILE", "/some/where/ca.pem");
        EXPECT_EQ(DownloadOptions::FromEnvironment().ca_file, "/some/where/ca.pem");
    }
    const ScopedEnv ca("PALVENOR_CA_FILE", nullptr);
    EXPECT_EQ(DownloadOptions::FromEnvironment().ca_file, "");
}

// Just the exact text "1" turns this on; "yes" leaves connections shared like any other value.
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
