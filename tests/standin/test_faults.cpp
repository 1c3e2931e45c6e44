// Quick checks that each fault mode misbehaves as announced and that normal
// service resumes when a rule is used up.
#include <gtest/gtest.h>

#include <thread>

#include "core/site/result_list.h"
#include "core/text/lines.h"
#include "read_as_run.h"
#include "site_fixture.h"

namespace palvenor::standin {
namespace {

using test::ReadList;
using test::SiteFixture;

// Walks the text one sequence at a time: the lead byte gives the length, and the rest of the
// sequence must be continuation bytes. Length 0 marks a byte that can't start one: a continuation
// byte, 0xC0 or 0xC1, which could only begin overlong forms, or 0xF5 and up, which lie past
// U+10FFFF. Empty text is valid.
bool ValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80                   ? 1
                              : lead >= 0xC2 && lead < 0xE0 ? 2
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5 ? 4
                                                            : 0;
        // A sequence cut short by the end of the text fails here, before the loop would read past
        // it.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::vector<std::string_view> Lines(std::string_view page) {
    std::vector<std::string_view> lines;
    SplitLineViews(page, lines);
    return lines;
}

size_t LongestLine(std::string_view page) {
    size_t longest = 0;
    for (std::string_view line : Lines(page)) {
        longest = std::max(longest, line.size());
    }
    return longest;
}

// Refers to answers held by the running test, so it is good only during the check call.
struct Answer {
    const httplib::Response& res;
    const std::string& normal;  // the same address without the fault
    std::string base_url;
    std::string target;
};

// check is a plain function pointer, so the lambdas below can't capture and get all they need
// through Answer. name becomes part of the test's name, so it must be unique and made of letters
// and digits.
struct FaultCase {
    const char* name;
    FaultRule rule;
    bool detail;  // ask for a detail page instead of the list of the 23 wards
    void (*check)(const Answer&);
};

const FaultCase kCases[] = {
    {"StatusWithBody",
     {.mode = FaultMode::Status, .status = 503, .retry_after_sec = 7},
     false,
     [](const Answer& a) {
         EXPECT_EQ(a.res.status, 503);
         EXPECT_EQ(a.res.get_header_value("Retry-After"), "7");
         EXPECT_NE(a.res.body.find("503"), std::string::npos);
     }},
    {"StatusWithoutBody",
     {.mode = FaultMode::Status, .status = 500, .status_body = false},
     true,
     [](const Answer& a) {
         EXPECT_EQ(a.res.status, 500);
         EXPECT_TRUE(a.res.body.empty());
         EXPECT_FALSE(a.res.has_header("Retry-After"));
     }},
    {"RedirectToFile",
     {.mode = FaultMode::Redirect, .location = "file:///etc/passwd"},
     true,
     [](const Answer& a) {
         // No redirect_status is set, so 302 is the expected default. The client is not told to
         // follow redirects and hands back the answer itself.
         EXPECT_EQ(a.res.status, 302);
         EXPECT_EQ(a.res.get_header_value("Location"), "file:///etc/passwd");
     }},
    {"RedirectLoop",
     {.mode = FaultMode::Redirect, .redirect_status = 301},
     false,
     [](const Answer& a) {
         EXPECT_EQ(a.res.status, 301);
         // Without a location the redirect points back at the address just asked for, which is
         // what makes the loop.
         EXPECT_EQ(a.res.get_header_value("Location"), a.base_url + a.target);
     }},
    {"HugeBody",
     {.mode = FaultMode::HugeBody, .huge_mb = 3},
     false,
     [](const Answer& a) {
         // Three times 2^20 is 3,145,728 bytes. The reader must find neither a count nor entries
         // in them.
         EXPECT_EQ(a.res.body.size(), size_t{3} << 20);
         const test::ListRead list = ReadList(a.res.body);
         EXPECT_EQ(list.entries_announced, 0);
         EXPECT_TRUE(list.entries.empty());
     }},
    {"LongLine",
     {.mode = FaultMode::LongLine},
     false,
     [](const Answer& a) {
         EXPECT_EQ(LongestLine(a.res.body), size_t{1} << 20);
         EXPECT_EQ(ReadList(a.res.body).entries, ReadList(a.normal).entries);
     }},
    {"InvalidUtf8",
     {.mode = FaultMode::InvalidUtf8},
     true,
     [](const Answer& a) {
         // The normal page is checked too, so that the bad bytes can only come from the fault,
         // which also adds one line.
         EXPECT_TRUE(ValidUtf8(a.normal));
         EXPECT_FALSE(ValidUtf8(a.res.body));
         EXPECT_EQ(Lines(a.res.body).size(), Lines(a.normal).size() + 1);
     }},
    {"NulBytes",
     {.mode = FaultMode::NulBytes},
     true,
     [](const Answer& a) {
         EXPECT_GT(std::count(a.res.body.begin(), a.res.body.end(), '\0'), 10);
         EXPECT_EQ(a.normal.find('\0'), std::string::npos);
     }},
    {"CrOnlyLineEnds",
     {.mode = FaultMode::CrOnlyLineEnds},
     false,
     [](const Answer& a) {
         std::string restored = a.res.body;
         EXPECT_EQ(restored.find('\n'), std::string::npos);
         std::replace(restored.begin(), restored.end(), '\r', '\n');
         // Equality after turning each CR into LF shows that nothing but the line ends changed.
         EXPECT_EQ(restored, a.normal);
     }},
    {"OverAnnounce",
     {.mode = FaultMode::OverAnnounce},
     false,
     [](const Answer& a) {
         const test::ListRead list = ReadList(a.res.body);
         // The list announces 100000 entries but holds three, and each of those must be one the
         // small directory can find.
         EXPECT_EQ(list.entries_announced, 100000);
         ASSERT_EQ(list.entries.size(), 3u);
         for (const ListEntry& entry : list.entries) {
             EXPECT_TRUE(DirectoryFor(Scale::Small).Find(entry.office_serial, entry.serial));
         }
     }},
    {"OverAnnounceLeavesDetailsAlone",
     {.mode = FaultMode::OverAnnounce},
     true,
     [](const Answer& a) { EXPECT_EQ(a.res.body, a.normal); }},
    {"BrokenTags",
     {.mode = FaultMode::BrokenTags},
     false,
     [](const Answer& a) {
         EXPECT_NE(a.res.body.find("\n<div class=\"notice\"\n"), std::string::npos);
         // The repeated piece is 21 bytes, so the longest line has at least 105,000.
         EXPECT_GE(LongestLine(a.res.body), 5000 * std::string("<div><span class=\"x\">").size());
         EXPECT_EQ(ReadList(a.res.body).entries, ReadList(a.normal).entries);
     }},
};

// Each case gets a new fixture, and with it a new site, so no rule or request record carries over.
class FaultModes : public SiteFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultModes, MisbehaveAsAnnounced) {
    const FaultCase& c = GetParam();
    const std::string target =
        c.detail ? DetailTarget(DirectoryFor(Scale::Small).ByNumber(0)) : ResultListTarget(12);
    // The normal page is fetched before the fault is set; it is the measure for the checks and
    // takes request index 0, which leaves index 1 for the faulted one.
    const auto normal = Get(target);
    ASSERT_TRUE(normal);
    site_.SetFault(c.rule);
    const auto faulted = Get(target);
    ASSERT_TRUE(faulted) << httplib::to_string(faulted.error());
    c.check({*faulted, normal->body, site_.BaseUrl(), target});
    // A followed redirect loop would show up here as further requests.
    ASSERT_EQ(site_.Requests().size(), 2u);
    EXPECT_TRUE(site_.Requests()[1].faulted);
}

INSTANTIATE_TEST_SUITE_P(Standin, FaultModes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteFixture, ResetMidBodyDeliversHalfThenDrops) {
    const std::string target = ResultListTarget(12);
    // Measured before the fault is set. The half expected below is rounded down: 1001 bytes would
    // give 500.
    const size_t full = Get(target)->body.size();
    site_.SetFault({.mode = FaultMode::ResetMidBody});
    std::string received;
    const auto res = client_->Get(target, [&](const char* data, size_t size) {
        received.append(data, size);
        return true;
    });
    EXPECT_FALSE(res);
    EXPECT_EQ(received.size(), full / 2);
}

TEST_F(SiteFixture, SlowDripSendsOneByteAtATime) {
    const std::string target = ResultListTarget(12);
    const std::string normal = Get(target)->body;
    site_.SetFault({.mode = FaultMode::SlowDrip, .drip_interval_ms = 100});
    std::string received;
    const auto start = std::chrono::steady_clock::now();
    client_->Get(target, [&](const char* data, size_t size) {
        received.append(data, size);
        // Returning false at the third byte ends the transfer, which would otherwise drip on
        // through the whole page.
        return received.size() < 3;
    });
    // Three pauses of 100 ms meet this with 50 ms to spare; two would fall short.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(received, normal.substr(0, 3));
}

// Rules pick their requests by a part of the address and may run out, after
// which the next rule or normal service takes over.
TEST_F(SiteFixture, RulesApplyToMatchingRequestsUntilUsedUp) {
    site_.AddFault(
        {.mode = FaultMode::Status, .match = "search2.php", .first_n = 2, .status = 503});
    site_.AddFault(
        {.mode = FaultMode::Status, .match = "search2.php", .first_n = 1, .status = 429});
    const std::string detail = DetailTarget(DirectoryFor(Scale::Small).ByNumber(0));
    // The first rule answers two detail requests with 503, the second rule one with 429, and the
    // fourth request finds no rule left. The list requests don't match search2.php and so use up
    // neither rule.
    const struct {
        std::string target;
        int status;
    } kSequence[] = {
        {ResultListTarget(0), 200}, {detail, 503}, {detail, 503}, {detail, 429}, {detail, 200},
        {ResultListTarget(0), 200}};
    for (const auto& step : kSequence) {
        const auto res = Get(step.target);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, step.status) << step.target;
    }
    const auto records = site_.Requests();
    ASSERT_EQ(records.size(), std::size(kSequence));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].faulted, kSequence[i].status != 200) << i;
    }
    site_.ClearFaults();
    EXPECT_EQ(Get(detail)->status, 200);
}

// Answers that wait must not hold up Stop, or every failing test would hang.
class WaitingModes : public SiteFixture, public ::testing::WithParamInterface<FaultMode> {};

TEST_P(WaitingModes, AreReleasedByStop) {
    // A drip interval of a minute keeps SlowDrip waiting well past the two seconds allowed below.
    site_.SetFault({.mode = GetParam(), .drip_interval_ms = 60000});
    std::thread asker([client = MakeClient()] { client->Get(ResultListTarget(12)); });
    // Waits up to 5 seconds (500 times 10 ms) for the request to arrive; stopping earlier would
    // not test a waiting answer.
    for (int i = 0; i < 500 && site_.Requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(site_.Requests().size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    site_.Stop();
    // Two seconds is well under the client's read timeout of 10, so the client giving up can't be
    // what frees Stop.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    asker.join();
}

INSTANTIATE_TEST_SUITE_P(Standin, WaitingModes,
                         ::testing::Values(FaultMode::Hang, FaultMode::SlowDrip),
                         [](const auto& info) {
                             return info.param == FaultMode::Hang ? "Hang" : "SlowDrip";
                         });

}  // namespace
}  // namespace palvenor::standin
