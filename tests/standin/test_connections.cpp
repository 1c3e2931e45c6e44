// How the site keeps its connections: as a common server keeps them, without
// holding an answer back behind a delayed acknowledgement, and behind a relay
// that makes the loopback as far away as a real link.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

#include "standin/standin_site.h"

namespace palvenor::standin {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A client that keeps its connection, as the program does.
std::unique_ptr<httplib::Client> KeepingClient(const StandinSite& site) {
    auto client = std::make_unique<httplib::Client>(site.BaseUrl());
    client->set_keep_alive(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(10);
    return client;
}

TEST(SiteConnections, KeptForAHundredAnswersOrClosedAfterEachWhenAsked) {
    const struct {
        int max_requests;
        int requests;
        int connections;
        const char* last_connection_header;
    } cases[] = {
        {100, 101, 2, ""},
        {100, 100, 1, "close"},
        {1, 3, 3, "close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_requests);
        Options options;
        options.max_requests_per_connection = c.max_requests;
        StandinSite site(options);
        ASSERT_TRUE(site.Start());
        auto client = KeepingClient(site);
        std::string last_connection_header;
        for (int i = 0; i < c.requests; ++i) {
            const auto answer = client->Get(ResultListTarget(1));
            ASSERT_TRUE(answer);
            ASSERT_EQ(answer->status, 200);
            last_connection_header = answer->get_header_value("Connection");
        }
        EXPECT_EQ(last_connection_header, c.last_connection_header);
        EXPECT_EQ(site.Connections(), c.connections);
    }
}

// An answer is written in two pieces, head and body. Were the second held
// back until the first is acknowledged, every answer on a kept connection
// would wait for the client's delayed ACK, about 40 ms.
TEST(SiteConnections, AnswersOnAKeptConnectionAreNotHeldBack) {
    StandinSite site;
    ASSERT_TRUE(site.Start());
    auto client = KeepingClient(site);
    constexpr int kRequests = 50;
    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_TRUE(client->Get(ResultListTarget(12)));
    }
    EXPECT_LT(Clock::now() - start, milliseconds(kRequests * 20));
    EXPECT_EQ(site.Connections(), 1);
}

// A new connection costs a round trip before it carries anything, and each
// request one more; the pages arrive whole.
TEST(SiteConnections, RelayPlaysTheRoundTripOfALink) {
    constexpr int kRttMs = 100;
    Options plain;
    StandinSite direct(plain);
    Options far;
    far.link.rtt_ms = kRttMs;
    StandinSite relayed(far);
    ASSERT_TRUE(direct.Start());
    ASSERT_TRUE(relayed.Start());
    ASSERT_NE(relayed.Port(), 0);

    auto client = KeepingClient(relayed);
    auto start = Clock::now();
    const auto first = client->Get(ResultListTarget(12));
    const auto on_new_connection = Clock::now() - start;
    start = Clock::now();
    const auto second = client->Get(ResultListTarget(13));
    const auto on_kept_connection = Clock::now() - start;

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->body, KeepingClient(direct)->Get(ResultListTarget(12))->body);
    EXPECT_EQ(second->body, KeepingClient(direct)->Get(ResultListTarget(13))->body);
    EXPECT_GE(on_new_connection, milliseconds(2 * kRttMs));
    EXPECT_GE(on_kept_connection, milliseconds(kRttMs));
    EXPECT_LT(on_kept_connection, milliseconds(2 * kRttMs));
    EXPECT_EQ(relayed.Connections(), 1);
}

}  // namespace
}  // namespace palvenor::standin
