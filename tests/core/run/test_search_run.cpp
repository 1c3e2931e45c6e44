// Whole runs over several areas against the stand-in site: the file byte for
// byte, the order of everything, stops, and a site that fails.
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "core/download/user_agent.h"
#include "core/journal/page_failure.h"
#include "core/run/search_run.h"
#include "core/site/site.h"
#include "engine_fixture.h"
#include "standin/change_lines.h"
#include "standin/standin_site.h"

namespace palvenor::test {
namespace {

using standin::FaultMode;
using standin::FaultRule;
using standin::StandinSite;

// Area 12 carries the awkward values (a name beyond the BMP, a comma, a
// double quote); area 2 lists nobody.
const std::vector<int> kAreas = {52, 2, 12, 1};
const char kGolden[] = PALVENOR_TEST_DATA "/expected_run.csv";
const char kSiteToken[] = "{SITE}";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

size_t CountLines(const std::string& csv) {
    return static_cast<size_t>(std::count(csv.begin(), csv.end(), '\n'));
}

class SearchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        config_ = QuickConfig(dir_);
        config_.areas = kAreas;
    }
    void TearDown() override {
        site_.reset();
        chmod(dir_.c_str(), 0700);
        std::filesystem::remove_all(dir_);
    }

    void StartSite(standin::Options options = {}) {
        site_ = std::make_unique<StandinSite>(options);
        ASSERT_TRUE(site_->Start(0));
        config_.site_base = site_->BaseUrl();
    }
    RunOutcome Run() { return Execute(config_, host_); }
    // The file with the site's address replaced by a token, as the golden file has it.
    std::string Csv() const {
        return ReplaceAll(ReadFile(config_.output_path), config_.site_base, kSiteToken);
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& r : site_->Requests()) {
            targets.push_back(r.target);
        }
        return targets;
    }

    std::unique_ptr<StandinSite> site_;
    RecordingHost host_;
    RunConfig config_;
    std::string dir_;
};

TEST_F(SearchRunTest, FileMatchesTheCheckedCopy) {
    StartSite();
    const RunOutcome outcome = Run();
    const std::string csv = Csv();
    if (std::getenv("PALVENOR_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(kGolden, std::ios::binary) << csv;
    }
    EXPECT_EQ(csv, ReadFile(kGolden));
    EXPECT_TRUE(outcome.output_opened);
    EXPECT_TRUE(outcome.found_any);
    EXPECT_EQ(outcome.records, 12);
    EXPECT_EQ(outcome.failed_pages, 0);
    EXPECT_FALSE(std::filesystem::exists(config_.page_file_path));
}

TEST_F(SearchRunTest, AreasInListOrderAndProgressInStep) {
    StartSite();
    Run();
    std::vector<int> stepped;
    for (const auto& e : host_.events) {
        if (e.kind == "step") {
            stepped.push_back(e.current_area);
        }
    }
    EXPECT_EQ(stepped, (std::vector<int>{1, 2, 12, 52}));
    ASSERT_FALSE(host_.events.empty());
    EXPECT_EQ(host_.events.front(), (RecordingHost::Event{"init", 4, 0, 0, 0}));
    EXPECT_EQ(host_.finishes, 1);

    std::vector<std::string> lists;
    for (const std::string& target : Targets()) {
        if (target.find("search1.php") != std::string::npos) {
            lists.push_back(target);
        }
    }
    EXPECT_EQ(lists, (std::vector<std::string>{
                         standin::ResultListTarget(1), standin::ResultListTarget(2),
                         standin::ResultListTarget(12), standin::ResultListTarget(52)}));
    for (const auto& r : site_->Requests()) {
        EXPECT_EQ(r.user_agent, kUserAgent);
    }
}

// A run against a later month of the site finds what that month changed:
// the newcomer's and the moved attorney's new pages, and neither the page of
// someone who left nor a moved attorney's old one. Its file goes where users
// keep theirs, under a Japanese name in a folder with a space.
TEST_F(SearchRunTest, RunOfALaterMonthFindsItsChanges) {
    const auto& changes = standin::DirectoryFor(standin::Scale::Small, 1).Changes();
    std::set<int> areas;
    for (const auto& change : changes) {
        areas.insert(change.area);
    }
    config_.areas.assign(areas.begin(), areas.end());
    std::filesystem::create_directories(Utf8Path(dir_ + "/取得 結果"));
    config_.output_path = dir_ + "/取得 結果/弁理士一覧.csv";
    standin::Options later;
    later.revision = 1;
    StartSite(later);
    ASSERT_TRUE(Run().output_opened);
    const std::string csv = ReadFile(config_.output_path);
    const auto listed = [&csv, this](const std::string& office_serial, const std::string& serial) {
        standin::Attorney a;
        a.office_serial = office_serial;
        a.serial = serial;
        return Contains(csv, config_.site_base + standin::DetailTarget(a));
    };
    std::set<standin::ChangeKind> seen;
    for (const auto& change : changes) {
        SCOPED_TRACE(standin::ChangeLine(change));
        seen.insert(change.kind);
        const bool old_listed = listed(change.office_serial, change.serial);
        switch (change.kind) {
            case standin::ChangeKind::Added:
            case standin::ChangeKind::Changed:
                EXPECT_TRUE(old_listed);
                break;
            case standin::ChangeKind::Removed:
                EXPECT_FALSE(old_listed);
                break;
            case standin::ChangeKind::Moved:
                EXPECT_FALSE(old_listed);
                EXPECT_TRUE(listed(change.new_office_serial, change.new_serial));
                break;
        }
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SearchRunTest, SameFileOverHttps) {
    StartSite();
    Run();
    const std::string plain = Csv();

    standin::Options tls;
    tls.cert_file = dir_ + "/cert.pem";
    tls.key_file = dir_ + "/key.pem";
    ASSERT_TRUE(standin::MakeSelfSignedCertificate(tls.cert_file, tls.key_file));
    StartSite(tls);
    ASSERT_EQ(config_.site_base.rfind("https://", 0), 0u);
    config_.download.ca_file = tls.cert_file;
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.failed_pages, 0);
    EXPECT_EQ(Csv(), plain);
}

// The pages of the run, four result lists and twelve detail pages.
constexpr size_t kPages = 16;

// The run keeps one connection from its first page to its last. A site that
// closes, drops or resets connections between pages costs it nothing: the
// same file, no page lost and none asked for twice. No retry is allowed
// here, so a connection lost under a request must be replaced within the
// download itself.
TEST_F(SearchRunTest, ConnectionIsKeptAndReplacedWithoutLoss) {
    using std::chrono::milliseconds;
    standin::Options closing;
    closing.max_requests_per_connection = 1;
    standin::Options dropping;
    dropping.link.idle_drop_ms = 30;
    standin::Options resetting;
    resetting.link.reset_reused = true;
    const struct {
        const char* name;
        standin::Options site;
        milliseconds delay;
        int connections;
    } cases[] = {
        {"kept", {}, milliseconds(0), 1},
        {"closed after each answer", closing, milliseconds(0), kPages},
        {"dropped when idle between pages", dropping, milliseconds(150), kPages},
        {"reset when used again", resetting, milliseconds(0), kPages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartSite(c.site);
        config_.delay = c.delay;
        const RunOutcome outcome = Run();
        EXPECT_EQ(Csv(), ReadFile(kGolden));
        EXPECT_EQ(outcome.failed_pages, 0);
        EXPECT_EQ(site_->Requests().size(), kPages);
        EXPECT_EQ(site_->Connections(), c.connections);
    }
}

// When a new connection is needed, the TLS session of the last one is
// resumed rather than negotiated afresh.
TEST_F(SearchRunTest, NewConnectionResumesTheTlsSession) {
#ifdef _WIN32
    GTEST_SKIP() << "WinHTTP leaves resuming to Schannel, and Wine's resumes no session";
#endif
    standin::Options tls;
    tls.cert_file = dir_ + "/cert.pem";
    tls.key_file = dir_ + "/key.pem";
    tls.max_requests_per_connection = 1;
    ASSERT_TRUE(standin::MakeSelfSignedCertificate(tls.cert_file, tls.key_file));
    StartSite(tls);
    config_.download.ca_file = tls.cert_file;
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.failed_pages, 0);
    EXPECT_EQ(site_->Connections(), static_cast<int>(kPages));
    EXPECT_EQ(site_->ResumedSessions(), static_cast<int>(kPages) - 1);
}

TEST_F(SearchRunTest, UntrustedCertificateFetchesNothing) {
    standin::Options tls;
    tls.cert_file = dir_ + "/cert.pem";
    tls.key_file = dir_ + "/key.pem";
    ASSERT_TRUE(standin::MakeSelfSignedCertificate(tls.cert_file, tls.key_file));
    StartSite(tls);
    const RunOutcome outcome = Run();
    EXPECT_EQ(CountLines(Csv()), 1u);
    // No handshake will work the second time: the first failure gives up.
    EXPECT_EQ(outcome.failed_pages, 1);
    ASSERT_TRUE(outcome.site_lost);
    EXPECT_EQ(outcome.site_lost->kind, ErrorKind::kTls);
    EXPECT_EQ(outcome.site_lost->detail, SiteHost(config_.site_base));
    EXPECT_FALSE(outcome.stopped);
}

// What went over https is not asked for again in the clear: a redirect from
// the site's https address to an http one fails the page, and the http site
// never hears of it. The same redirect kept on https is followed.
TEST_F(SearchRunTest, RedirectFromHttpsToHttpIsRefused) {
    StandinSite plain(standin::Options{});
    ASSERT_TRUE(plain.Start(0));
    standin::Options tls;
    tls.cert_file = dir_ + "/cert.pem";
    tls.key_file = dir_ + "/key.pem";
    ASSERT_TRUE(standin::MakeSelfSignedCertificate(tls.cert_file, tls.key_file));
    StartSite(tls);
    config_.download.ca_file = tls.cert_file;
    config_.areas = {1};
    const std::string detail =
        standin::DetailTarget(standin::DirectoryFor(standin::Scale::Small).Entry(1, 0));
    for (const bool to_http : {true, false}) {
        SCOPED_TRACE(to_http ? "to http" : "to https");
        const std::string base = to_http ? plain.BaseUrl() : site_->BaseUrl();
        site_->SetFault({.mode = FaultMode::Redirect,
                         .match = "search2",
                         .first_n = 1,
                         .location = base + detail});
        const RunOutcome outcome = Run();
        EXPECT_FALSE(outcome.site_lost);
        EXPECT_EQ(outcome.records, to_http ? 0 : 1);
        ASSERT_EQ(outcome.page_failures.size(), to_http ? 1u : 0u);
        if (to_http) {
            EXPECT_EQ(outcome.page_failures[0].error.kind, ErrorKind::kRedirect);
        }
    }
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(SearchRunTest, StopBetweenEntries) {
    StartSite();
    host_.stop_after = [](const RecordingHost::Event& e) {
        return e.kind == "count" && e.current_area == 12 && e.entries_done == 2;
    };
    const RunOutcome outcome = Run();
    // Area 1's record, then two of area 12; area 52 never begun.
    EXPECT_EQ(outcome.records, 3);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(CountLines(Csv()), 4u);
    const auto golden = ReadFile(kGolden);
    EXPECT_EQ(golden.rfind(Csv(), 0), 0u) << "the stopped file is a prefix of the full one";
    for (const std::string& target : Targets()) {
        EXPECT_EQ(target.find("pref=99"), std::string::npos);
    }
    EXPECT_EQ(host_.finishes, 1);
    EXPECT_FALSE(std::filesystem::exists(config_.page_file_path));
}

TEST_F(SearchRunTest, StopBetweenAreas) {
    StartSite();
    host_.stop_after = [](const RecordingHost::Event& e) {
        return e.kind == "count" && e.current_area == 1 && e.entries_done == e.entries_announced;
    };
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.records, 1);
    EXPECT_EQ(Targets().back().find("search2.php") != std::string::npos, true);
    EXPECT_EQ(std::count_if(host_.events.begin(), host_.events.end(),
                            [](const auto& e) { return e.kind == "step"; }),
              1);
}

// A refused connection is tried three times, then the run gives up on the
// site with its cause instead of walking every area.
TEST_F(SearchRunTest, UnreachableSiteLeavesHeaderOnly) {
    config_.site_base = "http://127.0.0.1:1";
    config_.retry_waits = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    const RunOutcome outcome = Run();
    EXPECT_EQ(ReadFile(config_.output_path), HeaderOnlyFile(dir_));
    EXPECT_FALSE(outcome.found_any);
    EXPECT_EQ(outcome.failed_pages, 1);
    ASSERT_TRUE(outcome.site_lost);
    // The system's words and code are the failed page's own.
    EXPECT_EQ(*outcome.site_lost, (Error{ErrorKind::kCannotConnect, "127.0.0.1:1",
                                         outcome.page_failures.front().error.system_text,
                                         outcome.page_failures.front().error.system_code}));
    EXPECT_FALSE(outcome.stopped);
    ASSERT_EQ(outcome.page_failures.size(), 1u);
    const PageFailure& first = outcome.page_failures.front();
    EXPECT_EQ(first.address, ResultListAddress(config_.site_base, "&area=2&pref=2"));
    EXPECT_EQ(first.error.kind, ErrorKind::kCannotConnect);
    EXPECT_EQ(first.error.detail, first.address);
    EXPECT_EQ(host_.finishes, 1);
}

// A site that accepts connections and never answers is given up after its
// first time-out, not after three of them for every area.
TEST_F(SearchRunTest, SiteThatNeverAnswersIsGivenUpAtTheFirstTimeOut) {
    StartSite();
    site_->SetFault({.mode = FaultMode::Hang});
    config_.download.stall_timeout_sec = 1;
    config_.retry_waits = {std::chrono::milliseconds(1), std::chrono::milliseconds(1)};
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = Run();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_TRUE(outcome.site_lost);
    EXPECT_EQ(outcome.site_lost->kind, ErrorKind::kTimedOut);
    EXPECT_EQ(outcome.failed_pages, 1);
    EXPECT_EQ(Targets().size(), 1u);
    EXPECT_EQ(host_.finishes, 1);
}

TEST_F(SearchRunTest, ErrorPagesAreCountedNotHidden) {
    StartSite();
    site_->SetFault({.mode = FaultMode::Status, .match = "search2", .status = 500});
    const RunOutcome outcome = Run();
    // Each error page still yields its (empty) record, and every one is counted.
    EXPECT_EQ(outcome.records, 12);
    EXPECT_EQ(outcome.failed_pages, 12);
    EXPECT_EQ(Csv().find(ReadFile(kGolden).substr(0, 40)), 0u);
}

TEST_F(SearchRunTest, TransientFailuresAreRetried) {
    StartSite();
    config_.retry_waits = {std::chrono::milliseconds(20), std::chrono::milliseconds(20)};
    site_->AddFault({.mode = FaultMode::Status, .match = "search2", .first_n = 2, .status = 503});
    site_->AddFault({.mode = FaultMode::ResetMidBody, .match = "search1", .first_n = 1});
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.failed_pages, 0);
    EXPECT_EQ(Csv(), ReadFile(kGolden));
}

TEST_F(SearchRunTest, RetryAfterIsHonoured) {
    StartSite();
    config_.areas = {1};
    config_.retry_waits = {std::chrono::milliseconds(10), std::chrono::milliseconds(10)};
    site_->SetFault({.mode = FaultMode::Status,
                     .match = "search1",
                     .first_n = 1,
                     .status = 429,
                     .retry_after_sec = 1});
    Run();
    const auto requests = site_->Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_GE(requests[1].arrival - requests[0].arrival, std::chrono::milliseconds(950));
}

TEST_F(SearchRunTest, PauseSpacesEveryRequest) {
    StartSite();
    config_.areas = {12};
    config_.delay = std::chrono::milliseconds(60);
    Run();
    const auto requests = site_->Requests();
    const int entries = standin::DirectoryFor(standin::Scale::Small).AreaSize(12);
    ASSERT_EQ(requests.size(), static_cast<size_t>(entries + 1));
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_GE(requests[i].arrival - requests[i - 1].arrival, std::chrono::milliseconds(60));
    }
}

TEST_F(SearchRunTest, PageFileThatCannotBeCreated) {
    StartSite();
    config_.page_file_path = dir_ + "/missing/tmp.dat";
    const RunOutcome outcome = Run();
    EXPECT_EQ(CountLines(Csv()), 1u);
    EXPECT_EQ(outcome.failed_pages, 4);
    EXPECT_EQ(host_.finishes, 1);
}

TEST_F(SearchRunTest, OutputThatCannotBeOpenedFetchesNothing) {
    StartSite();
    config_.output_path = dir_ + "/missing/out.csv";
    const RunOutcome outcome = Run();
    EXPECT_FALSE(outcome.output_opened);
    EXPECT_TRUE(site_->Requests().empty());
    EXPECT_EQ(host_.finishes, 1);
}

// Not even the header got there: the file is no result file, nothing is
// fetched for it, and no journal offers to go on with it.
TEST_F(SearchRunTest, OutputOnAFullDeviceIsReported) {
    StartSite();
    config_.output_path = "/dev/full";
    const RunOutcome outcome = Run();
    EXPECT_FALSE(outcome.output_opened);
    ASSERT_TRUE(outcome.output_error);
    EXPECT_EQ(outcome.output_error->kind, ErrorKind::kDiskFull);
    EXPECT_FALSE(outcome.resumable);
    EXPECT_TRUE(site_->Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(config_.journal_folder)) << "a journal was started";
}

TEST_F(SearchRunTest, HostileBodiesDoNotBreakTheFile) {
    StartSite();
    config_.areas = {12};
    for (FaultMode mode : {FaultMode::NulBytes, FaultMode::InvalidUtf8, FaultMode::CrOnlyLineEnds,
                           FaultMode::LongLine, FaultMode::BrokenTags}) {
        site_->SetFault({.mode = mode, .match = "search2"});
        Run();
        const std::string csv = ReadFile(config_.output_path);
        EXPECT_EQ(csv.find('\0'), std::string::npos) << static_cast<int>(mode);
        // Every line is a whole record: 16 quoted fields and a comma.
        size_t start = csv.find("\r\n") + 2;
        for (size_t end = csv.find("\r\n", start); end != std::string::npos;
             start = end + 2, end = csv.find("\r\n", start)) {
            EXPECT_EQ(RecordFields(csv.substr(start, end - start)).size(), 16u)
                << static_cast<int>(mode);
        }
    }
}

}  // namespace
}  // namespace palvenor::test
