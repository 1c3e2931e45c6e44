// Every way the site can misbehave, end to end: the run never hangs, never
// breaks the file, and every page it could not fetch is counted.
#include <sys/resource.h>

#include <optional>

#include "core/journal/page_failure.h"
#include "core/run/error_text.h"
#include "core/run/search_run.h"
#include "engine_fixture.h"
#include "standin/standin_site.h"

namespace palvenor::test {
namespace {

using standin::FaultMode;
using standin::FaultRule;

// One row of the table: the fault the site plays and what the run must report for it. Whether lost
// is set picks the branch of the test: exactly one failed page of that kind, or no failure beyond
// the one labels_may_be_cut allows.
struct FaultCase {
    const char* name;
    FaultRule rule;
    std::optional<ErrorKind> lost;  // why the page was not fetched; nullopt: it was
    int records;                    // -1: depends on whether a byte arrived in time
    // Redirects that are followed count too, since the fault answers each of them. In RedirectLoop
    // an attempt is the first request plus ten redirects, so three attempts make 3 x 11 = 33.
    int attempts;                   // requests the fault answered
    // The page file keeps each piece of the body up to its first NUL: where
    // the NULs fall in the pieces decides whether any label is left, so the
    // page may come whole and still not be understood.
    bool labels_may_be_cut = false;
};

constexpr auto kFetched = std::nullopt;

// Area 1 lists one attorney: a list page and one detail page.
const FaultCase kCases[] = {
    {"Hang", {.mode = FaultMode::Hang, .match = "search2"}, ErrorKind::kTimedOut, 0, 3},
    {"ResetMidBody",
     {.mode = FaultMode::ResetMidBody, .match = "search2"},
     ErrorKind::kCutShort,
     1,
     3},
    {"SlowDrip",
     {.mode = FaultMode::SlowDrip, .match = "search2", .drip_interval_ms = 2500},
     ErrorKind::kTimedOut,
     -1,
     3},
    {"NotFoundWithBody",
     {.mode = FaultMode::Status, .match = "search2", .status = 404},
     ErrorKind::kHttpStatus,
     1,
     1},
    {"NotFoundWithoutBody",
     {.mode = FaultMode::Status, .match = "search2", .status = 404, .status_body = false},
     ErrorKind::kHttpStatus,
     0,
     1},
    {"ServerErrorWithoutBody",
     {.mode = FaultMode::Status, .match = "search2", .status = 500, .status_body = false},
     ErrorKind::kHttpStatus,
     0,
     3},
    {"TooManyRequests",
     {.mode = FaultMode::Status, .match = "search2", .status = 429},
     ErrorKind::kHttpStatus,
     1,
     3},
    // Ten redirects followed on each of the three attempts, then given up.
    {"RedirectLoop",
     {.mode = FaultMode::Redirect, .match = "search2"},
     ErrorKind::kRedirect,
     0,
     33},
    {"RedirectToFile",
     {.mode = FaultMode::Redirect, .match = "search2", .location = "file:///etc/passwd"},
     ErrorKind::kRedirect,
     0,
     3},
    {"HugeBody",
     {.mode = FaultMode::HugeBody, .match = "search2", .huge_mb = 50},
     ErrorKind::kTooLarge,
     0,
     1},
    {"LongLine", {.mode = FaultMode::LongLine, .match = "search2"}, kFetched, 1, 1},
    {"InvalidUtf8", {.mode = FaultMode::InvalidUtf8, .match = "search2"}, kFetched, 1, 1},
    {"NulBytes", {.mode = FaultMode::NulBytes, .match = "search2"}, kFetched, 1, 1, true},
    {"CrOnlyLineEnds", {.mode = FaultMode::CrOnlyLineEnds, .match = "search2"}, kFetched, 1, 1},
    {"BrokenTags", {.mode = FaultMode::BrokenTags, .match = "search2"}, kFetched, 1, 1},
    {"OverAnnounce", {.mode = FaultMode::OverAnnounce, .match = "search1"}, kFetched, 3, 1},
};

class FaultTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        ASSERT_TRUE(site_.Start(0));
        config_ = QuickConfig(dir_);
        config_.site_base = site_.BaseUrl();
        // Two waits allow three attempts, which is where the 3 in the attempts column comes from.
        // The 404 and HugeBody rows expect 1, because those outcomes are not tried again.
        config_.retry_waits = {std::chrono::milliseconds(10), std::chrono::milliseconds(10)};
        // SlowDrip leaves 2500 ms between its pieces, so a limit of 1 s runs out inside a gap and
        // the page ends as kTimedOut. A limit above that interval would change the case.
        config_.download.stall_timeout_sec = 1;
        config_.download.connect_timeout_sec = 2;
        config_.areas = {1};
    }
    void TearDown() override {
        site_.Stop();
        std::filesystem::remove_all(dir_);
    }

    standin::StandinSite site_;
    RecordingHost host_;
    RunConfig config_;
    std::string dir_;
};

// The figure is the high-water mark of the whole process and never falls, so the difference of two
// readings shows only growth past the earlier peak. Linux gives it in kilobytes, which the 20 *
// 1024 limit relies on.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_P(FaultTest, CountedAndFileIntact) {
    const FaultCase& c = GetParam();
    site_.SetFault(c.rule);
    const long rss_before = PeakRssKb();
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = Execute(config_, host_);
    const auto took = std::chrono::steady_clock::now() - started;

    if (c.lost) {
        EXPECT_EQ(outcome.failed_pages, 1);
        // A wrong size has to end the test here, because the next lines read element 0.
        ASSERT_EQ(outcome.page_failures.size(), 1u);
        EXPECT_EQ(outcome.page_failures[0].error.kind, *c.lost);
        // Position 0 means that the address starts with the site's search2 page: the failure has
        // to name the detail page, not the list page that led to it.
        EXPECT_EQ(outcome.page_failures[0].address.find(config_.site_base + "/area/search2.php"),
                  0u);
    } else {
        // The count and the list have to agree here too, as NulBytes may leave an entry of kind
        // kPageNotUnderstood. Any other entry fails the test and prints its address and error.
        EXPECT_EQ(outcome.failed_pages, static_cast<int>(outcome.page_failures.size()));
        for (const PageFailure& failure : outcome.page_failures) {
            if (!c.labels_may_be_cut || failure.error.kind != ErrorKind::kPageNotUnderstood) {
                ADD_FAILURE() << failure.address << ": " << DescribeError(failure.error);
            }
        }
    }
    if (c.records >= 0) {
        EXPECT_EQ(outcome.records, c.records);
    }
    int attempts = 0;
    for (const auto& request : site_.Requests()) {
        // The flag adds 0 or 1, so requests the fault did not touch, such as the list page in the
        // search2 cases, are left out.
        attempts += request.faulted;
    }
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(host_.finishes, 1);
    EXPECT_LT(took, std::chrono::seconds(20)) << "a fault must never hold a run for long";
    // Memory stays flat whatever the site sends (a 50 MiB body included).
    EXPECT_LT(PeakRssKb() - rss_before, 20 * 1024);

    const std::string csv = ReadFile(config_.output_path);
    // A Unix password file holds this text. Finding it would mean that RedirectToFile made the run
    // copy a local file into the results.
    EXPECT_EQ(csv.find("root:"), std::string::npos);
    EXPECT_EQ(csv.find('\0'), std::string::npos);
    // Steps over the header line and the two bytes of its CR LF, so that the loop counts records
    // alone.
    size_t start = csv.find("\r\n") + 2;
    int lines = 0;
    // Only lines closed by CR LF are counted, so a record cut off at the end of the file makes the
    // count differ from outcome.records.
    for (size_t end = csv.find("\r\n", start); end != std::string::npos;
         start = end + 2, end = csv.find("\r\n", start), ++lines) {
        EXPECT_EQ(RecordFields(csv.substr(start, end - start)).size(), 16u);
    }
    EXPECT_EQ(lines, outcome.records);
    EXPECT_FALSE(std::filesystem::exists(config_.page_file_path));
}

// The row's name becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores and wants no name twice.
INSTANTIATE_TEST_SUITE_P(Site, FaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FaultTestRedirect, ToAnotherPageIsFollowed) {
    const std::string dir = MakeTempDir();
    standin::StandinSite site;
    ASSERT_TRUE(site.Start(0));
    const auto other = standin::DirectoryFor(standin::Scale::Small).Entry(12, 0);
    site.SetFault({.mode = FaultMode::Redirect,
                   .match = "search2",
                   .first_n = 1,
                   .location = standin::DetailTarget(other)});
    RunConfig config = QuickConfig(dir);
    config.site_base = site.BaseUrl();
    config.areas = {1};
    RecordingHost host;
    const RunOutcome outcome = Execute(config, host);
    EXPECT_EQ(outcome.failed_pages, 0);
    EXPECT_EQ(outcome.records, 1);
    // The number belongs to the entry the redirect points at, so finding it shows that the target
    // page was read and became the one record.
    EXPECT_NE(ReadFile(config.output_path).find(other.registration_number), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace palvenor::test
